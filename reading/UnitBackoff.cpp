#include "UnitBackoff.h"

#include <algorithm>

qint64 UnitBackoff::failed(qint64 start, qint64 end)
{
    ++d_failures;
    if (d_failures > 1)
        d_step = d_step == 0 ? kFirstStepMs : std::min(2 * d_step, kLongestStepMs);
    const qint64 held = std::max<qint64>(0, end - start);
    const qint64 wait = std::min(std::max(d_step, kQuietFactor * held), kLongestWaitMs);
    d_next = end + wait;
    return wait;
}
