/*
 * Lets a long-running loop notice a key press, mouse press or window close without running the
 * event loop on every step. inputPending now and then runs processEvents, and during that pump
 * eventFilter holds input events back and records a press. loopEnded must follow the loop: it
 * resets the probe, re-posts the held events and carries out held close requests.
 */
#include "EventInputProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

EventInputProbe::EventInputProbe(int intervalMs) : m_interval(intervalMs)
{
    QCoreApplication::instance()->installEventFilter(this);
}

EventInputProbe::~EventInputProbe()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// Once a press is seen it stays reported until loopEnded; otherwise only calls 1, 17, 33 and so on
// go on to look at the clock.
bool EventInputProbe::inputPending()
{
    // Asked once per list entry: the clock is read only now and then, and a loop's first
    // look at the window system waits one interval, so that short loops pay nothing.
    if (m_pressed || ++m_asked % 16 != 1)
        return m_pressed;
    if (!m_sinceLook.isValid()) {
        m_sinceLook.start();
        return false;
    }
    if (m_sinceLook.elapsed() >= m_interval) {
        m_sinceLook.restart();
        m_holding = true;
        // m_holding limits the holding of events to this pump.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_holding = false;
    }
    return m_pressed;
}

void EventInputProbe::loopEnded()
{
    m_pressed = false;
    m_asked = 0;
    m_sinceLook.invalidate();
    for (Held &h : m_held)
        if (h.receiver)
            QCoreApplication::postEvent(h.receiver, h.event.release());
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
    // The close is refused for now and requested again, queued, by loopEnded; it also stops the
    // loop like a press.
    case QEvent::Close:
        m_pressed = true;
        m_closeRequests.emplace_back(watched);
        return true;
    default:
        return false;
    }
}
