#pragma once
// Bounds what one script expression may take. An expression runs on the GUI thread: one that never
// ends (an endless loop, endless tail recursion) would freeze tray and scanner for good, and a giant
// result would exhaust memory on its way to the keyboard. The expression engine calls back into
// dorvex_expression_timed_out() with the guard as its heap's user data every few thousand
// instructions; once the time is up every further call says so, so a script cannot catch its way out.
#include <chrono>

class ExpressionGuard
{
public:
    static constexpr std::chrono::milliseconds TimeLimit{1000};
    static constexpr int ResultLimit = 64 * 1024; // bytes of the result as UTF-8

    // Starts the clock for one expression; the guard stays armed until disarm().
    void arm();
    void disarm() { d_armed = false; }
    // The armed expression has run out of time.
    bool expired() const { return d_expired; }

    // The expression engine's time-out hook: true once the armed time is up.
    bool timedOut();

private:
    std::chrono::steady_clock::time_point d_deadline;
    bool d_armed = false;
    bool d_expired = false;
};
