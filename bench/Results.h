#pragma once
// The one table the bench prints: a row per measured case, a column per contender. Rows and columns keep
// the order in which they were first named, so the table reads the way the bench ran.
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

// Median and range of repeated runs of one measurement: milliseconds for times, or any other rate.
struct Timing
{
    double median = 0;
    double min = 0;
    double max = 0;
    int runs = 0;
};

// "12.3 ms (11.9-13.0)": the median and, in brackets, the fastest and the slowest run.
QString formatTiming(const Timing& t);
// Median and range of a list of samples.
Timing timingOf(std::vector<double> samplesMs);
// A goal's cell: what it asks, what this run gives and whether that meets it, e.g.
// "<= 0.35x pdftocairo: 0.21x, met".
QString goalText(const QString& asked, const QString& measured, bool met);

class ResultTable
{
public:
    explicit ResultTable(QStringList columns);

    // Gives the row and the column their place without filling the cell.
    void declare(const QString& row, const QString& column);
    void set(const QString& row, const QString& column, const QString& text);
    // Text shown behind the cell's content, whenever that is filled in.
    void addSuffix(const QString& row, const QString& column, const QString& text);
    void setTiming(const QString& row, const QString& column, const Timing& t) { set(row, column, formatTiming(t)); }
    // Rows of a part that is not built yet, or of a contender that is missing on this machine.
    void notMeasured(const QString& row, const QString& column, const QString& why);
    void addNote(const QString& note);

    QString markdown() const;

private:
    QStringList d_columns;
    QStringList d_rows;
    QMap<QString, QMap<QString, QString>> d_cells;
    QMap<QString, QMap<QString, QString>> d_suffixes;
    QStringList d_notes;
};
