#pragma once

#include <QByteArray>
#include <QStringList>

// What a few host paths look like from outside (kind, size, times), for asking whether
// anything in them may have moved without listing or reading them: a window that follows a
// folder of 100 000 set files looks every few seconds, and most looks find nothing new.
// Missing paths count as such, so one that appears moves the stamp.
class ChangeStamp
{
public:
    ChangeStamp() = default;
    // Takes the stamp now (or as if the clock showed `nowMs`); links at the end of a path are
    // looked at, not followed.
    explicit ChangeStamp(const QStringList &hostPaths, qint64 nowMs = -1);

    // Nothing moved between the two stamps, as far as the file system's clock can tell: equal
    // and both settled. A stamp taken while a time was still fresh (within the coarsest
    // clock a share keeps, two seconds) may hide a second change in the same tick, so it never
    // stands for "unchanged".
    bool unchangedSince(const ChangeStamp &earlier) const;
    bool isSettled() const { return m_settled; }

    // The coarsest clock of a file system the program meets (FAT, some shares), in ms.
    static constexpr qint64 clockTickMs = 2000;

private:
    QByteArray m_bytes;
    bool m_taken = false;
    bool m_settled = false;
};
