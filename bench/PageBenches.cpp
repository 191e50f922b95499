/*
 * Builds the whole-page rows of the result table. prepare draws six A4 pages as PNG files in the
 * work folder: 200 and 300 dpi, each with the code in the payment part, at the top, or absent. add
 * times, on each file, loading alone, the reader, the recognizer's chain, its three single
 * decoders and the two peer programs. checkGoals reads back the 300-dpi medians. Every answer is
 * checked once outside the timed lambdas, and a bad verdict is appended to its cell. add expects
 * the files prepare wrote, and checkGoals expects the timings add recorded under the same row and
 * column names.
 */
#include "PageBenches.h"

#include "recognition/ByteImage.h"
#include "Pages.h"
#include "Timings.h"

#include <cstdio>
#include <memory>

namespace pagebench {

namespace {

// One generated page: its resolution and where the code is drawn. kCases holds each combination
// used, and both the file name and the row name are derived from it.
struct PageCase
{
    int dpi;
    pages::CodePlace place;
};

const PageCase kCases[] = {
    {200, pages::CodePlace::PaymentPart}, {200, pages::CodePlace::Elsewhere}, {200, pages::CodePlace::None},
    {300, pages::CodePlace::PaymentPart}, {300, pages::CodePlace::Elsewhere}, {300, pages::CodePlace::None},
};

QString placeName(pages::CodePlace place)
{
    switch (place) {
    case pages::CodePlace::PaymentPart:
        return QStringLiteral("code in the payment part");
    case pages::CodePlace::Elsewhere:
        return QStringLiteral("code at the top of the page");
    case pages::CodePlace::None:
        return QStringLiteral("no code");
    }
    return {};
}

QString fileName(const PageCase& c)
{
    // Indexed by int(place), so the order must follow the enum: PaymentPart 0, Elsewhere 1, None
    // 2. {300, None} gives "page-300dpi-none.png", the name the read-rate bench also opens.
    static const char* const tags[] = {"paymentpart", "elsewhere", "none"};
    return QStringLiteral("page-%1dpi-%2.png").arg(c.dpi).arg(tags[int(c.place)]);
}

QString rowName(const PageCase& c)
{
    return QStringLiteral("A4 page %1 dpi, %2").arg(c.dpi).arg(placeName(c.place));
}

// A 300-dpi page with the code in the payment part: at most this many times its load time.
constexpr double kGoalLoadFactor = 2.0;
// A 300-dpi page without a code: at most this long.
constexpr double kGoalNoCodeMs = 200;

// What a contender's answer means on this page: nothing to find and nothing found is right.
QString verdict(const QByteArray& found, bool pageHasCode)
{
    // An empty result means nothing to report. On a page without a code any answer is wrong;
    // otherwise an empty answer is a miss, and only the exact bytes of billPayload are right, so a
    // payload differing in one byte is WRONG.
    if (!pageHasCode)
        return found.isEmpty() ? QString() : QStringLiteral(", WRONG: a code on a page without one");
    if (found.isEmpty())
        return QStringLiteral(", not found");
    return found == pages::billPayload() ? QString() : QStringLiteral(", WRONG payload");
}

} // namespace

bool prepare(const BenchContext& ctx)
{
    for (const PageCase& c : kCases) {
        const QString path = ctx.path(fileName(c));
        // Stops at the first page that cannot be saved and returns false, leaving any earlier
        // files in place.
        if (!pages::a4Page(c.place, c.dpi).save(path, "PNG"))
            return false;
    }
    return true;
}

void add(BenchContext& ctx)
{
    ResultTable& table = *ctx.table;
    Recognizer* recognizer = ctx.recognizer;

    for (const PageCase& c : kCases) {
        const QString path = ctx.path(fileName(c));
        const QString row = rowName(c);
        const bool hasCode = c.place != pages::CodePlace::None;
        // Loaded once and shared with the decoder lambdas, so their timed runs measure the search
        // alone, not file loading.
        auto page = std::make_shared<ByteImage>();
        // A page that cannot be loaded leaves its whole row empty rather than timing decoders on a
        // blank image.
        if (!page->loadFromFile(path.toUtf8().constData())) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
            continue;
        }

        // Whether each contender finds the code is settled once, outside the timed runs; the notes go
        // behind the times once those are in.
        auto check = [&](const QString& col, const QByteArray& found) {
            const QString v = verdict(found, hasCode);
            if (!v.isEmpty())
                table.addSuffix(row, col, v);
        };

        // The floor is what any contender must pay to get the file into memory; checkGoals divides
        // by it.
        timings::add(table, row, column::floor, [path] {
            ByteImage image;
            return image.loadFromFile(path.toUtf8().constData());
        });

        if (ctx.reader) {
            BenchReader* reader = ctx.reader;
            timings::add(table, row, column::dorvex, [reader, path] {
                reader->read(path);
                return true;
            });
            // The page is read again, untimed, for the verdict. The timed lambdas discard their
            // result and return true, so a miss does not count as a failed run.
            check(column::dorvex, reader->read(path));
        } else {
            table.notMeasured(row, column::dorvex, QStringLiteral("Dorvex: the document reader is not built yet."));
        }

        timings::add(table, row, column::chain, [recognizer, page] {
            recognizer->readQrCode(*page, nullptr);
            return true;
        });
        check(column::chain, recognizer->readQrCode(*page, nullptr));
        timings::add(table, row, column::quirc, [recognizer, page] {
            recognizer->readQrCodeQuirc(*page, nullptr);
            return true;
        });
        check(column::quirc, recognizer->readQrCodeQuirc(*page, nullptr));
        timings::add(table, row, column::zxing, [recognizer, page] {
            recognizer->readQrCodeZxing(*page, nullptr);
            return true;
        });
        check(column::zxing, recognizer->readQrCodeZxing(*page, nullptr));
        timings::add(table, row, column::zbar, [recognizer, page] {
            recognizer->readQrCodeZbar(*page, nullptr);
            return true;
        });
        check(column::zbar, recognizer->readQrCodeZbar(*page, nullptr));

        // The column is chosen by the peer's name, so any peer not called zbarimg lands under
        // ZXingReader.
        for (const peers::Peer& peer : {ctx.zbarimg, ctx.zxingReader}) {
            const QString col = peer.name == QLatin1String("zbarimg") ? column::zbarimg : column::zxingReader;
            if (peer.program.isEmpty()) {
                table.set(row, col, QStringLiteral("not installed"));
                continue;
            }
            // A peer is timed as a whole process on each run, from start to exit. A run succeeds
            // when the process started, ended within its limits and exited normally, whatever it
            // printed.
            timings::add(table, row, col,
                         [peer, path] { return peers::run(peer.program, peer.options + QStringList{path}); });
            check(col, peers::read(peer, path));
        }
    }

    table.addNote(QStringLiteral(
        "A4 rows: Floor is loading the PNG file into a grey image; Dorvex is the reader's image-file road "
        "(load, threshold, the payment part's window placed for the page's resolution, the whole page, and on a "
        "page without a code the last attempt on the page as loaded); the chain and the decoders alone read the whole loaded page without threshold; the peers are whole processes (start, "
        "load, search). The row \"each run a new process\" runs this program the same way: Floor loads only, "
        "Dorvex reads."));

    // The whole program as a process on the 200-dpi page, the way the peers are measured: start, load,
    // search, exit.
    const PageCase first = kCases[0];
    // kCases[0] is the 200-dpi page with the code in the payment part. This row starts this
    // program with --load-file or --read-file on each run, so process start-up is included, as for
    // the peers.
    const QString path = ctx.path(fileName(first));
    const QString row = rowName(first) + QStringLiteral(", each run a new process");
    const QString self = ctx.options.self;
    timings::add(table, row, column::floor, [self, path] {
        return peers::run(self, {QStringLiteral("--load-file"), path});
    });
    if (ctx.reader) {
        timings::add(table, row, column::dorvex, [self, path] {
            QByteArray out;
            // A run counts as a success only when the printed output equals the bill's payload
            // byte for byte.
            return peers::run(self, {QStringLiteral("--read-file"), path}, &out) && out == pages::billPayload();
        });
    } else {
        table.notMeasured(row, column::dorvex, QStringLiteral("Dorvex: the document reader is not built yet."));
    }
}

void checkGoals(BenchContext& ctx)
{
    ResultTable& table = *ctx.table;
    // The row name is rebuilt from the same case, so it must match what add used; otherwise result
    // finds no runs and the goal reads not measured.
    const QString withCode = rowName({300, pages::CodePlace::PaymentPart});
    const Timing read = timings::result(withCode, column::dorvex);
    const Timing load = timings::result(withCode, column::floor);
    const QString askedFactor = QStringLiteral("Dorvex <= %1x Floor").arg(kGoalLoadFactor);
    // With no runs on either side, or a zero median load time that would divide by zero, the goal
    // cell says not measured.
    if (read.runs == 0 || load.runs == 0 || load.median <= 0) {
        table.set(withCode, column::goal, askedFactor + QStringLiteral(": not measured"));
    } else {
        // For example, a 30 ms read over a 20 ms load gives 1.50x, within the 2.0 bound.
        const double factor = read.median / load.median;
        table.set(withCode, column::goal,
                  goalText(askedFactor, QStringLiteral("%1x").arg(factor, 0, 'f', 2), factor <= kGoalLoadFactor));
    }

    const QString noCode = rowName({300, pages::CodePlace::None});
    const Timing none = timings::result(noCode, column::dorvex);
    const QString askedTime = QStringLiteral("Dorvex <= %1 ms").arg(kGoalNoCodeMs);
    // The no-code page has a fixed bound in milliseconds: a median of 150 ms shows as "150 ms" and
    // meets the 200 ms goal.
    if (none.runs == 0)
        table.set(noCode, column::goal, askedTime + QStringLiteral(": not measured"));
    else
        table.set(noCode, column::goal,
                  goalText(askedTime, QStringLiteral("%1 ms").arg(none.median, 0, 'f', 0), none.median <= kGoalNoCodeMs));
}

} // namespace pagebench
