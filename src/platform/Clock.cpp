/*
 * Holds the process-wide clock; a null clock restores the built-in system clock.
 */
#include "Clock.h"

namespace {
const Clock systemClock;
const Clock *current = &systemClock;
} // namespace

const Clock &Clock::instance()
{
    return *current;
}

void Clock::setInstance(const Clock *clock)
{
    current = clock ? clock : &systemClock;
}
