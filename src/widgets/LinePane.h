#pragma once

#include "TextPane.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <memory>
#include <vector>

class QTextLayout;

// A text pane for long lists of lines (the queue, a preview of a hundred thousand set files):
// it holds the text as one string with the lines' offsets and lays out only the lines on
// screen, so that filling it costs what is shown, not what is held. It offers what TextPane
// offers the program (Text, LoadFile, SelStart/SelLength, Change) and what a user does in a
// pane: scroll, select with mouse and keys, copy, type.
class LinePane : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit LinePane(QWidget *parent = nullptr);
    ~LinePane() override;

    // The text with CR LF line breaks.
    QString text() const;
    // The text with LF line breaks, as a plain-text editor gives it.
    QString toPlainText() const;
    // A CR LF, a bare CR and a bare LF each make a line break.
    // A text moved in is kept without a copy.
    void setText(QString text);
    void clear() { setText(QString()); }

    // As TextPane::loadFile: any failure leaves the content unchanged.
    TextPane::LoadStatus loadFile(const QString &path, FolderReads *reads = nullptr);

    // Highlights a range given in positions of text(); values beyond the end are clamped.
    // The end of the range is scrolled into view.
    void select(qsizetype start, qsizetype length);
    qsizetype selStart() const;
    qsizetype selLength() const;
    QString selectedText() const;

    // For assistive technology, in positions of toPlainText(): the caret and the other end of
    // the selection, a new selection, where a character is on the screen and which one lies
    // under a point of the pane.
    QStringView plainText() const { return m_text; }
    qsizetype caret() const { return m_cursor; }
    qsizetype anchor() const { return m_anchor; }
    void setPlainSelection(qsizetype anchor, qsizetype caret);
    QRect characterRect(qsizetype pos) const;
    qsizetype characterAt(const QPoint &widgetPos) const;

    int lineCount() const { return int(m_lineStarts.size()); }
    // The first line on screen.
    int firstVisibleLine() const;

    // Lays the text out in lines of `width`, long paths broken after a "\" (or "/").
    static void breakLines(QTextLayout &layout, qreal width);

signals:
    void textChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Line breaks as the pane holds them: one LF each.
    static QString normalized(QString text);
    struct Edit {
        qsizetype at;
        QString removed;
        QString inserted;
    };

    int lineOf(qsizetype pos) const;
    qsizetype lineEnd(int line) const;
    QStringView lineText(int line) const;
    std::unique_ptr<QTextLayout> layoutLine(int line) const;
    int lineHeight(int line) const;
    int textWidth() const;
    qsizetype positionAt(const QPoint &viewportPos) const;
    QRect cursorRect() const;
    // The caret's place before the character at `pos`, in the viewport.
    QRect rectAt(qsizetype pos) const;
    // Tells assistive technology what changed.
    void announceText();
    void announceCaret();

    void setCursor(qsizetype pos, bool keepAnchor);
    void moveVertically(int lines, bool keepAnchor);
    void ensureCursorVisible();
    void updateScrollRange();
    void selectionChanged();
    void copy() const;
    void replaceSelection(const QString &text);
    void replaceRange(qsizetype from, qsizetype to, const QString &text, bool record);
    void undo();
    void redo();
    void indexLines(qsizetype fromLine);
    void restartBlink();

    qsizetype toDocument(qsizetype textPos) const;
    qsizetype toText(qsizetype docPos) const;

    QString m_text;                      // lines separated by LF
    std::vector<qsizetype> m_lineStarts; // offset of each line in m_text
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    int m_goalX = -1; // where Up and Down aim, kept over short lines
    bool m_dragging = false;
    bool m_caretShown = false;
    // The caret stays in view while the pane's width changes (its scroll bar coming or going
    // rewraps the lines), until the user scrolls away from it.
    bool m_followCaret = false;
    bool m_scrollingToCaret = false;
    QBasicTimer m_blink;
    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;
};
