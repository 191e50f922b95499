// A transfer that fails or runs out of time on either model: the unit still holds the rest of its answer,
// and the library must leave the pipe empty before the next command, so that the reader's reset and the
// next slip get their own replies. A slip whose data did not arrive whole never comes out as an image.
#include "ScannerFixture.h"

#include "Zo40Expect.h"

#include <algorithm>
#include <libusb.h>

namespace {

using Bytes = std::vector<uint8_t>;
using K = usbsim::FaultKind;

constexpr uint8_t kStatusEndpoint = 0x81;
constexpr uint8_t kDataEndpoint = 0x83;

enum class Unit
{
    Zo40,
    Va100,         // sub-model 103: each side in one read
    Va100TwoParts, // sub-model 101 with border removal: each side in two reads
};

const char* nameOf(Unit u)
{
    switch (u) {
    case Unit::Zo40:
        return "ZO40";
    case Unit::Va100:
        return "VA100 (103)";
    case Unit::Va100TwoParts:
        return "VA100 (101, two-part read)";
    }
    return "";
}

// Each model's slip road through the exported functions, as the reader takes it.
class PipeRecoveryTest : public ScannerTest
{
protected:
    void TearDown() override
    {
        DVFreeImage(nullptr, &d_image);
        ScannerTest::TearDown();
    }

    void connect(Unit u)
    {
        resetScannerLibrary();
        bus().reset();
        d_unit = u;
        if (u == Unit::Zo40) {
            d_zo40 = plugZo40();
            d_handle = connectZo40();
        } else {
            d_va100 = plugVa100(u == Unit::Va100 ? 103 : 101);
            d_handle = connectVa100();
        }
    }
    // A slip of one grey level, large enough for its data to come in many transfers.
    void feed(uint8_t grey)
    {
        if (d_unit == Unit::Zo40) {
            usbsim::ScanLines scan;
            scan.lines = 400;
            scan.front.assign(static_cast<size_t>(scan.lines) * usbsim::kZo40Pixels, grey);
            scan.rear = scan.front;
            d_zo40->feedScan(scan);
        } else {
            d_va100->feed({Bytes(600u * usbsim::kVa100Column, grey), {}});
        }
    }
    // The data transfers of one slip, counted on the data endpoint.
    int dataTransfers() const { return d_unit == Unit::Zo40 ? 16 : 8; }
    int status()
    {
        unsigned char sense = 0, bytes[4] = {};
        return DVPeripheralStatus(d_handle, nullptr, &sense, bytes);
    }
    // Draws the slip in; on the ZO40 its data arrive here.
    int scan()
    {
        return d_unit == Unit::Zo40 ? DVDocHandle(d_handle, nullptr, 0, 0, 0, 'X', 21, 0, 1, 'G', 0, &d_nrDoc, 0, 0)
                                    : DVDocHandle(d_handle, nullptr, 0, 0, 0, 'F', 5, 0, 1, 'G', 0, &d_nrDoc, 0, 0);
    }
    // The front bitmap; on the VA100 its data arrive here. The two-part read of the 101 comes with border
    // removal; the others are read as scanned.
    int read()
    {
        DVFreeImage(nullptr, &d_image);
        DV_HIMAGE rear = 0;
        const int rc = d_unit == Unit::Zo40
                           ? DVReadImage(d_handle, nullptr, 0, 'X', 0, 0, &d_image, &rear, nullptr, nullptr)
                           : DVReadImage(d_handle, nullptr, d_unit == Unit::Va100TwoParts ? 1 : 0, 'F', 0, d_nrDoc,
                                         &d_image, nullptr, nullptr, nullptr);
        DVFreeImage(nullptr, &rear);
        return rc;
    }
    // The slip is scanned and comes back as the grey it was scanned with.
    void expectSlip(uint8_t grey)
    {
        ASSERT_EQ(scan(), 0);
        ASSERT_EQ(read(), 0);
        expectImage(grey);
    }
    // Every pixel of the image has the grey.
    void expectImage(uint8_t grey)
    {
        ASSERT_NE(d_image, 0u);
        const Block b = readBlock(d_image);
        ASSERT_FALSE(b.grey.px.empty());
        const long other = std::count_if(b.grey.px.begin(), b.grey.px.end(), [&](int v) { return v != grey; });
        EXPECT_EQ(other, 0) << "pixels of another slip in a slip of grey " << int(grey);
    }

    Unit d_unit = Unit::Zo40;
    std::shared_ptr<usbsim::Zo40Model> d_zo40;
    std::shared_ptr<usbsim::Va100Model> d_va100;
    int16_t d_handle = -1;
    long d_nrDoc = 0;
    DV_HIMAGE d_image = 0;
};

// Slip A's data stop at the first or a middle transfer, by a time-out or a halted endpoint: A fails and is
// never handed out, the reader's reset goes through, and slips B and C come back as themselves.
TEST_F(PipeRecoveryTest, SlipAfterAFailedDataTransferIsItself)
{
    struct Case
    {
        const char* name;
        K kind;
        int value;
        bool middle;
    } cases[] = {
        {"first data transfer times out", K::Error, LIBUSB_ERROR_TIMEOUT, false},
        {"middle data transfer times out", K::Error, LIBUSB_ERROR_TIMEOUT, true},
        {"data endpoint halts part-way", K::Stall, 0, true},
    };
    for (Unit u : {Unit::Zo40, Unit::Va100, Unit::Va100TwoParts}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << nameOf(u) << ": " << c.name);
            connect(u);
            feed(60);
            bus().injectFault(c.middle ? dataTransfers() / 2 : 1, c.kind, c.value, kDataEndpoint);
            if (u == Unit::Zo40) {
                EXPECT_EQ(scan(), DV_ERR_HARDWARE) << "the data block did not arrive whole";
            } else {
                ASSERT_EQ(scan(), 0);
            }
            EXPECT_EQ(read(), DV_ERR_TRANSFER);
            EXPECT_EQ(d_image, 0u) << "slip A handed out";
            if (u == Unit::Zo40) {
                EXPECT_EQ(read(), DV_ERR_TRANSFER) << "nor on a second try";
                EXPECT_EQ(d_image, 0u);
            } else {
                // The VA100 keeps the slip in its memory: read again, it comes whole.
                ASSERT_EQ(read(), 0);
                expectImage(60);
            }
            // The reader's reset after its message.
            EXPECT_EQ(DVReset(d_handle, nullptr, '0'), 0);
            EXPECT_FALSE(
                (u == Unit::Zo40 ? static_cast<usbsim::Device*>(d_zo40.get()) : d_va100.get())->halted(kDataEndpoint));
            feed(200);
            expectSlip(200);
            feed(130);
            expectSlip(130);
            EXPECT_EQ(bus().blockedReads(), 0);
        }
    }
}

// A status read that times out or halts: the status fails, and the slip waiting in the feeder is read as
// itself by the very next calls.
TEST_F(PipeRecoveryTest, SlipAfterAFailedStatusReadIsRead)
{
    const struct
    {
        const char* name;
        K kind;
        int value;
    } cases[] = {
        {"status read times out", K::Error, LIBUSB_ERROR_TIMEOUT},
        {"status endpoint halts", K::Stall, 0},
    };
    for (Unit u : {Unit::Zo40, Unit::Va100TwoParts}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << nameOf(u) << ": " << c.name);
            connect(u);
            feed(60);
            bus().injectFault(1, c.kind, c.value, kStatusEndpoint);
            const int failed = status();
            EXPECT_TRUE(failed == DV_ERR_TRANSFER || failed == DV_ERR_HARDWARE) << failed;
            EXPECT_EQ(status(), 0);
            expectSlip(60);
            feed(200);
            expectSlip(200);
        }
    }
}

// The unit answers late: the rest of a timed-out reply is dropped however large it is, and what is dropped
// is told in the trace, not read as the next reply.
TEST_F(PipeRecoveryTest, WhatIsLeftInThePipeIsDroppedBeforeTheNextCommand)
{
    connect(Unit::Zo40);
    feed(60);
    bus().injectFault(2, K::Error, LIBUSB_ERROR_TIMEOUT, kDataEndpoint);
    EXPECT_EQ(scan(), DV_ERR_HARDWARE);
    EXPECT_EQ(d_zo40->queued(kDataEndpoint), 0u) << "the rest of the data block is gone";
    EXPECT_EQ(d_zo40->queued(kStatusEndpoint), 0u);
    EXPECT_GE(d_zo40->haltsCleared(kDataEndpoint), 1);
    // The next exchange's reply is its own: the identity, not a piece of the slip.
    char serial[13] = {};
    EXPECT_EQ(DVUnitIdentify(d_handle, nullptr, nullptr, nullptr, nullptr, nullptr, serial, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(serial, "ZS4000012345");
}

} // namespace
