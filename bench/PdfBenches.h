#pragma once
// The PDF road: 1-, 3- and 5-page invoices through the reader, beside the converter alone.
#include "Context.h"

namespace pdfbench {

bool prepare(const BenchContext& ctx);
void add(BenchContext& ctx);
// After the timings: the road against the converter it replaced, for 1 and 5 pages.
void checkGoals(BenchContext& ctx);

} // namespace pdfbench
