#include "InputGate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace
{

// Longer than any keyboard's delay before it repeats: a press that follows the last press or
// repeat of the same key within this time, with no release seen between, is a repeat.
constexpr quint64 repeatGapMs = 1500;

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

bool isMouseButton(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

} // namespace

InputGate::InputGate() : QObject(qApp)
{
    qApp->installEventFilter(this);
}

InputGate &InputGate::instance()
{
    // Made once for the application and ended with it.
    static QPointer<InputGate> gate;
    if (!gate)
        gate = new InputGate;
    return *gate;
}

InputGate::Run::Run(std::function<void()> onInput)
{
    InputGate &gate = instance();
    gate.m_onInput = std::move(onInput);
    gate.m_stopped = false;
}

InputGate::Run::~Run()
{
    instance().endRun();
}

void InputGate::endRun()
{
    m_onInput = nullptr;
    // What is still held down now belongs to the run: the shortcut that started it repeats,
    // and a repeat must not start it again.
    for (Held &h : m_keys)
        h.used = true;
    m_usedButtons = QGuiApplication::mouseButtons();
}

void InputGate::closeOnEscape(QWidget *window, std::function<void()> close)
{
    m_escapeClosers.insert(window, std::move(close));
    connect(window, &QObject::destroyed, this, [this, window] { m_escapeClosers.remove(window); });
}

bool InputGate::seen(const QEvent *event, quint64 timestamp)
{
    // An event a child ignores goes on to its parents, past this filter again.
    if (event == m_lastEvent && event->type() == m_lastType && timestamp == m_lastTimestamp)
        return true;
    m_lastEvent = event;
    m_lastType = event->type();
    m_lastTimestamp = timestamp;
    return false;
}

bool InputGate::keyEvent(QWidget *receiver, QKeyEvent *event)
{
    const int key = event->key();
    const quint64 at = event->timestamp();
    QWidget *window = receiver->window();
    const QEvent::Type type = event->type();

    // The key's state as it was before this event: held since a press a moment ago, or let go by
    // a release that came with this very time stamp (a real X server's repeat). Events made by
    // a program (tests) may carry no time stamp at all.
    const auto held = [&]() -> const Held * {
        if (auto it = m_keys.constFind(key); it != m_keys.constEnd() &&
                                             (at == 0 || at - it->pressedAt < repeatGapMs || event->isAutoRepeat()))
            return &*it;
        if (auto it = m_released.constFind(key); it != m_released.constEnd() && at != 0 && it->at == at)
            return &it->key;
        return nullptr;
    };

    if (type == QEvent::ShortcutOverride) {
        // Asked before the press itself: a shortcut that must not fire is taken as an ordinary
        // key, which the press then swallows.
        const Held *h = held();
        const bool swallow = running() || (h && (h->used || h->window != window || key == Qt::Key_Escape));
        if (swallow)
            event->accept();
        return swallow;
    }

    if (type == QEvent::KeyPress) {
        const Held *h = held();
        // A repeat whose press went elsewhere (to another program) does nothing here.
        const Held elsewhere{window, at, true};
        if (!h && event->isAutoRepeat())
            h = &elsewhere;
        if (h) {
            // A repeat: it keeps its press's window.
            Held again = *h;
            again.pressedAt = at;
            m_released.remove(key);
            m_keys.insert(key, again);
            return running() || again.used || again.window != window || key == Qt::Key_Escape;
        }
        Held fresh{window, at, false};
        if (running()) {
            fresh.used = true;
            if (!m_stopped) {
                m_stopped = true;
                m_onInput();
            }
        }
        m_keys.insert(key, fresh);
        // A window that closes on Esc closes on its release; the press does nothing else.
        return fresh.used || (key == Qt::Key_Escape && m_escapeClosers.contains(window));
    }

    // A release.
    const auto it = m_keys.constFind(key);
    if (it == m_keys.constEnd())
        return running();
    const Held was = *it;
    if (event->isAutoRepeat()) {
        // Marked by the window system as a repeat's: the key is still held.
        return running() || was.used || was.window != window || key == Qt::Key_Escape;
    }
    m_keys.remove(key);
    m_released.insert(key, {was, at});
    if (running() || was.used || was.window != window)
        return true;
    if (key == Qt::Key_Escape) {
        if (const auto it = m_escapeClosers.constFind(window); it != m_escapeClosers.constEnd()) {
            // A copy: closing may end the window and with it its entry.
            const std::function<void()> close = *it;
            close();
            return true;
        }
    }
    return false;
}

bool InputGate::mouseEvent(QEvent *event)
{
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    const Qt::MouseButton button = mouse->button();
    if (event->type() == QEvent::MouseButtonRelease) {
        if (m_usedButtons.testFlag(button)) {
            m_usedButtons.setFlag(button, false);
            return true;
        }
        return running();
    }
    if (!running()) {
        // A new press: whatever was held before has been let go meanwhile.
        m_usedButtons.setFlag(button, false);
        return false;
    }
    m_usedButtons.setFlag(button);
    if (!m_stopped) {
        m_stopped = true;
        m_onInput();
    }
    return true;
}

bool InputGate::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationDeactivate) {
        // Keys let go in another program are never released here.
        m_keys.clear();
        m_released.clear();
        return false;
    }
    if (type == QEvent::Shortcut)
        return running();
    if (isKey(type) || isMouseButton(type)) {
        // Taken where it reaches a control; the window system's own window passes it on there.
        auto *receiver = qobject_cast<QWidget *>(watched);
        if (!receiver)
            return false;
        const quint64 at = static_cast<const QInputEvent *>(event)->timestamp();
        if (seen(event, at))
            return false;
        return isKey(type) ? keyEvent(receiver, static_cast<QKeyEvent *>(event)) : mouseEvent(event);
    }
    if (!running())
        return false;
    switch (type) {
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        // The window stays as the run found it.
        return true;
    default:
        return false;
    }
}
