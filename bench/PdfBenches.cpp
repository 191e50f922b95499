/*
 * Adds the PDF rows. prepare writes invoice PDFs of 1, 3 and 5 pages with the bill on the last
 * page. add times the reader's converter alone, the reader's whole PDF road and pdftocairo on each
 * file. checkGoals compares the road with pdftocairo for 1 and 5 pages.
 */
#include "PdfBenches.h"

#include "Pages.h"
#include "Peers.h"
#include "Timings.h"

namespace pdfbench {

namespace {

const int kPageCounts[] = {1, 3, 5};

QString fileName(int pages)
{
    return QStringLiteral("invoice-%1-pages.pdf").arg(pages);
}

QString rowName(int pages)
{
    // One page gives "PDF, 1 A4 page, bill on the last page"; more pages add the s.
    return QStringLiteral("PDF, %1 A4 page%2, bill on the last page").arg(pages).arg(pages > 1 ? "s" : "");
}

// The road may take at most this share of the time the old converter took alone.
constexpr double kGoalShare = 0.35;

} // namespace

bool prepare(const BenchContext& ctx)
{
    for (int n : kPageCounts) {
        const QString path = ctx.path(fileName(n));
        if (!pages::writeInvoicePdf(path, n))
            return false;
    }
    return true;
}

void add(BenchContext& ctx)
{
    ResultTable& table = *ctx.table;
    for (int n : kPageCounts) {
        const QString row = rowName(n);
        const QString path = ctx.path(fileName(n));
        // Without the reader, neither the floor nor the road is measured, and the row skips
        // pdftocairo too.
        if (!ctx.reader) {
            const QString why = QStringLiteral("PDF road: the document reader is not built yet.");
            table.notMeasured(row, column::floor, why);
            table.notMeasured(row, column::dorvex, why);
            continue;
        }
        BenchReader* reader = ctx.reader;
        timings::add(table, row, column::floor, [reader, path] { return reader->convert(path); });
        // A run counts only when the road returns the bill's exact payload.
        timings::add(table, row, column::dorvex, [reader, path] { return reader->read(path) == pages::billPayload(); });
        const peers::Peer cairo = ctx.pdftocairo;
        if (cairo.program.isEmpty()) {
            table.set(row, column::pdftocairo, QStringLiteral("not installed"));
            continue;
        }
        // pdftocairo takes a path prefix, not a file name; one prefix per page count keeps the
        // renders of different PDFs apart.
        const QString root = ctx.path(QStringLiteral("pdftocairo-%1").arg(n));
        timings::add(table, row, column::pdftocairo,
                     [cairo, path, root] { return peers::run(cairo.program, cairo.options + QStringList{path, root}); });
    }
    table.addNote(QStringLiteral("PDF rows: Floor is our converter alone rendering pages 1 to 5 at 200 dpi; Dorvex "
                                 "is the whole PDF road (conversion, then the pages from the last one); pdftocairo "
                                 "is the renderer the converter used to run, alone, with the same pages and "
                                 "resolution in grey PNG."));
}

void checkGoals(BenchContext& ctx)
{
    for (int n : {1, 5}) {
        const QString row = rowName(n);
        const Timing road = timings::result(row, column::dorvex);
        const Timing old = timings::result(row, column::pdftocairo);
        const QString asked = QStringLiteral("Dorvex <= %1x pdftocairo").arg(kGoalShare);
        // A missing side, or a zero pdftocairo median, gives not measured instead of a division by
        // zero.
        if (road.runs == 0 || old.runs == 0 || old.median <= 0) {
            ctx.table->set(row, column::goal, asked + QStringLiteral(": not measured"));
            continue;
        }
        // For example, 70 ms against 250 ms gives 0.28x, within the 0.35 bound.
        const double share = road.median / old.median;
        ctx.table->set(row, column::goal,
                       goalText(asked, QStringLiteral("%1x").arg(share, 0, 'f', 2), share <= kGoalShare));
    }
}

} // namespace pdfbench
