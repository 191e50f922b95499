#include "PdfBenches.h"

#include "Pages.h"
#include "Timings.h"

namespace pdfbench {

namespace {

const int kPageCounts[] = {1, 3, 5};

QString fileName(int pages)
{
    return QStringLiteral("invoice-%1-pages.pdf").arg(pages);
}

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
        const QString row = QStringLiteral("PDF, %1 A4 page%2, bill on the last page").arg(n).arg(n > 1 ? "s" : "");
        const QString path = ctx.path(fileName(n));
        if (!ctx.reader) {
            const QString why = QStringLiteral("PDF road: the document reader is not built yet.");
            table.notMeasured(row, column::floor, why);
            table.notMeasured(row, column::dorvex, why);
            continue;
        }
        BenchReader* reader = ctx.reader;
        timings::add(table, row, column::floor, [reader, path] { return reader->convert(path); });
        timings::add(table, row, column::dorvex, [reader, path] { return reader->read(path) == pages::billPayload(); });
    }
    table.addNote(QStringLiteral("PDF rows: Floor is the converter alone rendering pages 1 to 5 at 200 dpi; Dorvex "
                                 "is the whole PDF road (conversion, then the pages from the last one)."));
}

} // namespace pdfbench
