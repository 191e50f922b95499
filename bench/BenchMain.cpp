// dorvex-bench: how fast Dorvex reads a QR-bill and types it, how often it reads it right, side by side
// with the peer decoders. Prints one Markdown table on standard output, progress on standard error.
//
//   dorvex-bench [--work DIR] [--repetitions N] [--min-time S] [--keystrokes N] [--quick]
//                [--benchmark_... options of Google Benchmark]
//   dorvex-bench --read-file FILE    one file through the reader; prints the payload (process rows)
//   dorvex-bench --load-file FILE    loads the image only (the floor of the process rows)
#include "BenchReader.h"
#include "recognition/ByteImage.h"
#include "Context.h"
#include "KeystrokeBench.h"
#include "PageBenches.h"
#include "PdfBenches.h"
#include "Quiet.h"
#include "ReadRate.h"
#include "ScannerBenches.h"
#include "Timings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QSysInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The single-file modes run without a display, like the peers.
int singleFile(int argc, char** argv, bool read, std::FILE* result)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quiet::install();
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (!read) {
        ByteImage image;
        return image.loadFromFile(argv[2]) ? 0 : 1;
    }
    if (!BenchReader::built())
        return 2;
    BenchReader reader;
    const QByteArray payload = reader.read(path);
    std::fwrite(payload.constData(), 1, size_t(payload.size()), result);
    if (std::fflush(result) != 0)
        return 1;
    return payload.isEmpty() ? 1 : 0;
}

void usage()
{
    std::fprintf(stderr, "usage: dorvex-bench [--work DIR] [--repetitions N] [--min-time S] [--keystrokes N] "
                         "[--quick] [--benchmark_...]\n"
                         "       dorvex-bench --read-file FILE | --load-file FILE\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything runs that could print: the table (or the payload) alone goes to standard output.
    std::FILE* result = quiet::keepStandardOutputForResult();
    if (argc == 3 && (!std::strcmp(argv[1], "--read-file") || !std::strcmp(argv[1], "--load-file")))
        return singleFile(argc, argv, !std::strcmp(argv[1], "--read-file"), result);

    BenchOptions options;
    options.workDir = QDir::current().filePath(QStringLiteral("bench-data"));
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--work") && hasValue)
            options.workDir = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--repetitions") && hasValue)
            options.repetitions = qMax(1, atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--min-time") && hasValue)
            options.minTime = qMax(0.01, atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--keystrokes") && hasValue)
            options.keystrokeChars = qMax(10, atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--quick"))
            options.quick = true;
        else if (!std::strncmp(argv[i], "--benchmark_", 12))
            rest.push_back(argv[i]);
        else {
            usage();
            return 2;
        }
    }
    if (options.quick) {
        options.repetitions = qMin(options.repetitions, 3);
        options.minTime = qMin(options.minTime, 0.05);
        options.keystrokeChars = qMin(options.keystrokeChars, 300);
    }
    int gbArgc = int(rest.size());
    benchmark::Initialize(&gbArgc, rest.data());

    // A display is needed for the keystrokes only; without one everything else still runs.
    const bool haveDisplay = qEnvironmentVariableIsSet("DISPLAY");
    if (!haveDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Dorvex Bench"));
    QCoreApplication::setApplicationName(QStringLiteral("dorvex-bench"));
    quiet::install();
    options.self = QCoreApplication::applicationFilePath();
    QDir().mkpath(options.workDir);

    ResultTable table({column::floor, column::dorvex, column::chain, column::quirc, column::zxing, column::zbar,
                       column::zbarimg, column::zxingReader, column::pdftocairo, column::goal});
    Recognizer recognizer(nullptr, QByteArray(), false);
    std::unique_ptr<BenchReader> reader;
    if (BenchReader::built())
        reader = std::make_unique<BenchReader>();

    BenchContext ctx;
    ctx.options = options;
    ctx.table = &table;
    ctx.recognizer = &recognizer;
    ctx.reader = reader.get();
    ctx.zbarimg = peers::zbarimg();
    ctx.zxingReader = peers::zxingReader();
    ctx.pdftocairo = peers::pdftocairo();
    for (const peers::Peer& peer : {ctx.zbarimg, ctx.zxingReader, ctx.pdftocairo})
        if (peer.program.isEmpty())
            table.addNote(peer.name + QStringLiteral(" is not installed: its column stays empty (scripts/bench "
                                                     "installs it)."));

    std::fprintf(stderr, "== preparing inputs in %s\n", qPrintable(options.workDir));
    if (!pagebench::prepare(ctx) || !pdfbench::prepare(ctx) || !scannerbench::prepare(ctx)) {
        std::fprintf(stderr, "cannot write the inputs into %s\n", qPrintable(options.workDir));
        return 1;
    }

    std::fprintf(stderr, "== timing (%d repetitions each)\n", options.repetitions);
    pagebench::add(ctx);
    pdfbench::add(ctx);
    scannerbench::add(ctx);
    const QString machine = timings::runAll(table, options);
    scannerbench::finish();
    pagebench::checkGoals(ctx);
    pdfbench::checkGoals(ctx);

    std::fprintf(stderr, "== read rate\n");
    readrate::run(ctx);

    std::fprintf(stderr, "== keystrokes\n");
    if (haveDisplay)
        keystrokebench::run(ctx);
    else
        table.notMeasured(keystrokebench::rowName(), column::dorvex,
                          QStringLiteral("Keystrokes: no X display (scripts/bench starts one)."));

    std::fprintf(result, "Dorvex bench, %s, %s, %s\n\n",
                 qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
                 qPrintable(QSysInfo::prettyProductName()), qPrintable(machine));
    std::fprintf(result, "%s", table.markdown().toUtf8().constData());
    benchmark::Shutdown();
    if (std::fflush(result) != 0) {
        std::fprintf(stderr, "cannot write the table to standard output\n");
        return 1;
    }
    return 0;
}
