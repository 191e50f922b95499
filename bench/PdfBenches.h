#pragma once
// The PDF road: 1-, 3- and 5-page invoices through the reader, beside the converter alone.
#include "Context.h"

namespace pdfbench {

bool prepare(const BenchContext& ctx);
void add(BenchContext& ctx);

} // namespace pdfbench
