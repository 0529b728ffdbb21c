/*
 * Exposes a LinePane to Qt's accessibility as an editable, multi-line text. The widget part
 * reports the role, the value and the state. The text interface answers offset, caret and
 * selection queries from the pane's plain text, anchor and caret. Every write from an assistive
 * tool goes through the pane's setPlainSelection. There is at most one selection, index 0, and it
 * exists whenever anchor and caret differ.
 */
#include "LinePaneAccessible.h"

#include "AccessibleFactory.h"
#include "LinePane.h"

#include <algorithm>

LinePaneAccessible::LinePaneAccessible(LinePane *pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

void LinePaneAccessible::install()
{
    installAccessible<LinePaneAccessible, LinePane>();
}

LinePane *LinePaneAccessible::pane() const
{
    return static_cast<LinePane *>(widget());
}

// Qt reaches the text interface through this cast; without it a screen reader would see the widget
// but none of the text methods below.
void *LinePaneAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString LinePaneAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return pane()->plainText().toString();
    return QAccessibleWidget::text(t);
}

QAccessible::State LinePaneAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void LinePaneAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Any index but 0, or an empty selection, leaves both offsets at 0. Otherwise the offsets are
    // ordered whichever end the caret is at: anchor 7 and caret 3 give 3..7.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = int(std::min(pane()->anchor(), pane()->caret()));
    *endOffset = int(std::max(pane()->anchor(), pane()->caret()));
}

int LinePaneAccessible::selectionCount() const
{
    return pane()->anchor() != pane()->caret() ? 1 : 0;
}

void LinePaneAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LinePaneAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection onto the caret, so the caret itself does not move.
    if (selectionIndex == 0)
        pane()->setPlainSelection(pane()->caret(), pane()->caret());
}

void LinePaneAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        pane()->setPlainSelection(startOffset, endOffset);
}

int LinePaneAccessible::cursorPosition() const
{
    return int(pane()->caret());
}

void LinePaneAccessible::setCursorPosition(int position)
{
    pane()->setPlainSelection(position, position);
}

QString LinePaneAccessible::text(int startOffset, int endOffset) const
{
    const QStringView all = pane()->plainText();
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, all.size());
    // A negative end means the end of the text. Both ends are clamped, and the end never precedes
    // the start: with 5 characters, 3..-1 gives 3..5, and 7..2 gives 5..5, an empty string.
    const qsizetype to = std::clamp<qsizetype>(endOffset < 0 ? all.size() : endOffset, from, all.size());
    return all.mid(from, to - from).toString();
}

int LinePaneAccessible::characterCount() const
{
    return int(pane()->plainText().size());
}

QRect LinePaneAccessible::characterRect(int offset) const
{
    return pane()->characterRect(offset);
}

int LinePaneAccessible::offsetAtPoint(const QPoint &point) const
{
    // The point arrives in screen coordinates and is mapped to the pane's before the lookup.
    return int(pane()->characterAt(pane()->mapFromGlobal(point)));
}

void LinePaneAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The pane scrolls to what it selects.
    pane()->setPlainSelection(startIndex, endIndex);
}

QString LinePaneAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One run of plain text without attributes.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
