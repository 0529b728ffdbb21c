#include "LinePane.h"

#include "LinePaneAccessible.h"


#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

// The space a plain-text editor leaves around its text.
constexpr int margin = 4;

} // namespace

LinePane::LinePane(QWidget *parent) : QAbstractScrollArea(parent)
{
    LinePaneAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Long lines wrap, as in the other panes.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One step is one line, since the scroll value is a line index.
    verticalScrollBar()->setSingleStep(1);
    m_lineStarts.push_back(0);
    // The caret blinks as the desktop's text boxes do, also when that changes while it shows.
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, [this] {
        restartBlink();
        viewport()->update(cursorRect());
    });
}

LinePane::~LinePane() = default;

QString LinePane::text() const
{
    QString t = m_text;
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    t.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return t;
}

QString LinePane::toPlainText() const
{
    QString t = m_text;
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.replace(QChar::Nbsp, QLatin1Char(' '));
    return t;
}

void LinePane::setText(QString text)
{
    m_text = normalized(std::move(text));
    m_lineStarts.assign(1, 0);
    indexLines(0);
    m_cursor = m_anchor = 0;
    m_goalX = -1;
    m_undo.clear();
    m_redo.clear();
    {
        // The jump to the top runs under m_scrollingToCaret, so scrollContentsBy does not take it
        // for the user scrolling.
        const QScopedValueRollback<bool> scrolling(m_scrollingToCaret, true);
        updateScrollRange();
        verticalScrollBar()->setValue(0);
    }
    // Cleared afterwards, so a later resize does not pull the view back to the caret at offset 0.
    m_followCaret = false;
    viewport()->update();
    announceText();
    emit textChanged();
}

TextPane::LoadStatus LinePane::loadFile(const QString &path, FolderReads *reads)
{
    QString text;
    const TextPane::LoadStatus status = TextPane::readFile(path, &text, reads);
    if (status == TextPane::LoadStatus::Ok)
        setText(text);
    return status;
}

void LinePane::indexLines(qsizetype fromLine)
{
    m_lineStarts.resize(size_t(fromLine) + 1);
    const QChar *d = m_text.constData();
    for (qsizetype i = m_lineStarts.back(); i < m_text.size(); ++i) {
        if (d[i] == QLatin1Char('\n'))
            m_lineStarts.push_back(i + 1);
    }
}

int LinePane::lineOf(qsizetype pos) const
{
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), pos);
    return int(it - m_lineStarts.begin()) - 1;
}

qsizetype LinePane::lineEnd(int line) const
{
    // The offset of the line's LF, one before the next line's start; the last line ends at the end
    // of the text.
    return size_t(line) + 1 < m_lineStarts.size() ? m_lineStarts[size_t(line) + 1] - 1 : m_text.size();
}

QStringView LinePane::lineText(int line) const
{
    const qsizetype start = m_lineStarts[size_t(line)];
    return QStringView(m_text).mid(start, lineEnd(line) - start);
}

int LinePane::textWidth() const
{
    // At least 1, so that a viewport narrower than both margins still lays out.
    return std::max(1, viewport()->width() - 2 * margin);
}

std::unique_ptr<QTextLayout> LinePane::layoutLine(int line) const
{
    // A fresh layout of one line on each call, wrapped to the viewport width; nothing is kept
    // between calls.
    auto layout = std::make_unique<QTextLayout>(lineText(line).toString(), font());
    layout->setCacheEnabled(true);
    breakLines(*layout, textWidth());
    return layout;
}


int LinePane::lineHeight(int line) const
{
    // The height of all of the line's wrapped rows, rounded up the same way paintEvent advances y.
    return int(std::ceil(layoutLine(line)->boundingRect().height()));
}

int LinePane::firstVisibleLine() const
{
    // Clamped so that it always names an existing line.
    return std::clamp(verticalScrollBar()->value(), 0, lineCount() - 1);
}

void LinePane::updateScrollRange()
{
    // The last line may come up to the bottom edge, no further: only the last page is laid out.
    const int room = viewport()->height() - 2 * margin;
    int first = lineCount() - 1;
    int used = lineHeight(first);
    while (first > 0) {
        const int h = lineHeight(first - 1);
        if (used + h > room)
            break;
        used += h;
        --first;
    }
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, first);
    // The page step is the number of font line spacings that fit, at least 1, because wrapped
    // lines differ in height.
    bar->setPageStep(std::max(1, room / std::max(1, fontMetrics().lineSpacing())));
}

void LinePane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A width change rewraps the lines. While the caret is followed, the view is scrolled to keep
    // the caret in sight (which also redoes the range); otherwise only the range is redone.
    if (m_followCaret)
        ensureCursorVisible();
    else
        updateScrollRange();
}

void LinePane::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes every line's height.
    if (event->type() == QEvent::FontChange)
        updateScrollRange();
}

void LinePane::scrollContentsBy(int, int)
{
    // The area's content is not moved, because paintEvent starts from the scroll value, so a
    // repaint is enough. A scroll not made by ensureCursorVisible or setText comes from the user
    // and stops the view from following the caret.
    if (!m_scrollingToCaret)
        m_followCaret = false;
    viewport()->update();
}

void LinePane::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const qsizetype selFrom = std::min(m_cursor, m_anchor);
    const qsizetype selTo = std::max(m_cursor, m_anchor);
    const QBrush highlight = palette().brush(QPalette::Highlight);
    const int last = lineCount() - 1;
    int y = margin;
    // Stacks the laid-out lines from the first visible one until the viewport's bottom.
    for (int line = firstVisibleLine(); line <= last && y < viewport()->height(); ++line) {
        const std::unique_ptr<QTextLayout> layout = layoutLine(line);
        const qsizetype start = m_lineStarts[size_t(line)];
        const qsizetype end = lineEnd(line);
        QList<QTextLayout::FormatRange> selections;
        // The test uses <= end so that a selection starting at the line's LF still enters. For
        // example, a line spanning 3 to 7 with selection 5 to 10 gives start 2 and length 2.
        if (selFrom < selTo && selFrom <= end && selTo > start) {
            QTextLayout::FormatRange r;
            r.start = int(std::max(selFrom, start) - start);
            r.length = int(std::min(selTo, end) - start) - r.start;
            r.format.setBackground(highlight);
            r.format.setForeground(palette().brush(QPalette::HighlightedText));
            selections.append(r);
        }
        layout->draw(&p, QPointF(margin, y), selections);
        // A selected line break shows as highlight up to the right edge.
        if (line < last && selFrom <= end && selTo > end) {
            const QTextLine tail = layout->lineAt(layout->lineCount() - 1);
            const int x = margin + int(tail.naturalTextWidth());
            p.fillRect(QRectF(x, y + tail.y(), std::max(0, viewport()->width() - margin - x), tail.height()),
                       highlight);
        }
        // A caret at the line's LF offset, its end, is drawn on that line.
        if (m_caretShown && hasFocus() && m_cursor >= start && m_cursor <= end)
            layout->drawCursor(&p, QPointF(margin, y), int(m_cursor - start));
        y += int(std::ceil(layout->boundingRect().height()));
    }
}

qsizetype LinePane::positionAt(const QPoint &pos) const
{
    // Points above the top margin give the first visible line's start. The line holding y, the
    // last line, or the one crossing the viewport's bottom is searched row by row, and its last
    // row takes anything below; xToCursor picks the column.
    const int last = lineCount() - 1;
    int y = margin;
    int line = firstVisibleLine();
    if (pos.y() < y)
        return m_lineStarts[size_t(line)];
    for (; line <= last; ++line) {
        const std::unique_ptr<QTextLayout> layout = layoutLine(line);
        const int h = int(std::ceil(layout->boundingRect().height()));
        if (pos.y() < y + h || line == last || y + h >= viewport()->height()) {
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine l = layout->lineAt(i);
                if (pos.y() < y + l.y() + l.height() || i == layout->lineCount() - 1)
                    return m_lineStarts[size_t(line)] + l.xToCursor(pos.x() - margin);
            }
        }
        y += h;
    }
    return m_text.size();
}

QRect LinePane::cursorRect() const
{
    return rectAt(m_cursor);
}

QRect LinePane::characterRect(qsizetype pos) const
{
    // In global screen coordinates; the rect is empty when the position has no row in its layout.
    const QRect r = rectAt(std::clamp<qsizetype>(pos, 0, m_text.size()));
    return r.isValid() ? QRect(viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
}

qsizetype LinePane::characterAt(const QPoint &widgetPos) const
{
    // Takes pane coordinates, so they are mapped into the viewport first.
    return positionAt(viewport()->mapFrom(this, widgetPos));
}

void LinePane::setPlainSelection(qsizetype anchor, qsizetype caret)
{
    // Offsets here are into m_text, not text(); setCursor clamps the caret, and selectionChanged
    // copies the new selection to the selection clipboard.
    m_anchor = std::clamp<qsizetype>(anchor, 0, m_text.size());
    setCursor(caret, true);
    selectionChanged();
}

void LinePane::announceText()
{
    if (!QAccessible::isActive())
        return;
    // Reports a change at position 0 with empty old and new text, only while assistive technology
    // listens.
    QAccessibleTextUpdateEvent event(this, 0, QString(), QString());
    QAccessible::updateAccessibility(&event);
}

void LinePane::announceCaret()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent event(this, int(m_cursor));
    QAccessible::updateAccessibility(&event);
}

QRect LinePane::rectAt(qsizetype pos) const
{
    const int line = lineOf(pos);
    int y = margin;
    // A position above the first visible line keeps y at the top margin; the sum stops once past
    // the viewport.
    for (int l = firstVisibleLine(); l < line && y < viewport()->height(); ++l)
        y += lineHeight(l);
    const std::unique_ptr<QTextLayout> layout = layoutLine(line);
    const int at = int(pos - m_lineStarts[size_t(line)]);
    const QTextLine l = layout->lineForTextPosition(at);
    if (!l.isValid())
        return {};
    // Three pixels wide, starting one pixel left of the caret's x.
    return QRect(margin + int(l.cursorToX(at)) - 1, y + int(l.y()), 3, int(std::ceil(l.height())));
}

void LinePane::ensureCursorVisible()
{
    // Scrolls by whole lines. A caret above the view makes its line the first one shown.
    m_followCaret = true;
    const QScopedValueRollback<bool> scrolling(m_scrollingToCaret, true);
    updateScrollRange();
    QScrollBar *bar = verticalScrollBar();
    const int line = lineOf(m_cursor);
    if (line < bar->value()) {
        bar->setValue(line);
        return;
    }
    const int room = viewport()->height() - 2 * margin;
    // Sums heights from the first shown line down to the caret's line; if they fit, the caret is
    // already visible.
    int used = 0;
    for (int l = bar->value(); l <= line; ++l) {
        used += lineHeight(l);
        if (used > room)
            break;
    }
    if (used <= room)
        return;
    // Otherwise the first line becomes the earliest one from which the caret's line still fits at
    // the bottom, found as in updateScrollRange.
    int first = line;
    used = lineHeight(line);
    while (first > 0) {
        const int h = lineHeight(first - 1);
        if (used + h > room)
            break;
        used += h;
        --first;
    }
    bar->setValue(first);
}

void LinePane::setCursor(qsizetype pos, bool keepAnchor)
{
    // Without keepAnchor the selection collapses onto the caret.
    m_cursor = std::clamp<qsizetype>(pos, 0, m_text.size());
    if (!keepAnchor)
        m_anchor = m_cursor;
    ensureCursorVisible();
    restartBlink();
    viewport()->update();
    announceCaret();
}

void LinePane::moveVertically(int lines, bool keepAnchor)
{
    // Moves by wrapped rows, not by text lines: first within the line's layout, then into the next
    // line's first row or the previous line's last row. Past either end, the caret goes to the
    // text's start or end.
    int line = lineOf(m_cursor);
    std::unique_ptr<QTextLayout> layout = layoutLine(line);
    const int at = int(m_cursor - m_lineStarts[size_t(line)]);
    int row = layout->lineForTextPosition(at).lineNumber();
    // Keeps the x of the first move, so a run of Down over a short row lands again near the
    // starting column.
    const int goal = m_goalX >= 0 ? m_goalX : int(layout->lineForTextPosition(at).cursorToX(at));
    const int last = lineCount() - 1;
    for (; lines > 0; --lines) {
        if (row + 1 < layout->lineCount()) {
            ++row;
        } else if (line < last) {
            layout = layoutLine(++line);
            row = 0;
        } else {
            setCursor(m_text.size(), keepAnchor);
            return;
        }
    }
    for (; lines < 0; ++lines) {
        if (row > 0) {
            --row;
        } else if (line > 0) {
            layout = layoutLine(--line);
            row = layout->lineCount() - 1;
        } else {
            setCursor(0, keepAnchor);
            return;
        }
    }
    setCursor(m_lineStarts[size_t(line)] + layout->lineAt(row).xToCursor(goal), keepAnchor);
    // Set after setCursor, which the move goes through.
    m_goalX = goal;
}

void LinePane::selectionChanged()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only on systems with a selection clipboard, and only for a non-empty selection.
    if (clipboard->supportsSelection() && m_cursor != m_anchor)
        clipboard->setText(selectedText(), QClipboard::Selection);
}

QString LinePane::selectedText() const
{
    const qsizetype from = std::min(m_cursor, m_anchor);
    return m_text.mid(from, std::max(m_cursor, m_anchor) - from);
}

void LinePane::copy() const
{
    if (m_cursor != m_anchor)
        QGuiApplication::clipboard()->setText(selectedText());
}


qsizetype LinePane::toDocument(qsizetype textPos) const
{
    // text() has two characters (CR LF) where the pane holds one LF: line i starts at its
    // offset plus i in text().
    textPos = std::max<qsizetype>(textPos, 0);
    size_t lo = 0, hi = m_lineStarts.size();
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (m_lineStarts[mid] + qsizetype(mid) <= textPos)
            lo = mid;
        else
            hi = mid;
    }
    const qsizetype start = m_lineStarts[lo];
    const qsizetype offset = textPos - (start + qsizetype(lo));
    const qsizetype length = lineEnd(int(lo)) - start;
    // A position between the CR and the LF of a line break belongs after the break.
    const qsizetype pos = offset <= length ? start + offset : start + length + 1;
    // In the example, position 3 (the LF in text()) gives 2+1 = 3, the start of "cd". The min
    // keeps positions past the end at the text's end.
    return std::min(pos, m_text.size());
}

qsizetype LinePane::toText(qsizetype docPos) const
{
    docPos = std::clamp<qsizetype>(docPos, 0, m_text.size());
    // Adds one for each LF before the position, the CR that text() puts before it; position 4
    // above gives 4+1 = 5.
    return docPos + lineOf(docPos);
}

void LinePane::select(qsizetype start, qsizetype length)
{
    // Negative starts and lengths count as zero. The caret sits at the range's end, which is what
    // setCursor scrolls into view.
    const qsizetype from = std::max<qsizetype>(start, 0);
    m_anchor = toDocument(from);
    setCursor(toDocument(from + std::max<qsizetype>(length, 0)), true);
}

qsizetype LinePane::selStart() const
{
    return toText(std::min(m_cursor, m_anchor));
}

qsizetype LinePane::selLength() const
{
    return toText(std::max(m_cursor, m_anchor)) - selStart();
}

QString LinePane::normalized(QString text)
{
    // A text with neither CR nor paragraph separator comes back as it is.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QChar::ParagraphSeparator))
        return text;
    // In place, since the text only gets shorter: a text handed over whole (a queue of a
    // hundred thousand lines) is not held twice.
    QChar *d = text.data();
    const qsizetype size = text.size();
    qsizetype out = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = d[i];
        // A CR becomes LF and swallows an LF right after it, so "a\r\nb\rc" becomes "a\nb\nc".
        if (c == QLatin1Char('\r')) {
            d[out++] = QLatin1Char('\n');
            if (i + 1 < size && d[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QChar::ParagraphSeparator) {
            d[out++] = QLatin1Char('\n');
        } else {
            d[out++] = c;
        }
    }
    text.truncate(out);
    return text;
}
