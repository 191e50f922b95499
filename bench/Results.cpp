/*
 * Formats timings and collects the bench's cells into one markdown table. timingOf reduces
 * repeated samples to a median and range, and formatTiming prints one. ResultTable keeps rows and
 * columns in the order they were first named, stores cells and suffixes in maps keyed by row and
 * then column, and keeps notes for the lines below the table. Any call that touches a cell first
 * declares its row and column, so they get their place.
 */
#include "Results.h"

#include <QTextStream>
#include <algorithm>

namespace {

QString number(double ms)
{
    if (ms >= 100)
        return QString::number(ms, 'f', 0);
    if (ms >= 10)
        return QString::number(ms, 'f', 1);
    if (ms >= 1)
        return QString::number(ms, 'f', 2);
    return QString::number(ms, 'f', 3);
}

QString escaped(QString text)
{
    // A '|' inside a name or cell would otherwise end the markdown cell early.
    return text.replace('|', QStringLiteral("\\|"));
}

} // namespace

QString formatTiming(const Timing& t)
{
    // A Timing with runs 0 comes from an empty sample list or a case that was not measured.
    if (t.runs == 0)
        return QStringLiteral("-");
    return QStringLiteral("%1 ms (%2-%3)").arg(number(t.median), number(t.min), number(t.max));
}

Timing timingOf(std::vector<double> samples)
{
    Timing t;
    if (samples.empty())
        return t;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    // For {4, 1, 3, 2}, sorting gives {1, 2, 3, 4}, and the median is (2 + 3) / 2 = 2.5. The
    // samples are taken by value, so the sort leaves the caller's vector alone.
    t.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    t.min = samples.front();
    t.max = samples.back();
    t.runs = int(n);
    return t;
}

ResultTable::ResultTable(QStringList columns) : d_columns(std::move(columns)) {}

void ResultTable::declare(const QString& row, const QString& column)
{
    if (!d_rows.contains(row))
        d_rows.append(row);
    if (!d_columns.contains(column))
        d_columns.append(column);
}

void ResultTable::set(const QString& row, const QString& column, const QString& text)
{
    declare(row, column);
    d_cells[row][column] = text;
}

void ResultTable::addSuffix(const QString& row, const QString& column, const QString& text)
{
    declare(row, column);
    // Repeated calls add to the suffix. markdown appends it even to an unfilled cell, which then
    // shows "-" before the suffix.
    d_suffixes[row][column] += text;
}

void ResultTable::notMeasured(const QString& row, const QString& column, const QString& why)
{
    set(row, column, QStringLiteral("not measured yet"));
    // Many cells can share one reason, and addNote keeps only its first copy.
    addNote(why);
}

void ResultTable::addNote(const QString& note)
{
    if (!d_notes.contains(note))
        d_notes.append(note);
}

QString goalText(const QString& asked, const QString& measured, bool met)
{
    return QStringLiteral("%1: %2, %3").arg(asked, measured, met ? QStringLiteral("met") : QStringLiteral("NOT met"));
}

QString ResultTable::markdown() const
{
    QString out;
    QTextStream s(&out);
    s << "| Case |";
    for (const QString& c : d_columns)
        s << ' ' << escaped(c) << " |";
    // The separator row needs one "---|" for the Case column, then one per contender column.
    s << "\n|---|";
    for (int i = 0; i < d_columns.size(); ++i)
        s << "---|";
    s << '\n';
    for (const QString& r : d_rows) {
        s << "| " << escaped(r) << " |";
        // A row that was declared but never filled has an empty map here, so each of its cells
        // prints "-".
        const auto cells = d_cells.value(r);
        const auto suffixes = d_suffixes.value(r);
        for (const QString& c : d_columns)
            s << ' ' << escaped(cells.value(c, QStringLiteral("-")) + suffixes.value(c)) << " |";
        s << '\n';
    }
    if (!d_notes.isEmpty()) {
        s << '\n';
        for (const QString& n : d_notes)
            s << "- " << n << '\n';
    }
    return out;
}
