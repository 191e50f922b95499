// The allocator of the expression engine's heap: it keeps the heap within its limit, and its count
// of what the heap holds never drifts, whatever the engine allocates, resizes and frees.
#include "output/ExpressionGuard.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr std::size_t Limit = ExpressionGuard::HeapLimit;

TEST(ExpressionGuard, TheHeapStaysWithinItsLimit)
{
    ExpressionGuard guard;
    guard.arm();
    void* small = ExpressionGuard::allocate(&guard, 1000);
    ASSERT_NE(small, nullptr);
    std::memset(small, 'a', 1000);
    void* rest = ExpressionGuard::allocate(&guard, Limit - 1000);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(guard.heapBytes(), Limit);
    EXPECT_FALSE(guard.outOfMemory());

    // Full: nothing more, and a refused resize leaves the block and the count as they were.
    EXPECT_EQ(ExpressionGuard::allocate(&guard, 1), nullptr);
    EXPECT_EQ(ExpressionGuard::reallocate(&guard, small, 1001), nullptr);
    EXPECT_EQ(static_cast<char*>(small)[999], 'a');
    EXPECT_EQ(guard.heapBytes(), Limit);
    EXPECT_TRUE(guard.outOfMemory());

    // Once the engine has made room, the request it asks again is served, and was no shortage.
    ExpressionGuard::release(&guard, rest);
    EXPECT_EQ(guard.heapBytes(), 1000u);
    void* again = ExpressionGuard::reallocate(&guard, small, 1001);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<char*>(again)[999], 'a');
    EXPECT_FALSE(guard.outOfMemory());
    EXPECT_EQ(guard.heapBytes(), 1001u);

    // A request the size of the whole address space is refused without its count wrapping.
    EXPECT_EQ(ExpressionGuard::allocate(&guard, SIZE_MAX), nullptr);
    EXPECT_EQ(ExpressionGuard::reallocate(&guard, again, SIZE_MAX - 8), nullptr);
    EXPECT_EQ(guard.heapBytes(), 1001u);

    // A new expression starts without the last one's shortage.
    guard.arm();
    EXPECT_FALSE(guard.outOfMemory());
    ExpressionGuard::release(&guard, again);
    EXPECT_EQ(guard.heapBytes(), 0u);
}

TEST(ExpressionGuard, ZeroSizesAndNoBlockAreWhatTheEngineExpects)
{
    ExpressionGuard guard;
    EXPECT_EQ(ExpressionGuard::allocate(&guard, 0), nullptr);
    void* block = ExpressionGuard::reallocate(&guard, nullptr, 64); // no block: a new one
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(guard.heapBytes(), 64u);
    block = ExpressionGuard::reallocate(&guard, block, 16); // smaller
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(guard.heapBytes(), 16u);
    EXPECT_EQ(ExpressionGuard::reallocate(&guard, block, 0), nullptr); // to nothing: freed
    EXPECT_EQ(guard.heapBytes(), 0u);
    ExpressionGuard::release(&guard, nullptr);
    EXPECT_EQ(guard.heapBytes(), 0u);
    EXPECT_FALSE(guard.outOfMemory());
}

} // namespace
