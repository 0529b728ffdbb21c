#include "EventInputProbe.h"

#include <QCoreApplication>
#include <QEvent>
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

void EventInputProbe::loopEnded()
{
    const bool cancelled = m_pressed;
    m_pressed = false;
    m_sinceLook.invalidate();
    for (Held &h : m_held) {
        // A click that cancelled a loop has done its work: replayed, the second click of a
        // double-click would press the button that started the loop once more. Keys are
        // still handled after the loop.
        if (cancelled && isMouseButtonEvent(h.event->type()))
            continue;
        if (h.receiver)
            QCoreApplication::postEvent(h.receiver, h.event.release());
    }
    m_held.clear();
    for (const QPointer<QObject> &w : m_closeRequests)
        if (auto *widget = qobject_cast<QWidget *>(w.data()))
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
    m_closeRequests.clear();
}

bool EventInputProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_holding)
        return false;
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
