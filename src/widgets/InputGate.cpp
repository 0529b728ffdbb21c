#include "InputGate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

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
    gate.comeFirst();
    gate.m_onInput = std::move(onInput);
    gate.m_stopped = false;
}

InputGate::Run::~Run()
{
    instance().endRun();
}

void InputGate::comeFirst()
{
    // The filter installed last is asked first: windows made after the gate have filters of
    // their own (a double-click on a button, F1), which must not see what a run uses up.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

void InputGate::endRun()
{
    m_onInput = nullptr;
    // What is still held down now belongs to the run: the shortcut that started it repeats,
    // and a repeat must not start it again.
    for (Held &h : m_keys)
        h.used = true;
    m_usedButtons |= QGuiApplication::mouseButtons();
}

void InputGate::closeOnEscape(QWidget *window, std::function<void()> close)
{
    comeFirst();
    m_escapeClosers.insert(window, std::move(close));
    connect(window, &QObject::destroyed, this, [this, window] { m_escapeClosers.remove(window); });
}

bool InputGate::passedOn(QWidget *receiver, const QEvent *event)
{
    // An event a control ignores goes on to its parents, past this filter again; the same event
    // taken twice would be its own repeat.
    const auto *input = static_cast<const QInputEvent *>(event);
    const int code = isKey(event->type()) ? static_cast<const QKeyEvent *>(event)->key()
                                          : int(static_cast<const QMouseEvent *>(event)->button());
    const bool again = event == m_last.event && event->type() == m_last.type && code == m_last.code &&
                       input->timestamp() == m_last.timestamp && m_last.receiver &&
                       receiver->isAncestorOf(m_last.receiver);
    m_last = {event, event->type(), code, input->timestamp(), receiver};
    return again;
}

bool InputGate::keyEvent(QWidget *receiver, QKeyEvent *event)
{
    const int key = event->key();
    const quint64 at = event->timestamp();
    QWidget *window = receiver->window();
    const QEvent::Type type = event->type();

    // The key's state as it was before this event: held since a press a moment ago, or let go by
    // a release that came with this very time stamp (a real X server's repeat). Events made by
    // a program (tests) may carry no time stamp at all: for them only the window system's own
    // mark of a repeat counts.
    const auto held = [&]() -> const Held * {
        if (auto it = m_keys.constFind(key);
            it != m_keys.constEnd() && (event->isAutoRepeat() || (at != 0 && at - it->pressedAt < repeatGapMs)))
            return &*it;
        if (auto it = m_released.constFind(key); it != m_released.constEnd() && at != 0 && it->at == at)
            return &it->key;
        return nullptr;
    };

    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        // A key that may be a shortcut is first offered as ShortcutOverride, and its press
        // follows only when it is not taken as one: the override counts as the press, and the
        // press that follows it is the same one.
        const bool afterOverride = std::exchange(m_overrideKey, 0) == key;
        if (type == QEvent::KeyPress && afterOverride) {
            auto same = m_keys.find(key);
            if (same != m_keys.end() && same->pressedAt == at)
                return same->swallowPress;
        }
        const Held *h = held();
        // A repeat whose press went elsewhere (to another program) does nothing here.
        const Held elsewhere{window, at, true};
        if (!h && event->isAutoRepeat())
            h = &elsewhere;
        Held now;
        if (h) {
            // A repeat: it keeps its press's window.
            now = *h;
            now.swallowPress = running() || now.used || now.window != window || key == Qt::Key_Escape;
        } else {
            now.window = window;
            if (running()) {
                now.used = true;
                if (!m_stopped) {
                    m_stopped = true;
                    m_onInput();
                }
            }
            // A window that closes on Esc closes on its release; the press does nothing else.
            now.swallowPress = now.used || (key == Qt::Key_Escape && m_escapeClosers.contains(window));
        }
        now.pressedAt = at;
        if (type == QEvent::ShortcutOverride)
            m_overrideKey = key;
        m_released.remove(key);
        m_keys.insert(key, now);
        // A shortcut that must not fire is taken as an ordinary key, which the press then
        // swallows.
        if (now.swallowPress && type == QEvent::ShortcutOverride)
            event->accept();
        return now.swallowPress;
    }

    // A release.
    m_overrideKey = 0;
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
        if (passedOn(receiver, event))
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
