#pragma once
// Common ground of the scanner tests: an empty simulated bus, the library back in its state at load, and a
// failure for any read that would have hung on a real unit.
#include "tests/scanner/usbsim/SimBus.h"
#include "tests/scanner/usbsim/Va100Model.h"
#include "tests/scanner/usbsim/Zo40Model.h"
#include "scanner/include/ravavive.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class ScannerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    usbsim::Bus& bus() { return usbsim::Bus::instance(); }
    std::shared_ptr<usbsim::Zo40Model> plugZo40();
    // Connects model 40 and expects success; the handle.
    int16_t connectZo40();
    std::shared_ptr<usbsim::Va100Model> plugVa100(int subModel = 103);
    // Connects model 100 and expects success; the handle.
    int16_t connectVa100();

    // Set when a test provokes a read that finds nothing on purpose.
    bool d_blockedReadsExpected = false;
};

// Brings the library back to its state at load: units closed, tables and buffers cleared.
void resetScannerLibrary();

// The trace and debug folder root that the test build of the library uses.
std::string scannerDebugRoot();
