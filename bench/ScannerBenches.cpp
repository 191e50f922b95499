#include "ScannerBenches.h"

#include "Pages.h"

#ifdef DORVEX_BENCH_SCANNER
#include "recognition/ByteImage.h"
#include "tests/scanner/usbsim/SimBus.h"
#include "Timings.h"
#include "tests/scanner/usbsim/Zo40Model.h"
#include "scanner/include/ravavive.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <vector>
#endif

namespace scannerbench {

namespace {

QString slipFile()
{
    return QStringLiteral("slip-300dpi.png");
}

#ifdef DORVEX_BENCH_SCANNER

struct Mode
{
    int16_t scanMode; // the library's scan mode
    int dpi;          // the resolution the reader is told
    const char* name;
};

const Mode kModes[] = {
    {5, 200, "256 grey levels, 200 dpi"},
    {3, 200, "16 grey levels, 200 dpi"},
    {21, 300, "256 grey levels, 300 dpi"},
    {20, 300, "16 grey levels, 300 dpi"},
};

// One simulated ZO40 for the whole run, with a neutral calibration so that the bitmap shows the slip as
// drawn; its data block is the slip scanned at 300 dpi.
struct SimulatedUnit
{
    std::shared_ptr<usbsim::Zo40Model> unit;
    usbsim::ScanLines scan;
    int16_t handle = -1;
    int16_t lastMode = -1;
    std::vector<DV_HIMAGE> kept; // bitmaps that timed cases read from, freed by finish()

    bool open(const QString& slipPath)
    {
        QImage slip(slipPath);
        if (slip.isNull())
            return false;
        slip = slip.convertToFormat(QImage::Format_Grayscale8);
        scan = usbsim::zo40ScanPage(slip.constBits(), slip.width(), slip.height(), slip.bytesPerLine());
        unit = std::make_shared<usbsim::Zo40Model>();
        for (int p = 0; p < usbsim::kZo40Pixels; ++p) {
            unit->setCalibration(p, false, 128, 0);
            unit->setCalibration(p, true, 128, 0);
        }
        usbsim::Bus::instance().plug(unit);
        return DVConnect(nullptr, nullptr, DV_MODEL_ZO40, &handle) == 0;
    }

    // Feeds the slip and scans it in mode, unless the last document already was: afterwards DVReadImage
    // builds the bitmaps of that mode.
    bool scanIn(int16_t mode)
    {
        if (mode == lastMode)
            return true;
        unit->feedScan(scan);
        long nr = 0;
        if (DVDocHandle(handle, nullptr, 0, 0, 0, 'X', mode, 0, 1, 'G', 0, &nr, 0, 0) != 0)
            return false;
        lastMode = mode;
        return true;
    }

    // The bitmaps of the last document, as the reader asks for them: both sides, black borders removed.
    bool build(DV_HIMAGE* front, DV_HIMAGE* rear)
    {
        return DVReadImage(handle, nullptr, 1, 'X', 0, 0, front, rear, nullptr, nullptr) == 0;
    }
};

SimulatedUnit& simulatedUnit()
{
    static SimulatedUnit unit;
    return unit;
}

// What the reader does with a scanner bitmap before the search: a BMP file in the temporary folder, loaded
// as a grey image and deleted.
bool loadThroughFile(DV_HIMAGE image, ByteImage* out)
{
    const QString file = QDir::temp().filePath(QStringLiteral("dorvex-bench-scan.bmp"));
    if (DVSaveDIB(nullptr, image, file.toUtf8().constData()) != 0)
        return false;
    const bool ok = out->loadFromFile(file.toUtf8().constData());
    QFile::remove(file);
    return ok;
}

#endif

} // namespace

bool prepare(const BenchContext& ctx)
{
    const QString path = ctx.path(slipFile());
    return pages::slip(300).save(path, "PNG");
}

void add(BenchContext& ctx)
{
    ResultTable& table = *ctx.table;
#ifdef DORVEX_BENCH_SCANNER
    SimulatedUnit& sim = simulatedUnit();
    if (!sim.open(ctx.path(slipFile()))) {
        table.set(QStringLiteral("ZO40 image building, full slip"), column::dorvex,
                  QStringLiteral("failed: the simulated ZO40 did not connect"));
        return;
    }
    for (const Mode& m : kModes) {
        const int16_t mode = m.scanMode;
        const QString building =
            QStringLiteral("ZO40 image building, slip 210 x 105 mm, scan mode %1 (%2)").arg(mode).arg(m.name);
        timings::add(
            table, building, column::dorvex,
            [&sim] {
                DV_HIMAGE front = 0;
                DV_HIMAGE rear = 0;
                const bool ok = sim.build(&front, &rear);
                DVFreeImage(nullptr, &front);
                DVFreeImage(nullptr, &rear);
                return ok;
            },
            [&sim, mode] { sim.scanIn(mode); });

        // The search that follows on the scanner road, on the front bitmap of this mode.
        if (!ctx.reader)
            continue;
        auto page = std::make_shared<ByteImage>();
        DV_HIMAGE front = 0;
        DV_HIMAGE rear = 0;
        const bool built = sim.scanIn(mode) && sim.build(&front, &rear) && loadThroughFile(front, page.get());
        const QString search = QStringLiteral("ZO40 slip, scan mode %1: QR search in the front bitmap").arg(mode);
        if (!built) {
            table.set(search, column::dorvex, QStringLiteral("failed: no bitmap"));
            DVFreeImage(nullptr, &front);
        } else {
            timings::add(table, search, column::floor, [front] {
                ByteImage image;
                return loadThroughFile(front, &image);
            });
            BenchReader* reader = ctx.reader;
            const int dpi = m.dpi;
            timings::add(table, search, column::dorvex, [reader, page, dpi] {
                reader->readScan(*page, dpi);
                return true;
            });
            if (reader->readScan(*page, dpi) != pages::billPayload())
                table.addSuffix(search, column::dorvex, QStringLiteral(", not found"));
        }
        // The front bitmap stays until finish(): the floor row saves it again and again.
        if (front)
            sim.kept.push_back(front);
        DVFreeImage(nullptr, &rear);
    }
    table.addNote(QStringLiteral(
        "ZO40 rows: the slip is scanned once per mode on the simulated unit (USB time not counted); Dorvex is "
        "DVReadImage building front and rear with black-border removal and straightening. Search rows: Floor "
        "is the reader's BMP round trip (DVSaveDIB, load, delete), Dorvex its QR search in the bitmap."));
#else
    table.notMeasured(QStringLiteral("ZO40 image building, full slip"), column::dorvex,
                      QStringLiteral("ZO40 image building: the scanner library is not built yet."));
#endif
}

void finish()
{
#ifdef DORVEX_BENCH_SCANNER
    SimulatedUnit& sim = simulatedUnit();
    for (DV_HIMAGE& image : sim.kept)
        DVFreeImage(nullptr, &image);
    sim.kept.clear();
    if (sim.handle >= 0)
        DVDisconnect(sim.handle, nullptr);
    sim.handle = -1;
#endif
}

} // namespace scannerbench
