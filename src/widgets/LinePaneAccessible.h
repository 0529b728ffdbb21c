#pragma once

#include <QAccessibleWidget>

class LinePane;

// What a screen reader learns of a LinePane: an editable text with its text, caret and
// selection, as a plain-text editor offers them. Positions are those of the pane's plain text
// (a line break is one character).
class LinePaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LinePaneAccessible(LinePane *pane);

    // Registers the interface with Qt's accessibility, once.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    LinePane *pane() const;
};
