#pragma once
// QR search in whole A4 pages at 200 and 300 dpi: the reader's image road, the decoders alone and the
// peers on the same files, beside the bare cost of loading the image.
#include "Context.h"

namespace pagebench {

// Draws the pages into the work folder.
bool prepare(const BenchContext& ctx);
// Adds the timed cases; `found` notes are added to the table at once.
void add(BenchContext& ctx);
// After the timings: the 300-dpi pages against their load time and a fixed bound.
void checkGoals(BenchContext& ctx);

} // namespace pagebench
