#pragma once
// Read rate on the QR-bill corpus and on degraded copies of it that the bench makes itself: found/total per
// contender, with wrong payloads counted apart (a wrong payload typed into e-banking is worse than none),
// and codes "found" on pages without any code.
#include "Context.h"

namespace readrate {

void run(BenchContext& ctx);

} // namespace readrate
