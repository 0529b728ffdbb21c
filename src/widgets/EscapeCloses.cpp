#include "EscapeCloses.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

EscapeCloses::EscapeCloses(QWidget *window, std::function<void()> close)
    : QObject(window), m_window(window), m_close(std::move(close))
{
    qApp->installEventFilter(this);
}

EscapeCloses::~EscapeCloses()
{
    qApp->removeEventFilter(this);
}

bool EscapeCloses::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) ||
        static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != m_window)
        return false;
    if (type == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        m_close();
    return true;
}
