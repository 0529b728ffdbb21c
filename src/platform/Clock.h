#pragma once

#include <QDateTime>

// The time of day as the program sees it; tests install a fixed clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }

    static const Clock &instance();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void setInstance(const Clock *clock);
};

class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime t) : m_now(std::move(t)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }

private:
    QDateTime m_now;
};
