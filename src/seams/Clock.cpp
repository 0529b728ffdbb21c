/*
 * Gives local time through an installable clock; the default now() takes the epoch milliseconds
 * and reuses a UTC offset cached per quarter-hour bucket, which every Clock shares.
 */
#include "Clock.h"

namespace {
const Clock systemClock;
const Clock *current = &systemClock;
} // namespace

QDateTime Clock::now() const
{
    static qint64 bucket = -1;
    static int offset = 0;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // Example: 3,600,000 ms is quarter 4, so the offset is read again only when ms reaches
    // 4,500,000.
    const qint64 quarter = ms / (15 * 60 * 1000);
    if (quarter != bucket) {
        bucket = quarter;
        offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
}

const Clock &Clock::instance()
{
    return *current;
}

void Clock::setInstance(const Clock *clock)
{
    current = clock ? clock : &systemClock;
}
