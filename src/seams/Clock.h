#pragma once

#include <QDateTime>

// The time of day as the program sees it; tests install a fixed clock.
class Clock
{
public:
    virtual ~Clock() = default;
    // Local time. The offset from UTC is looked up once a quarter of an hour (time zones change
    // it only at such moments), because looking it up costs a file system call each time.
    virtual QDateTime now() const;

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
