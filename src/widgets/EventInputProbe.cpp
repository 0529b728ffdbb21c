#include "EventInputProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <QWidget>

namespace {
bool isMouseButtonEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}
} // namespace

EventInputProbe::EventInputProbe(int intervalMs) : m_interval(intervalMs)
{
    QCoreApplication::instance()->installEventFilter(this);
}

EventInputProbe::~EventInputProbe()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool EventInputProbe::inputPending()
{
    // A loop's first question looks at once (input may already wait, and what the loop
    // changed on screen gets painted); after that at most once an interval. Reading the
    // monotonic clock on every question costs nanoseconds, so a slow entry (a file on a
    // network share) is never followed by a question that fails to look.
    if (m_pressed)
        return true;
    if (m_sinceLook.isValid() && m_sinceLook.elapsed() < m_interval)
        return false;
    m_sinceLook.start();
    m_holding = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_holding = false;
    return m_pressed;
}

bool EventInputProbe::inputPendingNow()
{
    m_sinceLook.invalidate();
    return inputPending();
}

void EventInputProbe::loopEnded()
{
    const bool cancelled = m_pressed;
    m_pressed = false;
    m_sinceLook.invalidate();
    if (cancelled) {
        // The input that cancelled a loop has done its work. Handed on, a Space or Enter would
        // press the focused button again (the whole run once more), untick a focused box or
        // type into a box; the second click of a double-click would start the run again.
        // What is still held down is remembered, so that its release is dropped too.
        for (const Held &h : m_held) {
            const QEvent::Type type = h.event->type();
            if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
                const auto *key = static_cast<const QKeyEvent *>(h.event.get());
                if (key->isAutoRepeat())
                    continue;
                std::erase(m_usedKeys, key->key());
                if (type == QEvent::KeyPress)
                    m_usedKeys.push_back(key->key());
            } else if (isMouseButtonEvent(type)) {
                const auto *mouse = static_cast<const QMouseEvent *>(h.event.get());
                m_usedButtons.setFlag(mouse->button(), type != QEvent::MouseButtonRelease);
            }
        }
    } else {
        // Only releases and wheel turns can be held by a loop that was not cancelled.
        for (Held &h : m_held)
            if (h.receiver)
                QCoreApplication::postEvent(h.receiver, h.event.release());
    }
    m_held.clear();
    for (const QPointer<QObject> &w : m_closeRequests)
        if (auto *widget = qobject_cast<QWidget *>(w.data()))
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
    m_closeRequests.clear();
}

bool EventInputProbe::dropsUsedInput(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (std::find(m_usedKeys.begin(), m_usedKeys.end(), key->key()) == m_usedKeys.end())
            return false;
        // A key held down repeats: not a shortcut, not a press, until it is let go.
        if (key->isAutoRepeat())
            return true;
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        std::erase(m_usedKeys, key->key());
        // A new press means the release was never seen (the window lost the focus meanwhile).
        return event->type() == QEvent::KeyRelease;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_usedButtons.setFlag(static_cast<const QMouseEvent *>(event)->button(), false);
        return false;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<const QMouseEvent *>(event)->button();
        if (!m_usedButtons.testFlag(button))
            return false;
        m_usedButtons.setFlag(button, false);
        return true;
    }
    default:
        return false;
    }
}

bool EventInputProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_holding)
        return (!m_usedKeys.empty() || m_usedButtons) && dropsUsedInput(event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressed = true;
        [[fallthrough]];
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        m_held.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
        return true;
    case QEvent::ShortcutOverride:
        return true;
    case QEvent::Close:
        m_pressed = true;
        m_closeRequests.emplace_back(watched);
        return true;
    default:
        return false;
    }
}
