// The scanner library's image building, border removal, straightening and bitmap writing on whatever a
// unit sends: the input is one document, fed to a simulated ZO40 or VA100 on the simulated bus and read
// through the library's own functions, as the document reader does.
//
// Input: a choice byte, an option byte, then the document.
// - Choice bit 7: the VA100 (else the ZO40). Bit 6: a whole slip (else raw data).
//   ZO40: bits 0-1 the scan mode (3, 5, 20, 21), bits 2-3 the side (X, F, B).
//   VA100: bits 0-1 the scan mode (3, 5, 2, 4), bits 2-3 the sub-model (101 to 104).
//   Bit 4: border removal (ClearBlack 1; on the ZO40 it straightens first).
// - Option byte. ZO40 raw data: from 0xF0 on, a unit that reports more or less than it sends. VA100: the
//   side (F, X, B).
// - Raw data: the ZO40's data block, or the VA100's stored columns of 848 bytes.
// - Whole slip: an angle byte (0 to 90 degrees in 256 steps), width and height bytes of a small grey
//   picture, then its pixels row by row (missing ones are paper). The picture is enlarged to a slip of
//   210 x 105 mm, turned by the angle on the unit's black and scanned as the unit scans paper.
#include "FuzzSupport.h"
#include "scanner/include/ravavive.h"
#include "tests/scanner/usbsim/SimBus.h"
#include "tests/scanner/usbsim/Va100Model.h"
#include "tests/scanner/usbsim/Zo40Model.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t kVa100Bit = 0x80;
constexpr uint8_t kSlipBit = 0x40;
constexpr uint8_t kClearBlackBit = 0x10;
constexpr uint8_t kPaper = 200;

// The slip at the unit's resolution: 300 dpi on the ZO40, 200 dpi on the VA100.
constexpr int kZo40SlipWidth = 2480, kZo40SlipHeight = 1240;
constexpr int kVa100SlipWidth = 1654, kVa100SlipHeight = 827;

struct Connection
{
    std::shared_ptr<usbsim::Device> unit;
    int16_t handle = -1;
};

Connection s_zo40;
Connection s_va100;
int s_va100SubModel = 0;

// A fresh unit of the model (and sub-model) on the bus, connected; the old one of that model leaves.
void connect(Connection& c, int model, std::shared_ptr<usbsim::Device> unit)
{
    if (c.handle >= 0)
        DVDisconnect(c.handle, nullptr);
    if (c.unit)
        usbsim::Bus::instance().unplug(c.unit.get());
    c.unit = std::move(unit);
    usbsim::Bus::instance().plug(c.unit);
    c.handle = -1;
    if (DVConnect(nullptr, nullptr, model, &c.handle) != 0)
        c.handle = -1;
}

usbsim::Zo40Model& zo40()
{
    if (s_zo40.handle < 0) {
        auto unit = std::make_shared<usbsim::Zo40Model>();
        unit->busyPolls = 0;
        connect(s_zo40, DV_MODEL_ZO40, unit);
    }
    return static_cast<usbsim::Zo40Model&>(*s_zo40.unit);
}

usbsim::Va100Model& va100(int subModel)
{
    if (s_va100.handle < 0 || s_va100SubModel != subModel) {
        auto unit = std::make_shared<usbsim::Va100Model>(subModel);
        unit->busyPolls = 0;
        connect(s_va100, DV_MODEL_VA100, unit);
        s_va100SubModel = subModel;
    }
    return static_cast<usbsim::Va100Model&>(*s_va100.unit);
}

// A grey page, row by row from the top.
struct Page
{
    int width, height;
    std::vector<uint8_t> pixels;
};

// The small picture of the input enlarged to a slip of width x height, turned by the angle on black.
// Drawn here rather than with a painter, which would bring up the font machinery and its caches.
Page slipOf(fuzz::Input& in, int width, int height)
{
    const double angle = in.byte() * 90.0 / 256 * M_PI / 180;
    const int w = std::max<int>(1, in.byte()), h = std::max<int>(1, in.byte());
    std::vector<uint8_t> picture(static_cast<size_t>(w) * static_cast<size_t>(h), kPaper);
    for (uint8_t& p : picture)
        if (in.left() > 0)
            p = in.byte();
    // Turned, the slip is drawn smaller so that more of its corners stay on the unit's black.
    const double scale = angle == 0 ? 0.94 : 0.6;
    const double slipWidth = width * scale, slipHeight = height * scale;
    const double c = std::cos(angle), s = std::sin(angle);
    Page page{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The canvas point in the slip's own frame, then in the picture.
            const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
            const double u = dx * c + dy * s + slipWidth / 2, v = -dx * s + dy * c + slipHeight / 2;
            if (u < 0 || v < 0 || u >= slipWidth || v >= slipHeight)
                continue;
            const int px = std::min(w - 1, static_cast<int>(u / slipWidth * w));
            const int py = std::min(h - 1, static_cast<int>(v / slipHeight * h));
            page.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                picture[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)];
        }
    }
    return page;
}

void saveAndFree(DV_HIMAGE* image)
{
    if (*image) {
        DVSaveDIB(nullptr, *image, fuzz::scratchPath("scan.bmp").constData());
        DVFreeImage(nullptr, image);
    }
}

void runZo40(uint8_t choice, uint8_t option, fuzz::Input& in)
{
    static const int16_t kModes[] = {3, 5, 20, 21};
    static const char kSides[] = {'X', 'F', 'B'};
    usbsim::Zo40Model& unit = zo40();
    if (s_zo40.handle < 0)
        return;
    usbsim::Zo40Model::Document document;
    if (choice & kSlipBit) {
        const Page slip = slipOf(in, kZo40SlipWidth, kZo40SlipHeight);
        document.data =
            usbsim::zo40RawData(usbsim::zo40ScanPage(slip.pixels.data(), slip.width, slip.height, slip.width));
    } else {
        const QByteArray raw = in.rest();
        document.data.assign(raw.begin(), raw.end());
        // Mostly the data's own length; sometimes a unit that reports more or less than it sends. A unit
        // that reports no length is read for the longest document, which the tests cover; at fuzzing speed
        // it would only slow every run down, so an empty document reports one packet.
        if (raw.isEmpty())
            document.reportedLength = 512;
        else if (option >= 0xF0)
            document.reportedLength = std::max(1L, long(raw.size()) + (option - 0xF7) * 512L);
    }
    unit.feed(document);

    long nr = 0;
    const char side = kSides[(choice >> 2 & 3) % 3];
    const int rc = DVDocHandle(s_zo40.handle, nullptr, 0, 0, 0, side, kModes[choice & 3], 0, 1, 'G', 0, &nr, 0, 0);
    DV_HIMAGE front = 0, rear = 0;
    if (rc == DV_OK)
        DVReadImage(s_zo40.handle, nullptr, (choice & kClearBlackBit) ? 1 : 0, side, 0, 0, &front, &rear, nullptr,
                    nullptr);
    saveAndFree(&front);
    saveAndFree(&rear);
    unit.clearFeeder();
    // A unit left jammed, failed or gone is replaced, so every input starts from a working unit.
    if (rc < 0)
        s_zo40.handle = -1;
}

void runVa100(uint8_t choice, uint8_t option, fuzz::Input& in)
{
    static const int16_t kModes[] = {3, 5, 2, 4};
    static const char kSides[] = {'F', 'X', 'B'};
    usbsim::Va100Model& unit = va100(101 + (choice >> 2 & 3));
    if (s_va100.handle < 0)
        return;
    usbsim::Va100Model::Document document;
    if (choice & kSlipBit) {
        const Page slip = slipOf(in, kVa100SlipWidth, kVa100SlipHeight);
        document.front = usbsim::va100StorePage(slip.pixels.data(), slip.width, slip.height, slip.width);
    } else {
        // The unit stores whole columns.
        const QByteArray raw = in.rest();
        document.front.assign(raw.begin(), raw.end());
        document.front.resize((document.front.size() + usbsim::kVa100Column - 1) / usbsim::kVa100Column *
                              usbsim::kVa100Column);
    }
    if (document.front.empty())
        return;
    unit.feed(document);

    long nr = 0;
    const char side = kSides[option % 3];
    const int rc = DVDocHandle(s_va100.handle, nullptr, 0, 0, 0, side, kModes[choice & 3], 0, 1, 'G', 0, &nr, 0, 0);
    DV_HIMAGE front = 0, rear = 0;
    int read = DV_OK;
    if (rc == DV_OK)
        read = DVReadImage(s_va100.handle, nullptr, (choice & kClearBlackBit) ? 1 : 0, side, 0, nr, &front, &rear,
                           nullptr, nullptr);
    saveAndFree(&front);
    saveAndFree(&rear);
    unit.clearFeeder();
    // Documents left unread would fill the unit's memory: a reset empties it (and a unit that will not
    // reset is replaced), so every input starts from an empty unit.
    if ((rc != DV_OK || read != DV_OK) && DVReset(s_va100.handle, nullptr, '0') != DV_OK)
        s_va100.handle = -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    usbsim::Bus::instance().reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t choice = in.byte();
    const uint8_t option = in.byte();
    if (choice & kVa100Bit)
        runVa100(choice, option, in);
    else
        runZo40(choice, option, in);
    // The bus and the units keep every transfer and command for the tests: here they would grow with every
    // run, and a run that leaves more allocated than it freed is run a second time to look for a leak.
    usbsim::Bus::instance().clearTranscript();
    if (s_zo40.unit)
        static_cast<usbsim::Zo40Model&>(*s_zo40.unit).clearCommands();
    if (s_va100.unit)
        static_cast<usbsim::Va100Model&>(*s_va100.unit).clearCommands();
    return 0;
}
