#include "ExpressionGuard.h"

#include <cstdlib>
#include <duktape.h>

namespace {

// Every block carries its size in front, since the engine frees and resizes blocks without saying
// how large they are. The header keeps the block behind it aligned as malloc would.
struct alignas(std::max_align_t) BlockHeader
{
    std::size_t size;
};

BlockHeader* headerOf(void* block)
{
    return static_cast<BlockHeader*>(block) - 1;
}

} // namespace

void ExpressionGuard::arm()
{
    d_deadline = std::chrono::steady_clock::now() + TimeLimit;
    d_expired = false;
    d_refusedSize = 0;
    d_armed = true;
}

bool ExpressionGuard::timedOut()
{
    if (d_armed && !d_expired && std::chrono::steady_clock::now() >= d_deadline)
        d_expired = true;
    return d_armed && d_expired;
}

// Whether the heap may go from holding `held` bytes in a block to holding `size` in it.
bool ExpressionGuard::grant(std::size_t held, std::size_t size)
{
    const std::size_t others = d_heapBytes - held;
    if (size > HeapLimit || others > HeapLimit - size) {
        d_refusedSize = size;
        return false;
    }
    // The engine asks for the same size again once it has collected its garbage; served now, the
    // earlier refusal cost nothing.
    if (size == d_refusedSize)
        d_refusedSize = 0;
    return true;
}

void* ExpressionGuard::allocate(void* guard, std::size_t size)
{
    auto* self = static_cast<ExpressionGuard*>(guard);
    if (size == 0 || !self->grant(0, size))
        return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->size = size;
    self->d_heapBytes += size;
    return header + 1;
}

void* ExpressionGuard::reallocate(void* guard, void* block, std::size_t size)
{
    if (!block)
        return allocate(guard, size);
    if (size == 0) {
        release(guard, block);
        return nullptr;
    }
    auto* self = static_cast<ExpressionGuard*>(guard);
    const std::size_t held = headerOf(block)->size;
    if (!self->grant(held, size))
        return nullptr;
    auto* header = static_cast<BlockHeader*>(std::realloc(headerOf(block), sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->size = size;
    self->d_heapBytes = self->d_heapBytes - held + size;
    return header + 1;
}

void ExpressionGuard::release(void* guard, void* block)
{
    if (!block)
        return;
    auto* self = static_cast<ExpressionGuard*>(guard);
    BlockHeader* header = headerOf(block);
    self->d_heapBytes -= header->size;
    std::free(header);
}

// Named in the engine's configuration (DUK_USE_EXEC_TIMEOUT_CHECK, and the step check of its regular
// expression executor); the user data is the guard that the heap was created with.
extern "C" int dorvex_expression_timed_out(void* udata)
{
    return udata != nullptr && static_cast<ExpressionGuard*>(udata)->timedOut() ? 1 : 0;
}
