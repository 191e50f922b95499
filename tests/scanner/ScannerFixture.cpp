/*
 * Gives each scanner test an empty simulated bus and a library put back to its state at load.
 * SetUp points the library's clock at the bus, resets library and bus, and arms a failure for any
 * blocked read unless the test has set d_blockedReadsExpected. TearDown resets again and fails the
 * test if a USB handle or a libusb context reference is still held. The plug helpers put a new
 * model on the bus and return it so the test can steer it. The connect helpers expect handle 0 for
 * model 40 and 1 for model 100.
 */
#include "ScannerFixture.h"

#include "scanner/src/ConnectionTable.h"
#include "scanner/src/DebugFolder.h"
#include "scanner/src/UnitTable.h"
#include "scanner/src/UsbUnit.h"
#include "scanner/src/Va100Driver.h"
#include "scanner/src/Zo40Driver.h"
#include "scanner/src/Zo40Transport.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>

void resetScannerLibrary()
{
    Zo40ResetDriver();
    Va100ResetDriver();
    for (unsigned slot = 0; slot < kUnitSlots; ++slot)
        DestroyLSInfo(slot);
    memset(phInfo, 0, sizeof phInfo);
    nr_open = 0;
    usbunit::forgetPipes();
    // Restoring the busy-wait limit here keeps a limit lowered by one test from carrying into the
    // next.
    setZo40BusyWaitLimit(60000);
}

std::string scannerDebugRoot()
{
    return ravavive::debugRoot();
}

void ScannerTest::SetUp()
{
    // The library bounds its drains on the bus's clock, which counts what the transfers would have held.
    usbunit::setClock([] { return usbsim::Bus::instance().now(); });
    // Files that tests save lie beside the process's own folder root.
    QDir().mkpath(QFileInfo(QString::fromStdString(scannerDebugRoot())).path());
    resetScannerLibrary();
    bus().reset();
    bus().onBlockedRead([this](const usbsim::Transfer& t) {
        if (!d_blockedReadsExpected)
            ADD_FAILURE() << "a read on endpoint " << std::hex << int(t.endpoint)
                          << " would have waited for ever on a real unit";
    });
}

void ScannerTest::TearDown()
{
    resetScannerLibrary();
    // The library is reset before these checks, so they count only what its own closing left open.
    EXPECT_EQ(bus().openHandles(), 0) << "a USB handle was left open";
    EXPECT_EQ(bus().contextReferences(), 0) << "libusb_init without libusb_exit";
    bus().reset();
}

std::shared_ptr<usbsim::Zo40Model> ScannerTest::plugZo40()
{
    auto unit = std::make_shared<usbsim::Zo40Model>();
    bus().plug(unit);
    return unit;
}

std::shared_ptr<usbsim::Va100Model> ScannerTest::plugVa100(int subModel)
{
    auto unit = std::make_shared<usbsim::Va100Model>(subModel);
    bus().plug(unit);
    return unit;
}

int16_t ScannerTest::connectVa100()
{
    // Seeded with 77 so the check below shows that DVConnect really wrote the handle.
    int16_t handle = 77;
    EXPECT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_VA100, &handle), 0);
    EXPECT_EQ(handle, 1);
    return handle;
}

int16_t ScannerTest::connectZo40()
{
    int16_t handle = 77;
    EXPECT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_ZO40, &handle), 0);
    EXPECT_EQ(handle, 0);
    return handle;
}
