#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

// The program's one look at the user's raw keys and mouse buttons: an application-wide event
// filter, made on first use. It keeps three rules that no single control can:
// - One press is one action. A held key's repeats and its release stay in the window its press
//   went to: a key whose press closed a window neither closes nor types into the window below.
//   Esc never repeats. The repeats are found from the keys' own state, since a real X server
//   sends a held key as pairs of release and press that Qt cannot always tell from new presses.
// - While a run works (a Run lives), any new key press or mouse click anywhere in the program
//   stops it, once, and is used up: no input reaches a control, not the press, not its repeats,
//   not its release. Keys still held when the run ends (the shortcut that started it, the key
//   that stopped it) stay used up until they are let go, so a held Alt+S starts one run.
// - Windows that close on Esc (closeOnEscape) close on its release, when its press went to them.
class InputGate : public QObject
{
public:
    static InputGate &instance();

    // For the length of a run: `onInput` is called at the first new press.
    class Run
    {
    public:
        explicit Run(std::function<void()> onInput);
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;
    };
    bool running() const { return bool(m_onInput); }

    // `window` closes (through `close`) when Esc is released in it; for as long as it lives.
    void closeOnEscape(QWidget *window, std::function<void()> close);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InputGate();
    struct Held {
        QPointer<QWidget> window; // where its press went
        quint64 pressedAt = 0;    // the press's time stamp
        bool used = false;        // swallowed until let go
        bool swallowPress = false;
    };
    struct Released {
        Held key;
        quint64 at = 0;
    };
    bool keyEvent(QWidget *receiver, QKeyEvent *event);
    bool mouseEvent(QEvent *event);
    void endRun();
    bool passedOn(QWidget *receiver, const QEvent *event);
    void comeFirst();

    QHash<int, Held> m_keys;
    QHash<int, Released> m_released;
    Qt::MouseButtons m_usedButtons;
    std::function<void()> m_onInput;
    bool m_stopped = false;
    QHash<QWidget *, std::function<void()>> m_escapeClosers;
    // The input event last taken, to know it again on its way up to the parents.
    struct Last {
        const QEvent *event = nullptr;
        int type = 0;
        int code = 0;
        quint64 timestamp = 0;
        QPointer<QWidget> receiver;
    } m_last;
    // The key just offered as ShortcutOverride, whose press may follow as the same press.
    int m_overrideKey = 0;
};
