// The scanner library's image building and bitmap writing on whatever data a unit sends: the input is
// one document's raw scan data, fed to a simulated ZO40 on the simulated bus and read through the
// library's own functions, as the document reader does.
// Input: a byte choosing scan mode, side and border removal, a byte choosing the reported length, then
// the raw data.
#include "FuzzSupport.h"
#include "tests/scanner/usbsim/SimBus.h"
#include "tests/scanner/usbsim/Zo40Model.h"
#include "scanner/include/ravavive.h"

#include <algorithm>
#include <memory>

namespace {

std::shared_ptr<usbsim::Zo40Model> s_unit;
int16_t s_handle = -1;

void connectUnit()
{
    if (s_handle >= 0)
        DVDisconnect(s_handle, nullptr);
    usbsim::Bus::instance().reset();
    s_unit = std::make_shared<usbsim::Zo40Model>();
    s_unit->busyPolls = 0;
    usbsim::Bus::instance().plug(s_unit);
    s_handle = -1;
    if (DVConnect(nullptr, nullptr, DV_MODEL_ZO40, &s_handle) != 0)
        s_handle = -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    connectUnit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int16_t kModes[] = {3, 5, 20, 21};
    static const char kSides[] = {'X', 'F', 'B'};
    fuzz::Input in(data, size);
    const uint8_t choice = in.byte();
    const uint8_t lengthChoice = in.byte();
    const QByteArray raw = in.rest();

    if (s_handle < 0)
        connectUnit();
    usbsim::Zo40Model::Document document;
    document.data.assign(raw.begin(), raw.end());
    // Mostly the data's own length; sometimes a unit that reports more or less than it sends. A unit
    // that reports no length is read for the longest document, which the tests cover; at fuzzing speed
    // it would only slow every run down, so an empty document reports one packet.
    if (raw.isEmpty())
        document.reportedLength = 512;
    else if (lengthChoice >= 0xF0)
        document.reportedLength = std::max(1L, long(raw.size()) + (lengthChoice - 0xF7) * 512L);
    s_unit->feed(document);

    long nr = 0;
    const int16_t mode = kModes[choice & 3];
    const char side = kSides[(choice >> 2) % 3];
    const int16_t clearBlack = (choice >> 4) & 1;
    const int rc = DVDocHandle(s_handle, nullptr, 0, 0, 0, side, mode, 0, 1, 'G', 0, &nr, 0, 0);
    DV_HIMAGE front = 0, rear = 0;
    if (rc == 0) {
        DVReadImage(s_handle, nullptr, clearBlack, side, 0, 0, &front, &rear, nullptr, nullptr);
        const QByteArray path = fuzz::scratchPath("scan.bmp");
        if (front)
            DVSaveDIB(nullptr, front, path.constData());
        if (rear)
            DVSaveDIB(nullptr, rear, path.constData());
    }
    if (front)
        DVFreeImage(nullptr, &front);
    if (rear)
        DVFreeImage(nullptr, &rear);
    s_unit->clearFeeder();
    // A unit left jammed, failed or gone is replaced, so every input starts from a working unit.
    if (rc < 0)
        connectUnit();
    return 0;
}
