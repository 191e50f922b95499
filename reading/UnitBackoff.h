#pragma once
// When the scanner poll may talk to a unit of one model again after the unit failed to answer. A unit that
// stays on the bus but answers nothing makes every attempt wait out the library's time limits on the
// program's only thread, so such a unit is left alone for a while after each failure: a few seconds at
// first, growing with every failure in a row, and always long enough that the failed attempts hold the
// thread for at most one part in twenty of the time. A quick failure (a unit pulled out, one lost transfer)
// costs almost nothing, so after the first one the unit is tried again within a tick or a few.
#include <QtGlobal>

class UnitBackoff
{
public:
    // Growing part of the wait: nothing after the first failure, then 2 s, doubling up to 32 s.
    static constexpr qint64 kFirstStepMs = 2000;
    static constexpr qint64 kLongestStepMs = 32000;
    // The wait is at least this many times the time the failed attempt took: 1 in 20 at most.
    static constexpr qint64 kQuietFactor = 19;
    // ...but never longer than this, so that a unit that comes back (or another one put in its place) is
    // found within two minutes.
    static constexpr qint64 kLongestWaitMs = 120000;

    // Whether the unit may be tried at `now` (milliseconds of a steady clock).
    bool due(qint64 now) const { return d_failures == 0 || now >= d_next; }
    // An attempt that ran from `start` to `end` failed. Returns the wait in milliseconds before the next.
    qint64 failed(qint64 start, qint64 end);
    // The unit answered, or none is there: the next failure is a first one again.
    void clear() { *this = UnitBackoff(); }
    // For saying once in a run of failures that a unit keeps the program waiting: true the first time
    // it is asked.
    bool tellLongWait()
    {
        const bool first = !d_told;
        d_told = true;
        return first;
    }
    bool toldLongWait() const { return d_told; }

private:
    bool d_told = false;
    int d_failures = 0;
    qint64 d_step = 0;
    qint64 d_next = 0;
};
