#pragma once
// ZO40 image building: the raw data of a full slip, scanned on the simulated unit, turned into the bitmap
// of each scan mode.
#include "Context.h"

namespace scannerbench {

bool prepare(const BenchContext& ctx);
void add(BenchContext& ctx);
// Gives back what the timed cases needed until the end: the bitmaps and the unit.
void finish();

} // namespace scannerbench
