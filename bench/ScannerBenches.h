#pragma once
// ZO40 image building: the raw data of a full slip, scanned on the simulated unit, turned into the bitmap
// of each scan mode.
#include "Context.h"

namespace scannerbench {

bool prepare(const BenchContext& ctx);
void add(BenchContext& ctx);

} // namespace scannerbench
