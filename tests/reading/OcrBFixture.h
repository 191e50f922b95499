#pragma once
// A reader connected to a simulated ZO40 through the scanner library on the simulated USB bus, with the
// library's image frees and resets counted on the way (the test programs are linked with
// --wrap=DVFreeImage --wrap=DVReset).
#include "ReaderFixture.h"
#include "recognition/ByteImage.h"
#include "tests/scanner/ScannerFixture.h"

#include <QString>
#include <map>

struct LibraryCalls
{
    std::map<DV_HIMAGE, int> freed; // how often each handle was given back
    int resets = 0;
};

class OcrBFixture : public ScannerTest, public ReaderFixture
{
public:
    // What the library was asked to do since the test began.
    static LibraryCalls& calls();

protected:
    void SetUp() override;
    void TearDown() override;

    // One timer tick of the reader's poll.
    void tick();
    // Lays a plain slip into the feeder of the connected unit.
    void feedSlip();
    // Lays a slip into the feeder and has the library scan it into front and rear, as the reader's
    // connection would; returns the front as a grey image, read through the library's bitmap file.
    ByteImage scan(DeviceManager::Image& front, DeviceManager::Image& rear);

    static const QString kInternalError;

    std::shared_ptr<usbsim::Zo40Model> d_unit;
};
