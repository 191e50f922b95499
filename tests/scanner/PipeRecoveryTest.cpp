// A transfer that fails or runs out of time on either model: the unit still holds the rest of its answer,
// and the library must leave the pipe empty before the next command, so that the reader's reset and the
// next slip get their own replies. A slip whose data did not arrive whole never comes out as an image.
#include "ScannerFixture.h"

#include "Zo40Expect.h"
#include "scanner/src/UsbUnit.h"

#include <algorithm>
#include <libusb.h>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;
using K = usbsim::FaultKind;

constexpr uint8_t kStatusEndpoint = 0x81;
constexpr uint8_t kDataEndpoint = 0x83;

// The units the tests drive: the ZO40 (40) and the VA100 sub-models 101 to 104. The 101 and 102 read each
// side in two parts when border removal is asked, which the tests ask of them; the others read as scanned.
bool twoPartRead(int model)
{
    return model == 101 || model == 102;
}

std::string nameOf(int model)
{
    return model == 40 ? "ZO40" : "VA100 " + std::to_string(model) + (twoPartRead(model) ? " (two-part read)" : "");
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

    void connect(int model)
    {
        resetScannerLibrary();
        bus().reset();
        d_model = model;
        if (model == 40) {
            d_zo40 = plugZo40();
            d_handle = connectZo40();
        } else {
            d_va100 = plugVa100(model);
            d_handle = connectVa100();
        }
    }
    // Connects a unit of `model` and reads a first slip, after which the data endpoint is known to be empty.
    void connectPastAFirstSlip(int model)
    {
        connect(model);
        feed(30);
        expectSlip(30);
        DVFreeImage(nullptr, &d_image);
    }
    usbsim::Device* device() const
    {
        return d_model == 40 ? static_cast<usbsim::Device*>(d_zo40.get()) : d_va100.get();
    }
    size_t documentsWaiting() const { return d_model == 40 ? d_zo40->documentsWaiting() : d_va100->documentsWaiting(); }
    // A slip of one grey level, large enough for its data to come in many transfers.
    void feed(uint8_t grey)
    {
        if (d_model == 40) {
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
    int dataTransfers() const { return d_model == 40 ? 16 : 8; }
    int status()
    {
        unsigned char sense = 0, bytes[4] = {};
        return DVPeripheralStatus(d_handle, nullptr, &sense, bytes);
    }
    // Draws the slip in; on the ZO40 its data arrive here.
    int scan()
    {
        return d_model == 40 ? DVDocHandle(d_handle, nullptr, 0, 0, 0, 'X', 21, 0, 1, 'G', 0, &d_nrDoc, 0, 0)
                             : DVDocHandle(d_handle, nullptr, 0, 0, 0, 'F', 5, 0, 1, 'G', 0, &d_nrDoc, 0, 0);
    }
    // The front bitmap; on the VA100 its data arrive here.
    int read()
    {
        DVFreeImage(nullptr, &d_image);
        DV_HIMAGE rear = 0;
        const int rc = d_model == 40 ? DVReadImage(d_handle, nullptr, 0, 'X', 0, 0, &d_image, &rear, nullptr, nullptr)
                                     : DVReadImage(d_handle, nullptr, twoPartRead(d_model) ? 1 : 0, 'F', 0, d_nrDoc,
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

    // Slip A of grey 60 whose data come eight seconds late, long after its read gave up: A fails and is never
    // handed out.
    void loseASlipWhoseDataComeLate()
    {
        feed(60);
        device()->delayAnswers(kDataEndpoint, 8000);
        if (d_model == 40) {
            EXPECT_EQ(scan(), DV_ERR_HARDWARE);
        } else {
            ASSERT_EQ(scan(), 0);
            EXPECT_EQ(read(), DV_ERR_TRANSFER);
        }
        EXPECT_EQ(d_image, 0u);
    }

    // What the reader does after a failed call: a reset; a unit that does not reset is closed and opened
    // afresh, which resets it.
    void recover()
    {
        if (DVReset(d_handle, nullptr, '0') == 0)
            return;
        DVDisconnect(d_handle, nullptr);
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int rc = DVConnect(nullptr, nullptr, d_model == 40 ? DV_MODEL_ZO40 : DV_MODEL_VA100, &d_handle);
            if (rc == 0)
                return;
            if (rc == DV_RESET_FAILED)
                DVDisconnect(d_handle, nullptr);
        }
        ADD_FAILURE() << "the unit does not open again";
    }
    // Lays the slip in and takes it the reader's way until it has left the feeder: true when its image came,
    // false when it was refused with an error. A call that fails before the unit drew the slip in leaves it
    // waiting, and it is taken again after the recovery.
    bool take(uint8_t grey)
    {
        feed(grey);
        for (int attempt = 0; attempt < 10 && documentsWaiting() > 0; ++attempt) {
            if (scan() == 0 && read() == 0)
                return true;
            EXPECT_EQ(d_image, 0u) << "an image with an error";
            recover();
        }
        EXPECT_EQ(documentsWaiting(), 0u) << "the slip is never taken";
        return false;
    }

    int d_model = 40;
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
    for (int u : {40, 103, 101}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << nameOf(u) << ": " << c.name);
            connect(u);
            // A first slip, which finds the data endpoint proven empty afterwards.
            feed(30);
            expectSlip(30);
            feed(60);
            bus().injectFault(c.middle ? dataTransfers() / 2 : 1, c.kind, c.value, kDataEndpoint);
            if (u == 40) {
                EXPECT_EQ(scan(), DV_ERR_HARDWARE) << "the data block did not arrive whole";
            } else {
                ASSERT_EQ(scan(), 0);
            }
            EXPECT_EQ(read(), DV_ERR_TRANSFER);
            EXPECT_EQ(d_image, 0u) << "slip A handed out";
            if (u == 40) {
                EXPECT_EQ(read(), DV_ERR_TRANSFER) << "nor on a second try";
                EXPECT_EQ(d_image, 0u);
            } else {
                // The VA100 keeps the slip in its memory: read again, it comes whole.
                ASSERT_EQ(read(), 0);
                expectImage(60);
            }
            // The reader's reset after its message.
            EXPECT_EQ(DVReset(d_handle, nullptr, '0'), 0);
            EXPECT_FALSE(device()->halted(kDataEndpoint));
            feed(200);
            expectSlip(200);
            feed(130);
            expectSlip(130);
            EXPECT_EQ(bus().blockedReads(), 0);
        }
    }
}

// Slip A's image read fails at its first, second or a middle data transfer, and the drain after it is cut
// short by more failures on the data endpoint (I/O errors or time-outs), or by a burst of mixed failures on
// any endpoint: the rest of A may still wait in the unit when the reader resets it, or drops it and opens it
// afresh, and lays in B. B comes back as B or is refused with an error, and C as C; nothing of A, ever.
TEST_F(PipeRecoveryTest, SlipAfterADrainCutShortIsItselfOrRefused)
{
    struct Fault
    {
        int at; // transfer, counted on the endpoint (0: on all endpoints) from A laid in
        K kind;
        int value;
        uint8_t endpoint;
    };
    const uint8_t warmUp = 90, a = 60, b = 200, c = 130;
    // Every drain ends with a read that waits out its time limit; nothing here needs the real wait.
    struct WaitCap
    {
        unsigned kept = usbsim::Bus::instance().waitCapMs;
        ~WaitCap() { usbsim::Bus::instance().waitCapMs = kept; }
    } restored;
    bus().waitCapMs = 1;
    // One unit per model takes every row in turn, each after a first slip read as itself.
    for (int model : {40, 101, 102, 103, 104}) {
        connect(model);
        // A's transfers with nothing going wrong: where its second data transfer lies among all of them.
        int second = 0;
        {
            ASSERT_TRUE(take(warmUp));
            bus().clearTranscript();
            ASSERT_TRUE(take(a));
            const auto& t = bus().transcript();
            for (int i = 0, seen = 0; i < int(t.size()) && !second; ++i)
                if (t[size_t(i)].endpoint == kDataEndpoint && ++seen == 2)
                    second = i + 1;
            ASSERT_GT(second, 0);
        }

        std::vector<std::pair<std::string, std::vector<Fault>>> rows;
        for (int from : {1, 2, model == 40 ? 8 : 4}) {
            for (int error : {LIBUSB_ERROR_IO, LIBUSB_ERROR_TIMEOUT}) {
                for (int more = model == 40 ? 1 : 2; more <= (model == 40 ? 3 : 7); ++more) {
                    std::vector<Fault> faults;
                    for (int i = 0; i <= more; ++i)
                        faults.push_back({from + i, K::Error, error, kDataEndpoint});
                    rows.emplace_back("data transfer " + std::to_string(from) + " and " + std::to_string(more) +
                                          " more " + (error == LIBUSB_ERROR_IO ? "I/O errors" : "time-outs"),
                                      faults);
                }
            }
        }
        rows.emplace_back("a burst of mixed failures from A's second data transfer",
                          std::vector<Fault>{{second, K::Error, LIBUSB_ERROR_IO, 0},
                                             {second + 2, K::Error, LIBUSB_ERROR_TIMEOUT, 0},
                                             {second + 3, K::Error, LIBUSB_ERROR_IO, 0},
                                             {second + 5, K::Short, 7, 0},
                                             {second + 6, K::Error, LIBUSB_ERROR_IO, 0}});

        for (const auto& row : rows) {
            SCOPED_TRACE(nameOf(model) + ", " + row.first);
            ASSERT_TRUE(take(warmUp)) << "the unit did not recover from the row before";
            expectImage(warmUp);
            DVFreeImage(nullptr, &d_image);
            feed(a);
            for (const Fault& f : row.second)
                bus().injectFault(f.at, f.kind, f.value, f.endpoint);
            if (scan() == 0) {
                EXPECT_NE(read(), 0) << "A read although its data did not come";
            }
            EXPECT_EQ(d_image, 0u);
            recover();
            ASSERT_EQ(documentsWaiting(), 0u) << "A was never drawn in";
            if (take(b))
                expectImage(b);
            if (take(c))
                expectImage(c);
            else
                ADD_FAILURE() << "C refused";
        }
        EXPECT_EQ(bus().blockedReads(), 0);
    }
}

// While the data endpoint cannot be proven empty - every read of the drain fails - no slip is fed: the scan
// is refused with the reply that says nothing was sent, and the slip stays in the feeder. Once a drain goes
// through, what A left is dropped, and B is read as itself.
TEST_F(PipeRecoveryTest, NoSlipIsFedWhileTheDataEndpointIsInDoubt)
{
    for (int model : {40, 103, 101}) {
        SCOPED_TRACE(nameOf(model));
        connectPastAFirstSlip(model);
        feed(60);
        for (int nth = 1; nth <= 40; ++nth)
            bus().injectFault(nth, K::Error, LIBUSB_ERROR_IO, kDataEndpoint);
        if (scan() == 0) {
            EXPECT_NE(read(), 0);
        }
        EXPECT_EQ(d_image, 0u);
        EXPECT_EQ(DVReset(d_handle, nullptr, '0'), 0);
        feed(200);
        EXPECT_EQ(scan(), DV_ERR_PIPE_IN_DOUBT);
        EXPECT_EQ(documentsWaiting(), 1u) << "B drawn in although the data endpoint is in doubt";
        bus().clearFaults();
        expectSlip(200);
        feed(130);
        expectSlip(130);
    }
}

// Slip A's data come long after its read gave up, after every drain would have waited for them. They are not
// written off: before B is drawn in, the library resets the USB device, which clears them, and B comes back
// as itself. While the reset fails, B is refused with nothing sent and stays in the feeder until A's data
// have come and been dropped; then it is read as itself.
TEST_F(PipeRecoveryTest, LateDataAreClearedByAResetOfTheDevice)
{
    for (int model : {40, 101, 103}) {
        for (bool resetFails : {false, true}) {
            SCOPED_TRACE(nameOf(model) + (resetFails ? ", the reset of the device fails" : ""));
            connectPastAFirstSlip(model);
            loseASlipWhoseDataComeLate();
            recover();
            device()->failingUsbResets = resetFails ? 1000 : 0;
            feed(200);
            if (resetFails) {
                EXPECT_EQ(scan(), DV_ERR_PIPE_IN_DOUBT);
                EXPECT_EQ(documentsWaiting(), 1u) << "B drawn in while A's data may still come";
                bus().passTimeUntil(bus().now() + 10000);
            }
            expectSlip(200);
            EXPECT_EQ(bus().usbResets(), resetFails ? 0 : 1);
            feed(130);
            expectSlip(130);
        }
    }
}

// Slip A's data come long after its read gave up, and the reset of the device that would clear them makes
// the device re-enumerate: the reset went through, but the device comes back as a new one a second and a
// half later, and the handle is dead. The slip waiting is not drawn in: the scan sends nothing and says so.
// The dead handle is closed; the unit is found anew once it is back, owes nothing, and B and C are read as
// themselves, also after A's data would have come.
TEST_F(PipeRecoveryTest, ResetThatReEnumeratesLeavesNothingOwed)
{
    for (int model : {40, 101, 103}) {
        SCOPED_TRACE(nameOf(model));
        connectPastAFirstSlip(model);
        device()->reenumerates = true;
        device()->returnMs = 1500;
        loseASlipWhoseDataComeLate();
        recover();
        feed(200);
        EXPECT_EQ(scan(), DV_ERR_PIPE_IN_DOUBT);
        EXPECT_EQ(documentsWaiting(), 1u) << "B drawn in by a unit that was being found anew";
        EXPECT_EQ(bus().usbResets(), 1);
        EXPECT_EQ(bus().openHandles(), 0) << "the dead handle is still open";
        EXPECT_EQ(DVDisconnect(d_handle, nullptr), 0);
        const int16_t model40or100 = model == 40 ? DV_MODEL_ZO40 : DV_MODEL_VA100;
        EXPECT_EQ(DVConnect(nullptr, nullptr, model40or100, &d_handle), DV_ERR_NO_UNIT) << "back before its time";
        bus().passTimeUntil(bus().now() + 10000);
        ASSERT_EQ(DVConnect(nullptr, nullptr, model40or100, &d_handle), 0);
        expectSlip(200);
        feed(130);
        expectSlip(130);
        EXPECT_EQ(bus().usbResets(), 1);
    }
}

// Slip A's data stop part-way, and every reset of the device fails: nothing can clear what the unit still
// owes. No open goes through and nothing is sent to the unit; the resets are tried at growing intervals, at
// most a minute apart, and an open between them holds no time. After three failed resets in a row the reply
// says that the unit is stuck. Plugged in anew, the unit owes nothing: B is read as itself, and C, without
// a reset of the device.
TEST_F(PipeRecoveryTest, ResetsThatKeepFailingAreSpacedOutUntilTheUnitIsPluggedInAnew)
{
    for (int model : {40, 101, 103}) {
        SCOPED_TRACE(nameOf(model));
        connectPastAFirstSlip(model);
        device()->failingUsbResets = usbsim::Device::kEveryReset;
        feed(60);
        if (model == 40) {
            d_zo40->stopAfter = 100000;
            d_zo40->script(usbsim::Zo40Model::Fault::DataStopsPartWay);
            EXPECT_NE(scan(), 0);
        } else {
            ASSERT_EQ(scan(), 0);
            d_va100->answerRead(0, usbsim::Va100Model::Sends::Half);
            EXPECT_NE(read(), 0);
        }
        EXPECT_EQ(d_image, 0u);
        EXPECT_EQ(DVDisconnect(d_handle, nullptr), 0);
        feed(200);

        // The reader's way: an open at every tick, for ten minutes.
        const int16_t model40or100 = model == 40 ? DV_MODEL_ZO40 : DV_MODEL_VA100;
        const size_t commands = model == 40 ? d_zo40->commands().size() : d_va100->commands().size();
        const long from = bus().now();
        long held = 0;
        std::vector<int> replies;
        while (bus().now() < from + 600000) {
            const long before = bus().now();
            replies.push_back(DVConnect(nullptr, nullptr, model40or100, &d_handle));
            held += bus().now() - before;
            bus().passTimeUntil(bus().now() + 500);
        }
        EXPECT_EQ(model == 40 ? d_zo40->commands().size() : d_va100->commands().size(), commands)
            << "a command sent to a unit that still owes the rest of A";
        EXPECT_EQ(documentsWaiting(), 1u);
        const std::vector<long>& resets = bus().usbResetsAsked();
        ASSERT_GE(resets.size(), 8u);
        EXPECT_LE(resets.size(), 20u);
        for (size_t i = 2; i < resets.size(); ++i) {
            EXPECT_GE(resets[i] - resets[i - 1], resets[i - 1] - resets[i - 2] - 600) << "reset " << i;
            EXPECT_LE(resets[i] - resets[i - 1], usbunit::kLongestResetWaitMs + 3000) << "reset " << i;
        }
        EXPECT_GE(resets.back() - resets[resets.size() - 2], usbunit::kLongestResetWaitMs);
        EXPECT_LT(held, 30000) << "opens of a stuck unit held the caller";
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies.front(), DV_ERR_PIPE_IN_DOUBT);
        EXPECT_EQ(replies.back(), DV_ERR_UNIT_STUCK);
        for (int r : replies)
            EXPECT_TRUE(r == DV_ERR_PIPE_IN_DOUBT || r == DV_ERR_UNIT_STUCK) << r;

        bus().unplugFor(device(), 3000);
        const int resetsBefore = bus().usbResets();
        int reply = DV_ERR_NO_UNIT;
        for (int tick = 0; tick < 20 && reply != 0; ++tick) {
            reply = DVConnect(nullptr, nullptr, model40or100, &d_handle);
            bus().passTimeUntil(bus().now() + 500);
        }
        ASSERT_EQ(reply, 0);
        expectSlip(200);
        feed(130);
        expectSlip(130);
        EXPECT_EQ(bus().usbResets(), resetsBefore);
    }
}

// Data that the library did not know to be owed (the end of a block from before the program started, say)
// come on the data endpoint after it was proven empty, and slip A's read takes them for the start of A's
// data. The rest of A's data follow the block: A is refused and never handed out, and B and C after it come
// back as themselves.
TEST_F(PipeRecoveryTest, BlockFollowedByMoreDataIsRefused)
{
    for (int model : {40, 101, 103}) {
        SCOPED_TRACE(nameOf(model));
        connectPastAFirstSlip(model);
        feed(60);
        device()->delayAnswers(kDataEndpoint, 300);
        device()->queue(kDataEndpoint, Bytes(4096, 90), true);
        if (model == 40) {
            EXPECT_EQ(scan(), DV_ERR_HARDWARE);
        } else {
            ASSERT_EQ(scan(), 0);
            EXPECT_EQ(read(), DV_ERR_TRANSFER);
        }
        EXPECT_EQ(d_image, 0u) << "A handed out with an earlier block's bytes";
        recover();
        feed(200);
        expectSlip(200);
        feed(130);
        expectSlip(130);
    }
}

// A unit that ends every data block filling its last packet with a zero-length packet, as USB devices
// commonly do (every block does here: the library asks for whole packets). The packet carries no data: every
// slip is read as itself, and no reset of the device is needed. Behind the packet, more data still show data
// that ran behind: a block the library did not know of, as long as the slip's own, is read in its place, the
// slip's own block follows the packet, and that slip is refused; the next one is itself.
TEST_F(PipeRecoveryTest, ZeroLengthPacketBehindABlockIsNoData)
{
    for (int model : {40, 101, 102, 103, 104}) {
        SCOPED_TRACE(nameOf(model));
        connect(model);
        device()->zeroLengthPackets = true;
        // A first slip; its transfers give the length of a slip's first data block.
        bus().clearTranscript();
        feed(30);
        expectSlip(30);
        long block = 0;
        bool reading = false;
        for (const usbsim::Transfer& t : bus().transcript()) {
            const bool data = t.endpoint == kDataEndpoint && t.timeout != usbunit::kDrainTimeoutMs;
            if (reading && !data)
                break;
            reading = data;
            if (data)
                block += t.transferred;
        }
        ASSERT_GT(block, 0);
        for (uint8_t grey : {60, 200, 130}) {
            feed(grey);
            expectSlip(grey);
        }
        EXPECT_EQ(device()->queued(kDataEndpoint), 0u);
        EXPECT_EQ(bus().usbResets(), 0) << "a zero-length packet taken for data that ran behind";

        // The look behind a block runs out of time on the bus before it reads the packet, which stays in the
        // pipe: the next block read finds it first, and reads past it.
        feed(90);
        const int pieces = int((block + 0xFFFF) / 0x10000);
        bus().injectFault(pieces + 1, K::Error, LIBUSB_ERROR_TIMEOUT, kDataEndpoint);
        expectSlip(90);
        EXPECT_EQ(device()->queued(kDataEndpoint), model == 101 || model == 102 ? 0u : 1u);
        feed(160);
        expectSlip(160);

        DVFreeImage(nullptr, &d_image);
        feed(60);
        device()->queueBlock(kDataEndpoint, Bytes(size_t(block), 90));
        if (model == 40) {
            EXPECT_NE(scan(), 0);
        } else {
            ASSERT_EQ(scan(), 0);
            EXPECT_NE(read(), 0);
        }
        EXPECT_EQ(d_image, 0u) << "a slip handed out with a block that was not its own";
        recover();
        feed(200);
        expectSlip(200);
    }
}

// A unit that keeps sending on an endpoint in doubt, a packet every 150 ms, so that no read of a drain ever
// waits out its time limit: a drain holds the caller for a bounded time only. The drain after a failed
// status request gives up after two seconds; the one before the next slip gives up as well, and then the
// library resets the device, which clears what the unit queued, and the slip is read as itself.
TEST_F(PipeRecoveryTest, UnitThatKeepsSendingHoldsADrainForSecondsOnly)
{
    for (int model : {40, 103}) {
        SCOPED_TRACE(nameOf(model));
        connectPastAFirstSlip(model);
        device()->queueSlowly(kDataEndpoint, Bytes(8u << 20, 90), 512, 150);
        bus().injectFault(1, K::Error, LIBUSB_ERROR_TIMEOUT, kStatusEndpoint);
        long from = bus().now();
        EXPECT_NE(status(), 0);
        EXPECT_LE(bus().now() - from, 3000 + usbunit::kClearingLimitMs + 200) << "the time limit and one drain";
        feed(200);
        from = bus().now();
        expectSlip(200);
        EXPECT_LE(bus().now() - from, usbunit::kClearingLimitMs + usbsim::Bus::kUsbResetMs + 1000);
        EXPECT_EQ(bus().usbResets(), 1);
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
    for (int u : {40, 101}) {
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

// A unit that leaves a status request unanswered gets a quick look: its next requests wait a short time
// limit until it has answered a status request again, then the whole one. A quick look that goes unanswered
// too ends them, so that a slow unit is still heard: the requests after it wait the whole limit. An answer
// the unit owes is never taken for a later request's: one that never came is cleared by a reset of the
// device before the next command; one that came late, after its request gave up, is dropped, and shows a
// unit that answers, if slowly: no quick look then.
TEST_F(PipeRecoveryTest, UnitThatLeftAnAnswerOutGetsAQuickLook)
{
    // The time limit of the last reply read (drains aside).
    const auto lastLimit = [&] {
        const auto& t = bus().transcript();
        const auto read = std::find_if(t.rbegin(), t.rend(), [](const usbsim::Transfer& x) {
            return x.endpoint == kStatusEndpoint && x.timeout != usbunit::kDrainTimeoutMs;
        });
        return read == t.rend() ? 0u : read->timeout;
    };
    const unsigned whole = 3000, quick = usbunit::kQuickLookMs;
    // Each status request: whether its answer is lost, and the limit it waits.
    const struct
    {
        bool lost;
        unsigned limit;
    } requests[] = {
        {false, whole}, {true, whole}, {false, quick}, {false, whole}, // one answer lost
        {true, whole},  {true, quick}, {false, whole}, {false, whole}, // two in a row
        {true, whole},  {false, quick},                                // and once more
    };
    for (int u : {40, 101, 103}) {
        SCOPED_TRACE(nameOf(u));
        connect(u);
        for (size_t i = 0; i < sizeof requests / sizeof requests[0]; ++i) {
            SCOPED_TRACE(i);
            // A lost answer comes ten minutes late.
            if (requests[i].lost)
                device()->delayAnswers(kStatusEndpoint, 600000);
            EXPECT_EQ(status() == 0, !requests[i].lost);
            EXPECT_EQ(lastLimit(), requests[i].limit);
        }
        EXPECT_EQ(bus().usbResets(), 4) << "one before the request after each lost answer";

        // An answer that comes 4 s late, after its request gave up, and before the next request, seconds later
        // with a slip laid in meanwhile: the late answer, which knows of no slip, is dropped, and the request
        // gets its own, with the whole time limit.
        device()->delayAnswers(kStatusEndpoint, 4000);
        EXPECT_NE(status(), 0);
        bus().passTimeUntil(bus().now() + 5000);
        feed(60);
        unsigned char sense = 0, bytes[4] = {};
        EXPECT_EQ(DVPeripheralStatus(d_handle, nullptr, &sense, bytes), 0);
        EXPECT_TRUE(bytes[0] & 0x01) << "a status answer that came late taken for the next one";
        EXPECT_EQ(lastLimit(), whole);
        EXPECT_EQ(device()->queued(kStatusEndpoint), 0u);
        EXPECT_EQ(bus().usbResets(), 4);
        expectSlip(60);
    }
}

// The unit answers late: the rest of a timed-out reply is dropped however large it is, and what is dropped
// is told in the trace, not read as the next reply.
TEST_F(PipeRecoveryTest, WhatIsLeftInThePipeIsDroppedBeforeTheNextCommand)
{
    connect(40);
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
