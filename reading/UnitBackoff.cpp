#include "UnitBackoff.h"

#include <algorithm>

bool UnitBackoff::troubled(qint64 now) const
{
    return failedSince(now - kMemoryMs);
}

bool UnitBackoff::failedSince(qint64 since) const
{
    return std::any_of(d_charges.begin(), d_charges.end(),
                       [since](const Charge& c) { return c.kind == Failed && c.end > since; });
}

qint64 UnitBackoff::failed(qint64 end, qint64 held, qint64 unanswered)
{
    forget(end);
    const bool glitch = d_failures == 0 && !failedSince(end - kWindowMs);
    d_charges.push_back({end, held, Failed});
    ++d_failures;
    if (glitch) {
        d_next = end;
        return 0;
    }
    // 2 s from the second failure in a row, then 8 s, 32 s, 128 s: the shift stops long before it could
    // overflow.
    const int growth = std::min(2 * std::max(d_failures - 2, 0), 16);
    const qint64 step = std::min(kFirstStepMs << growth, kLongestWaitMs);
    // A unit that left an answer out may do so again, and the next attempt wait out a whole time limit: it
    // has to find room. One that answered (a jam, an error it reported) does not wait for the window.
    const qint64 untilRoom = waitedOut(unanswered) ? roomFor(end, nextAttempt()) - end : 0;
    const qint64 wait = std::max(std::min(step, kQuietFactor * held), untilRoom);
    d_next = end + std::min(wait, kLongestWaitMs);
    return d_next - end;
}

void UnitBackoff::opened(qint64 end, qint64 held)
{
    forget(end);
    if (waitedOut(held) && troubled(end)) {
        // It opened, but only after a time limit ran out: the unit still answers only now and then.
        d_charges.push_back({end, held, Opened});
        d_next = roomFor(end, nextAttempt());
        return;
    }
    settle(end, held, Opened);
}

void UnitBackoff::answered(qint64 end, qint64 held)
{
    forget(end);
    settle(end, held, Polled);
}

void UnitBackoff::settle(qint64 end, qint64 held, Kind kind)
{
    d_failures = 0;
    if (!troubled(end))
        d_told = false;
    if (held > 0)
        d_charges.push_back({end, held, kind});
    if (kind == Polled) {
        d_polls.push_back(held);
        if (d_polls.size() > kPollsReckoned)
            d_polls.pop_front();
    }
    // The next poll is reckoned as long as the longest of the last ones; it comes once the last minute has
    // room for it, and when the unit answers slowly, spaced out.
    const qint64 poll = d_polls.empty() ? 0 : *std::max_element(d_polls.begin(), d_polls.end());
    d_next = roomFor(end, poll);
    if (waitedOut(poll))
        d_next = std::max(d_next, end + std::min(kSlowFactor * poll, kWindowMs));
}

void UnitBackoff::forget(qint64 now)
{
    while (!d_charges.empty() && d_charges.front().end <= now - kMemoryMs)
        d_charges.pop_front();
}

qint64 UnitBackoff::nextAttempt() const
{
    qint64 longest = kAttemptMs;
    for (const Charge& c : d_charges)
        longest = std::max(longest, c.held);
    return longest;
}

qint64 UnitBackoff::roomFor(qint64 from, qint64 cost) const
{
    const qint64 room = std::max(kWindowShareMs, cost) - cost;
    qint64 counted = 0;
    for (const Charge& c : d_charges)
        if (c.end > from - kWindowMs)
            counted += c.held;
    // The charges leave the window one after the other, the oldest first.
    qint64 at = from;
    for (const Charge& c : d_charges) {
        if (counted <= room)
            break;
        if (c.end <= from - kWindowMs)
            continue;
        at = c.end + kWindowMs;
        counted -= c.held;
    }
    return at;
}
