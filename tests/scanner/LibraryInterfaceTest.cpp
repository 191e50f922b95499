// The exported functions: version text, connection table and reply codes, through the public interface
// against the simulated bus.
#include "ScannerFixture.h"

#include "scanner/src/Bitmap.h"
#include "scanner/src/ConnectionTable.h"
#include "scanner/src/UnitTable.h"

#include <cstring>
#include <vector>

namespace {

// The expected version text, 49 characters long. The first test checks that length, so any change
// to the text must change that check too.
const char kVersion[] = "DOZI ravAvIve.so -- Ver. 2.0.0.0, date 04/03/2019";

using LibraryInterfaceTest = ScannerTest;

// Each case gives the buffer length, counting the terminating zero, and the text and reply it
// should produce. The text is cut to length minus one characters. The reply is 0 only when the
// length is 51 or more: at 50 the 49 characters and their zero do fit, yet the reply is still 15.
TEST_F(LibraryInterfaceTest, VersionTextIsCutToShortBuffers)
{
    ASSERT_EQ(strlen(kVersion), 49u);
    struct Case
    {
        int16_t length;
        std::string text;
        int reply;
    } cases[] = {
        {200, kVersion, 0}, {51, kVersion, 0}, {50, kVersion, 15}, {10, std::string(kVersion, 9), 15}, {1, "", 15},
    };
    for (const Case& c : cases) {
        // The buffer has 8 spare bytes of 'x' past the length, so a write at index length can be
        // seen.
        std::vector<char> buffer(static_cast<size_t>(c.length) + 8, 'x');
        EXPECT_EQ(DVGetVersion(buffer.data(), c.length), c.reply) << c.length;
        EXPECT_EQ(std::string(buffer.data()), c.text) << c.length;
        // The byte at index length must stay 'x', so the call writes at most length bytes, its
        // zero included.
        EXPECT_EQ(buffer[static_cast<size_t>(c.length)], 'x') << "written past the length " << c.length;
    }
    // A length of 0 has no room even for the terminating zero: nothing is written.
    char untouched[4] = {'a', 'b', 'c', 'd'};
    // Passing untouched + 1 leaves bytes on both sides of the pointer, so a write before or after
    // it would show.
    EXPECT_EQ(DVGetVersion(untouched + 1, 0), 15);
    EXPECT_EQ(std::string(untouched, 4), "abcd");
    // Negative lengths are taken as unsigned, so they are large.
    std::vector<char> big(100, 'x');
    // The buffer holds only 100 bytes, so with this large length the call must write just the text
    // and its zero, not the whole length.
    EXPECT_EQ(DVGetVersion(big.data(), -1), 0);
    EXPECT_STREQ(big.data(), kVersion);
}

TEST_F(LibraryInterfaceTest, ConnectRepliesPerModelNumber)
{
    // Only a ZO40 is plugged, so model 40 is the only case that finds a unit.
    plugZo40();
    struct Case
    {
        int model;
        int reply;
        int16_t handle; // what the caller's variable holds afterwards (it starts at 123)
        int entry;      // the table entry that the call marks, or -1
        // The value expected in column 0 of the entry: 1 for an open entry, 2 for one whose open
        // was refused.
        uint16_t state;
    } cases[] = {
        {40, 0, 0, 0, 1},          {100, -3, -1000, 1, 2},   {101, -1002, -1000, 4, 2},
        {500, -1002, -1000, 8, 2}, {801, -1002, 123, -1, 0}, {150, -1002, 123, -1, 0},
        {502, -1002, 123, -1, 0},  {7, -1000, 123, -1, 0},   {0, -1000, 123, -1, 0},
    };
    for (const Case& c : cases) {
        int16_t handle = 123;
        // The handle is reset to 123 before each call, so a call that leaves it alone can be told
        // apart from one that writes -1000.
        EXPECT_EQ(DVConnect(nullptr, nullptr, c.model, &handle), c.reply) << c.model;
        EXPECT_EQ(handle, c.handle) << c.model;
        if (c.entry >= 0) {
            EXPECT_EQ(phInfo[c.entry][0], c.state) << c.model;
            // Column 2 holds the model number only while the entry is open, and 0 otherwise.
            EXPECT_EQ(phInfo[c.entry][2], c.state == 1 ? c.model : 0) << c.model;
        }
    }
    // Of all the cases, only the model-40 connect counts as an open connection.
    EXPECT_EQ(nr_open, 1);
    // A null handle pointer is refused with -9 even though a ZO40 is plugged.
    EXPECT_EQ(DVConnect(nullptr, nullptr, 40, nullptr), -9);
}

TEST_F(LibraryInterfaceTest, MissingUnitLeavesHandleRefused)
{
    // The bus holds only a device that is not a unit, so the open finds nothing.
    bus().plug(std::make_shared<usbsim::OtherDevice>(0x046d, 0xc52b));
    int16_t handle = 0;
    EXPECT_EQ(DVConnect(nullptr, nullptr, 40, &handle), -3);
    EXPECT_EQ(handle, -1000);
    EXPECT_EQ(phInfo[0][0], 2);
    // A refused open must not keep its table slot.
    EXPECT_EQ(GetLSInfoPointer(0), nullptr) << "the slot of a failed open must be free again";
    unsigned char sense = 0, status[4] = {};
    // Every handle, including 0 (the slot the failed open used) and the refusal value -1000, is
    // refused with -1000 because no entry is open.
    for (int16_t h : {int16_t(-1000), int16_t(-1), int16_t(0), int16_t(1), int16_t(511), int16_t(512), int16_t(32767)})
        EXPECT_EQ(DVPeripheralStatus(h, nullptr, &sense, status), -1000) << h;
    EXPECT_EQ(DVDisconnect(-5, nullptr), -1000);
    // Disconnect and reset refuse out-of-range handles with the same -1000.
    EXPECT_EQ(DVReset(600, nullptr, '0'), -1000);
}

TEST_F(LibraryInterfaceTest, SecondConnectIsAlreadyOpenAndDisconnectClosesTheEntry)
{
    auto unit = plugZo40();
    int16_t handle = connectZo40();
    // The unit is already open, so the reply is 5. The handle still names entry 0, and the second
    // open is not counted.
    EXPECT_EQ(DVConnect(nullptr, nullptr, 40, &handle), 5);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(nr_open, 1);

    // The first disconnect closes the entry although the driver keeps the unit for the other connect.
    EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
    EXPECT_EQ(phInfo[0][0], 2);
    EXPECT_EQ(nr_open, 0);
    // The bus still holds one open handle for the unit, although the entry is closed and the count
    // is 0.
    EXPECT_EQ(bus().openHandles(), 1);
    // The entry is closed now, so a second disconnect on the same handle is refused.
    EXPECT_EQ(DVDisconnect(handle, nullptr), -1000);

    // Connecting again reaches the driver, which still holds the unit: "already open", and the entry opens.
    EXPECT_EQ(DVConnect(nullptr, nullptr, 40, &handle), 5);
    EXPECT_EQ(phInfo[0][0], 1);
    EXPECT_EQ(phInfo[0][2], 40);
    // Reopening through reply 5 opens the entry but adds no count, so nr_open stays 0.
    EXPECT_EQ(nr_open, 0);
    EXPECT_EQ(bus().openHandles(), 1);
}

TEST_F(LibraryInterfaceTest, FailedResetAtOpenStillOpensButCountsNoConnection)
{
    auto unit = plugZo40();
    unit->refuseReset = true;
    int16_t handle = -1;
    // Reply 14 still returns handle 0 and marks the entry open (state 1), but nr_open stays 0.
    EXPECT_EQ(DVConnect(nullptr, nullptr, 40, &handle), 14);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(phInfo[0][0], 1);
    EXPECT_EQ(nr_open, 0);

    std::vector<uint8_t> block(bmp::kPixels256 + 16, 0);
    NSetInfoBmap_GR256(block.data(), 4, 4, 200);
    // Saving needs a counted connection, so -30 is returned and the file is never created.
    EXPECT_EQ(DVSaveDIB(nullptr, reinterpret_cast<uintptr_t>(block.data()), "/tmp/never-written.bmp"), -30);
    unsigned char sense = 9, status[4] = {};
    // Status still works through the half-open handle, and the sense byte is overwritten from 9 to
    // 0.
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, status), 0);
    EXPECT_EQ(sense, 0);

    // Closing the half-open unit leaves the count alone, so the next good connect lets images be saved.
    EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
    EXPECT_EQ(nr_open, 0);
    unit->refuseReset = false;
    EXPECT_EQ(DVConnect(nullptr, nullptr, 40, &handle), 0);
    const std::string file = scannerDebugRoot() + "-after-refused-reset.bmp";
    EXPECT_EQ(DVSaveDIB(nullptr, reinterpret_cast<uintptr_t>(block.data()), file.c_str()), 0);
    remove(file.c_str());
}

TEST_F(LibraryInterfaceTest, IdentifyReportsTheSerialNumber)
{
    auto unit = plugZo40();
    int16_t handle = connectZo40();
    // The 13 bytes start as 'x', so a missing terminating zero would show. A 12-character serial
    // number with its zero fills them exactly.
    char serial[13];
    memset(serial, 'x', sizeof serial);
    char product[16] = {}, version[16] = {}, date[16] = {}, inkjet[16] = {};
    unsigned char config[4] = {9, 9, 9, 9}, board[2] = {};
    EXPECT_EQ(DVUnitIdentify(handle, nullptr, config, product, version, date, serial, board, nullptr, inkjet, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(serial, "ZS4000012345");
    EXPECT_STREQ(product, "ZO40");
    EXPECT_STREQ(version, "V1.07");
    EXPECT_STREQ(date, "2018/11/05");
    EXPECT_STREQ(inkjet, "");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(board), 2), "A1");
    // config[0] starts at 9 and must be written to 0.
    EXPECT_EQ(config[0], 0);

    // A text that fills its whole field arrives whole.
    unit->inkJet = "IJ-1234567890";
    // Null is accepted for every output except serial and inkjet, and only those two are filled.
    EXPECT_EQ(DVUnitIdentify(handle, nullptr, nullptr, nullptr, nullptr, nullptr, serial, nullptr, nullptr, inkjet,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(inkjet, "IJ-123456789");
    EXPECT_STREQ(serial, "ZS4000012345");

    // A serial number that starts with a blank counts as none; the application passes only a7.
    unit->serial = " 1234";
    char identity[13] = {};
    EXPECT_EQ(DVUnitIdentify(handle, nullptr, nullptr, nullptr, nullptr, nullptr, identity, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    // identity starts zeroed, so an empty result shows that nothing was copied.
    EXPECT_STREQ(identity, "");
}

TEST_F(LibraryInterfaceTest, FirstZo40OnTheBusIsChosen)
{
    // Two devices that are not units come first on the bus, followed by two ZO40s.
    bus().plug(std::make_shared<usbsim::OtherDevice>(0x1136, 0x3231));
    bus().plug(std::make_shared<usbsim::OtherDevice>(0x0bda, 0x3531));
    auto first = plugZo40();
    auto second = plugZo40();
    second->serial = "SECOND000000";
    int16_t handle = connectZo40();
    char serial[13] = {};
    EXPECT_EQ(DVUnitIdentify(handle, nullptr, nullptr, nullptr, nullptr, nullptr, serial, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(serial, "ZS4000012345");
    // The second ZO40 must receive no commands at all, not only be ignored for identify.
    EXPECT_TRUE(second->commands().empty());
    // After the connect, the bus is left at log level 3.
    EXPECT_EQ(bus().logLevel(), 3);
}

TEST_F(LibraryInterfaceTest, UnusableUnitsAreNotFound)
{
    struct Case
    {
        const char* name;
        bool openable, configReadable;
        std::vector<uint8_t> endpoints;
    } cases[] = {
        {"cannot be opened", false, true, {0x81, 0x02, 0x83}},
        {"configuration unreadable", true, false, {0x81, 0x02, 0x83}},
        {"two endpoints", true, true, {0x81, 0x02}},
    };
    for (const Case& c : cases) {
        // The bus is reset for each case, so no case sees the unit of the one before.
        bus().reset();
        auto unit = std::make_shared<usbsim::Device>(0x1136, 0x3531, c.endpoints);
        unit->openable = c.openable;
        unit->configReadable = c.configReadable;
        bus().plug(unit);
        int16_t handle = 0;
        EXPECT_EQ(DVConnect(nullptr, nullptr, 40, &handle), -3) << c.name;
        EXPECT_EQ(bus().openHandles(), 0) << c.name;
        // A unit that cannot be used must leave no open handle and no context reference behind.
        EXPECT_EQ(bus().contextReferences(), 0) << c.name;
    }
}

TEST_F(LibraryInterfaceTest, FullUnitTableRefusesTheOpenWithoutTouchingUsb)
{
    plugZo40();
    DVInfo* records[kUnitSlots];
    uint16_t slot = 0;
    for (auto& r : records)
        ASSERT_EQ(CreateLSInfo(&r, &slot), 0);
    EXPECT_EQ(CreateLSInfo(&records[0], &slot), -1);
    int16_t handle = 0;
    EXPECT_EQ(DVConnect(nullptr, nullptr, 40, &handle), -4);
    EXPECT_EQ(handle, -1000);
    // The connect is refused with -4 before any transfer is made or any context is taken.
    EXPECT_EQ(bus().transferCount(), 0u);
    EXPECT_EQ(bus().contextReferences(), 0);
    // Freeing slot 3 lets the next connect take it, as productId on entry 3 shows.
    DestroyLSInfo(3);
    EXPECT_EQ(DVConnect(nullptr, nullptr, 40, &handle), 0);
    EXPECT_EQ(DVInfoList[3]->productId, 0x3531);
}

TEST_F(LibraryInterfaceTest, SaveDibGuards)
{
    std::vector<uint8_t> block(bmp::kPixels256 + 64, 0);
    NSetInfoBmap_GR256(block.data(), 5, 5, 200);
    const DV_HIMAGE image = reinterpret_cast<uintptr_t>(block.data());
    const std::string file = scannerDebugRoot() + "-save-guard.bmp";
    // This must run before any connect, because the guards below assume a counted connection.
    EXPECT_EQ(DVSaveDIB(nullptr, image, file.c_str()), -30) << "no connection open";

    plugZo40();
    connectZo40();
    // An image handle of 0 is refused with -34, before the file name is looked at.
    EXPECT_EQ(DVSaveDIB(nullptr, 0, file.c_str()), -34);
    EXPECT_EQ(DVSaveDIB(nullptr, image, "/no/such/folder/x.bmp"), -18);
    EXPECT_EQ(DVSaveDIB(nullptr, image, nullptr), -18);
    std::string longName = "/tmp/" + std::string(251, 'n');
    // The length is 5 characters of "/tmp/" plus 251.
    ASSERT_EQ(longName.size(), 256u);
    EXPECT_EQ(DVSaveDIB(nullptr, image, longName.c_str()), -18) << "a name that does not fit is refused, not cut";
    EXPECT_EQ(DVSaveDIB(nullptr, image, file.c_str()), 0);
    remove(file.c_str());
}

TEST_F(LibraryInterfaceTest, FreeImageTwice)
{
    DV_HIMAGE image = reinterpret_cast<uintptr_t>(calloc(100, 1));
    EXPECT_EQ(DVFreeImage(nullptr, &image), 0);
    // A successful free also sets the caller's handle to 0.
    EXPECT_EQ(image, 0u);
    // Because the handle is now 0, the second free is refused with -16 and nothing is freed twice.
    EXPECT_EQ(DVFreeImage(nullptr, &image), -16);
    EXPECT_EQ(DVFreeImage(nullptr, nullptr), -16);
}

TEST_F(LibraryInterfaceTest, RefusedOptionsLeaveTheDriverFree)
{
    auto unit = plugZo40();
    int16_t h = connectZo40();
    long nr = 0;
    // The refused values are 2 for DVDocHandle, 3 for DVReadImage and '7' for DVReset, each with
    // its own reply.
    EXPECT_EQ(DVDocHandle(h, nullptr, 2, 0, 0, 'X', 5, 0, 1, 'G', 0, &nr, 0, 0), -39);
    EXPECT_EQ(DVReadImage(h, nullptr, 3, 'X', 0, 0, nullptr, nullptr, nullptr, nullptr), -32);
    EXPECT_EQ(DVReset(h, nullptr, '7'), -87);
    // The unit's command count taken now shows that the valid call below still reaches the unit.
    size_t before = unit->commands().size();
    EXPECT_EQ(DVDocHandle(h, nullptr, 0, 0, 0, 'X', 5, 0, 1, 'G', 0, &nr, 0, 0), 1) << "no document, not busy";
    EXPECT_GT(unit->commands().size(), before);
}

} // namespace
