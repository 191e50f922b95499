/*
 * Runs the bench's timed cases through Google Benchmark and writes each case's median and range
 * into the result table. add queues a case and places its row and column. runAll registers every
 * queued case, runs them with a reporter that keeps the median, min and max aggregates, fills the
 * cells, and then clears the queue. Successful timings stay in a separate map that result can read
 * after later runs. The text "row | column" names the benchmark and links the queue, the reporter
 * and that map.
 */
#include "Timings.h"

#include <QHash>
#include <QTextStream>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace timings {

namespace {

struct Case
{
    QString row;
    QString column;
    Body body;
    std::function<void()> setup;
};

// add and runAll share this queue, and runAll empties it at the end.
std::vector<Case>& cases()
{
    static std::vector<Case> list;
    return list;
}

QHash<QString, Timing>& results()
{
    static QHash<QString, Timing> measured;
    return measured;
}

// Custom statistics for ComputeStatistics. Each returns 0 for an empty list.
double smallest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

double largest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Collects the aggregates of every case; prints one progress line per case to standard error.
class Collector : public benchmark::BenchmarkReporter
{
public:
    // The clock rate is given in Hz, so 3.2e9 cycles per second prints as "3200 MHz".
    bool ReportContext(const Context& context) override
    {
        const auto& cpu = context.cpu_info;
        machine = QStringLiteral("%1 CPUs at %2 MHz, Google Benchmark")
                      .arg(cpu.num_cpus)
                      .arg(cpu.cycles_per_second / 1e6, 0, 'f', 0);
        return true;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const QString name = QString::fromStdString(run.run_name.function_name);
            // operator[] creates the entry before any filtering. Every reported case therefore has
            // one, even if its runs stay 0.
            Timing& t = timings[name];
            if (run.error_occurred) {
                errors[name] = QString::fromStdString(run.error_message);
                continue;
            }
            // Only aggregates are kept. Names other than median, min and max fall through the
            // chain and still set runs.
            if (run.run_type != Run::RT_Aggregate)
                continue;
            // Registration asks for milliseconds, so the factor is normally 1. The conversion
            // still covers any other unit.
            const double ms = run.GetAdjustedRealTime() * factorToMs(run.time_unit);
            if (run.aggregate_name == "median")
                t.median = ms;
            else if (run.aggregate_name == "min")
                t.min = ms;
            else if (run.aggregate_name == "max")
                t.max = ms;
            t.runs = int(run.repetitions);
        }
        // Each progress line uses the name of the first run in the batch.
        if (!runs.empty()) {
            const QString name = QString::fromStdString(runs.front().run_name.function_name);
            const QString text = errors.contains(name) ? QStringLiteral("failed") : formatTiming(timings.value(name));
            std::fprintf(stderr, "  %s: %s\n", qPrintable(name), qPrintable(text));
        }
    }

    QString machine;
    QHash<QString, Timing> timings;
    QHash<QString, QString> errors;

private:
    static double factorToMs(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1;
        case benchmark::kSecond:
            return 1e3;
        }
        // Reached only for a unit outside the four listed.
        return 1;
    }
};

QString caseName(const Case& c)
{
    return c.row + QStringLiteral(" | ") + c.column;
}

} // namespace

void add(ResultTable& table, const QString& row, const QString& column, Body body, std::function<void()> setup)
{
    table.declare(row, column);
    // Declaring now, before any measurement, keeps the table in the order of the add calls.
    cases().push_back({row, column, std::move(body), std::move(setup)});
}

QString runAll(ResultTable& table, const BenchOptions& options)
{
    for (const Case& c : cases()) {
        // The lambda takes its own copies, so it never refers to an element of the queue that is
        // cleared afterwards.
        Body body = c.body;
        std::function<void()> setup = c.setup;
        benchmark::RegisterBenchmark(caseName(c).toStdString().c_str(),
                                     [body, setup](benchmark::State& state) {
                                         // setup runs each time the library calls the function,
                                         // before the timed loop, so its cost is never measured.
                                         if (setup)
                                             setup();
                                         for (auto _ : state) {
                                             // The failure is reported as an error run, and its
                                             // cell becomes "failed" rather than a time.
                                             if (!body()) {
                                                 state.SkipWithError("failed");
                                                 break;
                                             }
                                         }
                                     })
            ->Repetitions(options.repetitions)
            ->ComputeStatistics("min", smallest)
            ->ComputeStatistics("max", largest)
            ->ReportAggregatesOnly(true)
            ->MinTime(options.minTime)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // Without this, a later runAll would run these cases again alongside new ones.
    benchmark::ClearRegisteredBenchmarks();

    for (const Case& c : cases()) {
        const QString name = caseName(c);
        // An error wins over the empty Timing entry the reporter created for the same name.
        if (collector.errors.contains(name))
            table.set(c.row, c.column, QStringLiteral("failed"));
        else if (collector.timings.contains(name)) {
            table.setTiming(c.row, c.column, collector.timings.value(name));
            // Only successful timings go into the map that result reads.
            results().insert(name, collector.timings.value(name));
        }
    }
    cases().clear();
    return collector.machine;
}

Timing result(const QString& row, const QString& column)
{
    // A throwaway Case rebuilds the key. An unknown key returns a default Timing with runs 0.
    return results().value(caseName({row, column, {}, {}}));
}

} // namespace timings
