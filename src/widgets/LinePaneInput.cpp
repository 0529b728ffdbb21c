/*
 * Turns keys, mouse, menu and input-method events into edits and caret moves on the pane's text
 * m_text. Every text change goes through replaceRange, which records an undo step when asked,
 * updates the line index, collapses caret and anchor after the inserted text and repaints. Undo
 * and redo replay recorded Edits through it without recording. m_cursor is the caret and m_anchor
 * the selection's other end; m_goalX holds the column vertical moves aim at and is reset by edits
 * and other moves. A timer toggles m_caretShown while the pane has focus.
 */
#include "LinePane.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>

// The pane's editing and input: keys, mouse, menu, input methods, the blinking caret.

namespace
{

QString translated(const char *text)
{
    // The editor's own menu texts, so that the pane's menu reads like every other text pane's.
    return QCoreApplication::translate("QWidgetTextControl", text);
}

} // namespace

void LinePane::replaceRange(qsizetype from, qsizetype to, const QString &inserted, bool record)
{
    const QString text = normalized(inserted);
    // Nothing removed and nothing inserted: no undo step, no repaint, no signal.
    if (from == to && text.isEmpty())
        return;
    if (record) {
        // The Edit keeps the position, the removed text and the inserted text, so it can be
        // replayed in either direction; any new edit drops the redo history.
        m_undo.push_back({from, m_text.mid(from, to - from), text});
        m_redo.clear();
    }
    m_text.replace(from, to - from, text);
    indexLines(lineOf(from));
    // Caret and anchor both land after the inserted text: replacing 2..5 with "ab" leaves both at
    // 4.
    m_cursor = m_anchor = from + text.size();
    m_goalX = -1;
    ensureCursorVisible();
    viewport()->update();
    announceText();
    emit textChanged();
}

void LinePane::replaceSelection(const QString &text)
{
    replaceRange(std::min(m_cursor, m_anchor), std::max(m_cursor, m_anchor), text, true);
}

void LinePane::undo()
{
    if (m_undo.empty())
        return;
    const Edit e = m_undo.back();
    m_undo.pop_back();
    // Takes out what the edit inserted and puts back what it removed: Edit{2, "xyz", "ab"}
    // replaces 2..4 with "xyz", leaving the caret at 5.
    replaceRange(e.at, e.at + e.inserted.size(), e.removed, false);
    m_redo.push_back(e);
}

void LinePane::redo()
{
    if (m_redo.empty())
        return;
    const Edit e = m_redo.back();
    m_redo.pop_back();
    // The mirror of undo: Edit{2, "xyz", "ab"} replaces 2..5 with "ab" again.
    replaceRange(e.at, e.at + e.removed.size(), e.inserted, false);
    m_undo.push_back(e);
}

void LinePane::keyPressEvent(QKeyEvent *event)
{
    // The selection is read before any move, because the moves change caret and anchor.
    const bool hadSelection = m_cursor != m_anchor;
    const qsizetype selFrom = std::min(m_cursor, m_anchor);
    const qsizetype selTo = std::max(m_cursor, m_anchor);
    const int line = lineOf(m_cursor);
    // Word moves use the layout of the caret's line. At the line's end a forward step goes one
    // character on, and at its start a backward step goes one back, crossing into the neighbouring
    // line.
    const auto wordStep = [&](bool forward) {
        const qsizetype start = m_lineStarts[size_t(line)];
        const std::unique_ptr<QTextLayout> layout = layoutLine(line);
        const int at = int(m_cursor - start);
        if (forward)
            return at >= layout->text().size() ? m_cursor + 1
                                               : start + layout->nextCursorPosition(at, QTextLayout::SkipWords);
        return at == 0 ? m_cursor - 1 : start + layout->previousCursorPosition(at, QTextLayout::SkipWords);
    };
    // Home and End go to the edge of the visual row that holds the caret, not of the whole line.
    const auto rowEdge = [&](bool end) {
        const qsizetype start = m_lineStarts[size_t(line)];
        const std::unique_ptr<QTextLayout> layout = layoutLine(line);
        const QTextLine l = layout->lineForTextPosition(int(m_cursor - start));
        if (!end)
            return start + l.textStart();
        const qsizetype rowEnd = start + l.textStart() + l.textLength();
        // A wrapped row ends before the blank where it wrapped.
        return l.lineNumber() + 1 < layout->lineCount() ? rowEnd - 1 : rowEnd;
    };
    // Page moves go by the scroll bar's page step, never less than one row.
    const int page = std::max(1, verticalScrollBar()->pageStep());
    struct Move {
        QKeySequence::StandardKey move, select;
        bool vertical; // Up and Down keep aiming at the column they started from
        std::function<void(bool keep)> go;
    };
    // Each entry pairs a move key with its select key, and go receives true for the select key so
    // the anchor stays. Without it, a plain Left or Right with a selection collapses to that
    // side's end instead of stepping.
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, false,
         [&](bool keep) { setCursor(hadSelection && !keep ? selTo : m_cursor + 1, keep); }},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, false,
         [&](bool keep) { setCursor(hadSelection && !keep ? selFrom : m_cursor - 1, keep); }},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, false,
         [&](bool keep) { setCursor(wordStep(true), keep); }},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, false,
         [&](bool keep) { setCursor(wordStep(false), keep); }},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, true,
         [&](bool keep) { moveVertically(1, keep); }},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, true,
         [&](bool keep) { moveVertically(-1, keep); }},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, true,
         [&](bool keep) { moveVertically(page, keep); }},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, true,
         [&](bool keep) { moveVertically(-page, keep); }},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, false,
         [&](bool keep) { setCursor(rowEdge(false), keep); }},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, false,
         [&](bool keep) { setCursor(rowEdge(true), keep); }},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, false,
         [&](bool keep) { setCursor(0, keep); }},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, false,
         [&](bool keep) { setCursor(m_text.size(), keep); }},
    };
    for (const Move &m : moves) {
        const bool select = event->matches(m.select);
        if (select || event->matches(m.move)) {
            // Only vertical moves keep m_goalX, so a run of Up or Down returns to the starting
            // column after passing short lines.
            if (!m.vertical)
                m_goalX = -1;
            m.go(select);
            if (select)
                selectionChanged();
            return;
        }
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_anchor = 0;
        setCursor(m_text.size(), true);
        selectionChanged();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        copy();
        replaceSelection(QString());
    } else if (event->matches(QKeySequence::Paste)) {
        replaceSelection(QGuiApplication::clipboard()->text());
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        if (hadSelection)
            replaceSelection(QString());
        else if (m_cursor > 0)
            replaceRange(m_cursor - 1, m_cursor, QString(), true);
    } else if (event->matches(QKeySequence::Delete)) {
        if (hadSelection)
            replaceSelection(QString());
        else if (m_cursor < m_text.size())
            replaceRange(m_cursor, m_cursor + 1, QString(), true);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        replaceSelection(QStringLiteral("\n"));
    } else if (!event->text().isEmpty() && event->text().front().isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        replaceSelection(event->text());
    } else {
        // An ignored key goes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}

void LinePane::mousePressEvent(QMouseEvent *event)
{
    const qsizetype pos = positionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // A left press starts a drag; with Shift, the selection extends from the existing anchor.
        m_dragging = true;
        setCursor(pos, event->modifiers() & Qt::ShiftModifier);
        m_goalX = -1;
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        setCursor(pos, false);
        replaceSelection(QGuiApplication::clipboard()->text(QClipboard::Selection));
    }
}

void LinePane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint p = event->position().toPoint();
    QScrollBar *bar = verticalScrollBar();
    // Dragging above or below the viewport scrolls one step per move event. The point is clamped
    // into the viewport, so the caret follows the nearest visible row.
    if (p.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (p.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    // Only the caret moves; the anchor stays where the press put it.
    m_cursor = positionAt(QPoint(p.x(), std::clamp(p.y(), 0, viewport()->height() - 1)));
    viewport()->update();
}

void LinePane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        // The selection change is reported once, at release, not on every move.
        selectionChanged();
    }
}

void LinePane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype pos = positionAt(event->position().toPoint());
    const auto inWord = [this](qsizetype i) {
        const QChar c = m_text[i];
        return c.isLetterOrNumber() || c == QLatin1Char('_');
    };
    // Spreads both ways over letters, digits and underscores: in "ab_c d", a click at 2 selects
    // 0..4.
    qsizetype from = pos, to = pos;
    while (from > 0 && inWord(from - 1))
        --from;
    while (to < m_text.size() && inWord(to))
        ++to;
    m_anchor = from;
    setCursor(to, true);
    selectionChanged();
}

void LinePane::contextMenuEvent(QContextMenuEvent *event)
{
    const bool selected = m_cursor != m_anchor;
    QMenu menu(this);
    // Items are enabled from the state at the moment the menu opens; exec blocks until it closes.
    menu.addAction(translated("&Undo"), this, &LinePane::undo)->setEnabled(!m_undo.empty());
    menu.addAction(translated("&Redo"), this, &LinePane::redo)->setEnabled(!m_redo.empty());
    menu.addSeparator();
    menu.addAction(translated("Cu&t"), this, [this] {
            copy();
            replaceSelection(QString());
        })->setEnabled(selected);
    menu.addAction(translated("&Copy"), this, &LinePane::copy)->setEnabled(selected);
    menu.addAction(translated("&Paste"), this, [this] {
            replaceSelection(QGuiApplication::clipboard()->text());
        })->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(translated("Delete"), this, [this] { replaceSelection(QString()); })->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(translated("Select All"), this, [this] {
            m_anchor = 0;
            setCursor(m_text.size(), true);
        })->setEnabled(!m_text.isEmpty());
    menu.exec(event->globalPos());
}

void LinePane::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text is inserted; preedit text is accepted but not shown.
    if (!event->commitString().isEmpty())
        replaceSelection(event->commitString());
    event->accept();
}

QVariant LinePane::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The input method gets the caret rectangle shifted by the viewport's offset inside the
        // pane.
        return cursorRect().translated(viewport()->pos());
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void LinePane::restartBlink()
{
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // Each restart shows the caret at once. It toggles every half flash time, and without focus or
    // with a flash time of 0 it does not blink.
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void LinePane::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void LinePane::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
}

void LinePane::timerEvent(QTimerEvent *event)
{
    // Timers other than the blink timer go to the base class.
    if (event->timerId() != m_blink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    // A blink repaints only the caret's rectangle.
    viewport()->update(cursorRect());
}
