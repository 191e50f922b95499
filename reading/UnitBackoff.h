#pragma once
// When the scanner poll may talk to a unit of one model again. A unit that stays on the bus but answers
// nothing, answers only now and then, or answers only slowly makes the library wait (3 s and more for an
// answer that does not come, 1 s for the quick look it gives a unit that just left an answer out) on the
// program's only thread. Every tick that talked to the unit reports how long its library calls held the
// thread and whether something failed (an open, a status request, a slip's read, a reset), and the unit is
// tried again:
// - after one glitch - a failure that follows a tick in which the unit answered, with no other failure in
//   the last minute: at the next tick, since one lost answer is common and the slips laid in meanwhile should
//   not wait; the library takes a quick look then, and what it holds is counted;
// - after any further failure: not before a step that grows with the failures in a row, 2 s, then
//   four times as long with each further one, but never more than 19 times what the failed tick held (a
//   failure that held nothing, such as a jam, costs no wait); and after one that the unit left unanswered,
//   only once the ticks that held the thread in the last minute leave room in it for the next attempt,
//   reckoned as long as the longest one lately and at least as long as one whole time limit, so that no
//   minute holds more than kWindowShareMs (or, when one attempt alone takes longer, once no such tick lies
//   in the last minute);
// - after an open that went through only after waiting out a time limit (a unit may leave an answer out
//   that the open does not need), while the unit failed lately: in the same way;
// - after a tick in which the unit answered: at the next tick when its polls take no time; one whose polls
//   hold the thread is polled once the last minute has room for another like the longest of the last few, and one
//   that answers slowly (a poll that held a second or more) is polled less often still, kSlowFactor times
//   that poll apart (a minute at most), so that its polling, too, holds no minute for a tenth. A slip's own
//   feeding and reading is its work, however long, and is not counted.
#include <QtGlobal>
#include <deque>

class UnitBackoff
{
public:
    // A tick whose library calls held the thread this long waited out at least one of the library's time
    // limits for an answer (1 s the shortest, the quick look), or talked to a unit that answers slowly: a
    // unit that answers takes milliseconds.
    static constexpr qint64 kNoAnswerMs = 1000;
    // The window and how much of it the ticks of a unit that keeps failing may hold: under a tenth.
    static constexpr qint64 kWindowMs = 60000;
    static constexpr qint64 kWindowShareMs = 5500;
    // What one attempt at a unit that does not answer holds: one whole time limit (the identity read's 4 s
    // the longest), the drains around it and the reset of the device that clears the answer it still owes.
    // The next attempt is reckoned at least this long.
    static constexpr qint64 kAttemptMs = 4700;
    // How long a failure counts for whether the unit failed lately (and the open that follows it may skip
    // the identity).
    static constexpr qint64 kMemoryMs = 300000;
    static constexpr qint64 kFirstStepMs = 2000;
    static constexpr qint64 kQuietFactor = 19;
    static constexpr qint64 kSlowFactor = 11;
    // No wait is longer, so that a unit that comes back (or another one put in its place) is found within
    // two minutes.
    static constexpr qint64 kLongestWaitMs = 120000;

    static bool waitedOut(qint64 held) { return held >= kNoAnswerMs; }

    // Whether the unit may be tried at `now` (milliseconds of a steady clock).
    bool due(qint64 now) const { return now >= d_next; }
    // Whether the unit failed within kMemoryMs before `now`.
    bool troubled(qint64 now) const;
    // A tick that ended at `end` failed after its calls held the thread `held` ms, `unanswered` of them in
    // calls that the unit did not answer. Returns the wait in milliseconds before the unit is tried again.
    qint64 failed(qint64 end, qint64 held, qint64 unanswered);
    // A tick that ended at `end` opened the unit; its calls held the thread `held` ms.
    void opened(qint64 end, qint64 held);
    // A tick with the connected unit that ended at `end` went through; its poll (a slip's reading aside)
    // held the thread `held` ms.
    void answered(qint64 end, qint64 held);
    // No unit of the model is there: one plugged in later starts afresh.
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
    // What a tick that held the thread did: fail, open the unit, or poll it.
    enum Kind
    {
        Failed,
        Opened,
        Polled
    };
    struct Charge
    {
        qint64 end;
        qint64 held;
        Kind kind;
    };
    // A tick that ended at `end` went through after holding the thread `held` ms: the failures in a row are
    // over, and the next poll comes as the polls lately allow.
    void settle(qint64 end, qint64 held, Kind kind);
    // Whether a tick failed after `since`.
    bool failedSince(qint64 since) const;
    // Drops the charges that no longer count at `now`.
    void forget(qint64 now);
    // How long the next attempt is reckoned to hold the thread.
    qint64 nextAttempt() const;
    // The earliest time from `from` on at which the last minute has room for a tick that holds `cost`.
    qint64 roomFor(qint64 from, qint64 cost) const;

    // How many of the last polls the next one is reckoned from.
    static constexpr size_t kPollsReckoned = 4;

    std::deque<Charge> d_charges; // in the order they ended
    std::deque<qint64> d_polls;   // what the last polls held
    int d_failures = 0;           // in a row
    qint64 d_next = 0;
    bool d_told = false;
};
