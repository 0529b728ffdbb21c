/*
 * Stops the caret blinking after a quiet spell: a single-shot timer calls rest(), which sets the
 * application's flash time to 0, and an application-wide event filter restores the desktop's saved
 * value and restarts the timer on every key, click, wheel, input-method, focus or touch event. The
 * destructor restores it as well.
 */
#include "CaretRest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CaretRest::CaretRest(int restAfterMs, QObject *parent)
    : QObject(parent), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(restAfterMs);
    connect(&m_timer, &QTimer::timeout, this, &CaretRest::rest);
    QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
}

CaretRest::~CaretRest()
{
    wake();
}

bool CaretRest::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
    case QEvent::TouchBegin:
        wake();
        m_timer.start();
        break;
    default:
        break;
    }
    // False, so every event still reaches its receiver.
    return false;
}

void CaretRest::rest()
{
    // A desktop that keeps the caret still has nothing to rest.
    if (m_resting || m_flashTime <= 0)
        return;
    m_resting = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CaretRest::wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}
