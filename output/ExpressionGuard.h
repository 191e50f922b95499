#pragma once
// Bounds what script expressions may take. An expression runs on the GUI thread: one that never ends
// (an endless loop, endless tail recursion, a regular expression that backtracks without end) would
// freeze tray and scanner for good, and one that builds giant strings or arrays would take the
// machine's memory on its way to the keyboard.
//
// The guard is the user data of the expression engine's heap. The engine calls back into
// dorvex_expression_timed_out() every few thousand instructions and every few thousand steps of a
// regular expression; once the time is up every further call says so, so a script cannot catch its
// way out. Every block of the heap comes from the guard's allocator, which refuses what would take
// the heap past HeapLimit: the engine then fails the expression with an error of its own.
#include <chrono>
#include <cstddef>

class ExpressionGuard
{
public:
    static constexpr std::chrono::milliseconds TimeLimit{1000};
    static constexpr int ResultLimit = 64 * 1024;              // bytes of the result as UTF-8
    static constexpr std::size_t HeapLimit = 64 * 1024 * 1024; // bytes the engine's heap may hold

    // Starts the clock for one expression; the guard stays armed until disarm().
    void arm();
    void disarm() { d_armed = false; }
    // The armed expression has run out of time.
    bool expired() const { return d_expired; }
    // Since arm(), the heap was refused memory and the engine did not get it later either (the engine
    // asks again after collecting garbage, and a request served then was no shortage).
    bool outOfMemory() const { return d_refusedSize != 0; }
    // Bytes the heap holds now.
    std::size_t heapBytes() const { return d_heapBytes; }

    // The expression engine's time-out hook: true once the armed time is up.
    bool timedOut();

    // The expression engine's allocator, with the guard as its user data (duk_create_heap). As the
    // engine expects: a request of zero bytes gives no block, a resize to zero frees the block, and a
    // refused resize leaves the block as it was.
    static void* allocate(void* guard, std::size_t size);
    static void* reallocate(void* guard, void* block, std::size_t size);
    static void release(void* guard, void* block);

private:
    bool grant(std::size_t held, std::size_t size);

    std::chrono::steady_clock::time_point d_deadline;
    bool d_armed = false;
    bool d_expired = false;
    std::size_t d_heapBytes = 0;
    std::size_t d_refusedSize = 0; // the size of the last refused request, 0 when none is pending
};
