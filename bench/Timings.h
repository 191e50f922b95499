#pragma once
// Timed cases run through Google Benchmark: each case is repeated, and its median and range over the
// repetitions go into the table. Wall-clock time throughout, since the peers run as child processes.
#include "Options.h"
#include "Results.h"

#include <QString>
#include <functional>

namespace timings {

// One iteration of a case; false when the case did not do what it measures (a code not found, a program
// that did not start): its cell then says so instead of giving a time.
using Body = std::function<bool()>;

// The row and column take their place in the table at once, so the table keeps the order of the bench.
// setup runs before each repetition, outside the measured time.
void add(ResultTable& table, const QString& row, const QString& column, Body body, std::function<void()> setup = {});

// Runs every case added so far and fills its cell. Returns a line about the machine it ran on.
QString runAll(ResultTable& table, const BenchOptions& options);

// The timing of a case that runAll measured; runs 0 when it was not measured or failed.
Timing result(const QString& row, const QString& column);

} // namespace timings
