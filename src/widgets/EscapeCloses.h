#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Closes a window when Esc is released in it, whichever of its controls has the focus. The
// press is swallowed: closing on the press would hand the release to the window below, which
// would then close too.
class EscapeCloses : public QObject
{
public:
    EscapeCloses(QWidget *window, std::function<void()> close);
    ~EscapeCloses() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<void()> m_close;
};
