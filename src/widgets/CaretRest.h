#pragma once

#include <QObject>
#include <QTimer>

// The text caret blinks while the user works and rests, shown and still, ten seconds after the
// last key, click or focus change, as the desktop's own text boxes do (GTK's
// cursor-blink-timeout): an open window nobody uses then repaints nothing twice a second.
// Works through the application's flash time, which every text box follows; the desktop's own
// value comes back with the next input and when this object goes.
class CaretRest : public QObject
{
public:
    explicit CaretRest(int restAfterMs = 10000, QObject *parent = nullptr);
    ~CaretRest() override;

    bool resting() const { return m_resting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rest();
    void wake();
    QTimer m_timer;
    int m_flashTime; // the desktop's
    bool m_resting = false;
};
