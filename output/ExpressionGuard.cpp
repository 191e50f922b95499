#include "ExpressionGuard.h"

#include <duktape.h>

void ExpressionGuard::arm()
{
    d_deadline = std::chrono::steady_clock::now() + TimeLimit;
    d_expired = false;
    d_armed = true;
}

bool ExpressionGuard::timedOut()
{
    if (d_armed && !d_expired && std::chrono::steady_clock::now() >= d_deadline)
        d_expired = true;
    return d_armed && d_expired;
}

// Named in the engine's configuration (DUK_USE_EXEC_TIMEOUT_CHECK); the user data is the guard that the
// heap was created with.
extern "C" int dorvex_expression_timed_out(void* udata)
{
    return udata != nullptr && static_cast<ExpressionGuard*>(udata)->timedOut() ? 1 : 0;
}
