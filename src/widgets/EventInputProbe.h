#pragma once

#include "seams/InputProbe.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <Qt>

#include <memory>
#include <vector>

class QEvent;

// Finds out whether a key or mouse button was pressed while a loop runs: it lets the window
// system deliver what is waiting, now and then, and holds every user input back instead of
// handling it. A press that cancels the loop is used up by it: neither the press nor the rest
// of it (its release, its key repeats) reaches a control afterwards.
class EventInputProbe : public QObject, public InputProbe
{
    Q_OBJECT
public:
    // How long the probe lets pass between two looks at the window system.
    explicit EventInputProbe(int intervalMs = 40);
    ~EventInputProbe() override;

    bool inputPending() override;
    bool inputPendingNow() override;
    void loopEnded() override;
    bool insideLoop() const override { return m_holding; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    int m_interval;
    QElapsedTimer m_sinceLook;
    bool m_holding = false;
    bool m_pressed = false;
    std::vector<Held> m_held;
    // Keys and mouse buttons that cancelled a loop and are still held down: their release and
    // key repeats are dropped when they come.
    std::vector<int> m_usedKeys;
    Qt::MouseButtons m_usedButtons;
    bool dropsUsedInput(QEvent *event);
    std::vector<QPointer<QObject>> m_closeRequests;
};
