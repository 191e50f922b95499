// What goes over the wire for one ZO40 document, and what each fault of the unit or the bus makes of the
// public calls.
#include "ScannerFixture.h"

#include "scanner/src/UsbUnit.h"
#include "scanner/src/Zo40Transport.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <libusb.h>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Each test starts with a simulated ZO40 unit plugged in and a 40-line page whose front samples
// are all 180 and rear samples all 90. handle stays -1 until a test connects.
class Zo40ProtocolTest : public ScannerTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        unit = plugZo40();
        page.lines = 40;
        page.front.assign(40u * usbsim::kZo40Pixels, 180);
        page.rear.assign(page.front.size(), 90);
    }
    void TearDown() override
    {
        // Both images are freed before the base teardown, whatever the test left in them.
        DVFreeImage(nullptr, &frontImage);
        DVFreeImage(nullptr, &rearImage);
        ScannerTest::TearDown();
    }

    int docHandle(int16_t mode = 5)
    {
        long nr = 0;
        // The options match the valid row of the option-checking test, and only the mode can vary.
        // The document count written to nr is discarded.
        return DVDocHandle(handle, nullptr, 0, 0, 0, 'X', mode, 0, 1, 'G', 0, &nr, 0, 0);
    }
    int status()
    {
        unsigned char sense = 0, bytes[4] = {};
        // Only the reply is kept; sense and the four status bytes are discarded.
        return DVPeripheralStatus(handle, nullptr, &sense, bytes);
    }
    // The driver takes a command: a reset of the kind that sends nothing is not refused as busy.
    bool driverFree() { return DVReset(handle, nullptr, '`') == DV_OK; }
    int calibrationReads() const
    {
        // Counts the 16-byte commands starting 0x28 0xF9, the calibration read that also appears
        // in the open's transcript.
        return static_cast<int>(std::count_if(unit->commands().begin(), unit->commands().end(), [](const Bytes& c) {
            return c.size() == 16 && c[0] == 0x28 && c[1] == 0xF9;
        }));
    }
    // The first ReadData command sent from transfer `from` on.
    std::vector<usbsim::Transfer>::const_iterator readDataCommand(size_t from)
    {
        const auto& t = bus().transcript();
        // The search starts at from because the calibration read also begins with 0x28 and is 16
        // bytes long, so from must lie after the open.
        return std::find_if(t.begin() + static_cast<long>(from), t.end(), [](const usbsim::Transfer& x) {
            return !x.in && x.data.size() == 16 && x.data[0] == 0x28;
        });
    }
    int readImages()
    {
        // Images from an earlier read are freed first, so a test may read several documents.
        DVFreeImage(nullptr, &frontImage);
        DVFreeImage(nullptr, &rearImage);
        return DVReadImage(handle, nullptr, 1, 'X', 0, 0, &frontImage, &rearImage, nullptr, nullptr);
    }

    std::shared_ptr<usbsim::Zo40Model> unit;
    usbsim::ScanLines page;
    int16_t handle = -1;
    DV_HIMAGE frontImage = 0, rearImage = 0;
};

// One expected transfer. result defaults to 0, a transfer that succeeded.
struct Wire
{
    uint8_t endpoint;
    Bytes sent; // OUT: the bytes; IN: empty
    int asked;  // IN: the length asked
    unsigned timeout;
    int result = 0;
};

// Every transfer has a time limit; only the Inquiry read has its own.
Wire out(Bytes bytes)
{
    // Every OUT transfer goes to endpoint 0x02 and asks for exactly the bytes sent.
    return {0x02, bytes, static_cast<int>(bytes.size()), kZo40TransferTimeoutMs};
}

Wire in(uint8_t endpoint, int length, unsigned timeout = kZo40TransferTimeoutMs)
{
    return {endpoint, {}, length, timeout};
}

// A read that finds the endpoint empty: it waits out its short time limit.
Wire drained(uint8_t endpoint)
{
    // A drain read asks for 0x10000 bytes and ends in LIBUSB_ERROR_TIMEOUT.
    return {endpoint, {}, 0x10000, usbunit::kDrainTimeoutMs, LIBUSB_ERROR_TIMEOUT};
}

void expectWire(const std::vector<usbsim::Transfer>& transcript, size_t from, const std::vector<Wire>& expected)
{
    // A count mismatch ends this helper only, because ASSERT in a void function returns from it;
    // the calling test goes on.
    ASSERT_EQ(transcript.size() - from, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const usbsim::Transfer& t = transcript[from + i];
        const Wire& w = expected[i];
        EXPECT_EQ(t.endpoint, w.endpoint) << "transfer " << i;
        EXPECT_EQ(t.asked, w.asked) << "transfer " << i;
        EXPECT_EQ(t.timeout, w.timeout) << "transfer " << i;
        EXPECT_EQ(t.result, w.result) << "transfer " << i;
        // Reads are checked by endpoint, length asked, time limit and result only; the bytes they
        // brought are not compared.
        if (!t.in) {
            EXPECT_EQ(t.data, w.sent) << "transfer " << i;
        }
    }
}

const Bytes kInquiry = {0x12, 0x12};
const Bytes kTestUnit = {0x03, 0x03};

TEST_F(Zo40ProtocolTest, WireOfOpenAndOneDocument)
{
    unit->busyPolls = 2;
    handle = connectZo40();
    // Open: the replies' endpoint proven empty (nothing is known of the unit yet), identity, a status, the
    // calibration (the unit was switched on), and a reset.
    expectWire(bus().transcript(), 0,
               {drained(0x81), out(kInquiry), in(0x81, 64, 4000), out(kTestUnit), in(0x81, 16),
                out({0x28, 0xF9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x14, 0, 0}), in(0x81, 16), in(0x81, 5184),
                out({0x24, 0x01, 0, 0, 0, 0}), in(0x81, 16)});

    unit->feedScan(page);
    // 40 lines of 1296 bytes make 51840, and 51840 / 254 truncates to 204. Then 204 × 512 + 512 =
    // 104960, which is one packet more than the whole ones.
    const uint32_t length = 40u * 1296u / 254u * 512u + 512u; // 205 packets
    ASSERT_EQ(unit->documentsWaiting(), 1u);
    // from marks the document's first transfer, after the open. The data block below arrives in
    // two reads: the first of kZo40DataTransfer bytes, the second of the rest. The endpoint is
    // then drained again.
    const size_t from = bus().transferCount();
    ASSERT_EQ(docHandle(), 0);
    // Charge test, power-cycle test, the data endpoint proven empty (the first document), the document flags
    // 0x30200, the wait while the unit draws the document in, the data block on the third endpoint with nothing
    // behind it, and the final status.
    expectWire(bus().transcript(), from,
               {out(kTestUnit), in(0x81, 16), out(kTestUnit), in(0x81, 16), drained(0x83),
                out({0x24, 0x00, 0x02, 0x03, 0x00, 0x00}), in(0x81, 16), out(kTestUnit), in(0x81, 16), out(kTestUnit),
                in(0x81, 16), out(kTestUnit), in(0x81, 16),
                out({0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(length),
                     static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16), 0}),
                in(0x81, 16), in(0x83, static_cast<int>(kZo40DataTransfer)),
                in(0x83, static_cast<int>(length - kZo40DataTransfer)), drained(0x83), out(kTestUnit), in(0x81, 16)});
    // Building the images needs nothing more from the unit.
    const size_t built = bus().transferCount();
    ASSERT_EQ(readImages(), 0);
    // readImages works only on what docHandle already read.
    EXPECT_EQ(bus().transferCount(), built);
    EXPECT_EQ(DVReset(handle, nullptr, '0'), 0);
    // The reset's first transfer repeats the 0x24 0x01 command sent at the end of the open.
    EXPECT_EQ(bus().transcript()[built].data, Bytes({0x24, 0x01, 0, 0, 0, 0}));
}

TEST_F(Zo40ProtocolTest, PowerCycleBeforeADocumentResetsAndSendsThePrintString)
{
    handle = connectZo40();
    unit->powerCycle();
    unit->feedScan(page);
    const size_t resetsBefore = static_cast<size_t>(unit->resets());
    ASSERT_EQ(docHandle(), 0);
    // The power cycle costs exactly one extra reset of the unit.
    EXPECT_EQ(static_cast<size_t>(unit->resets()), resetsBefore + 1);
    const auto& commands = unit->commands();
    auto print = std::find(commands.begin(), commands.end(), Bytes({0x24, 0x02, 0x00}));
    ASSERT_NE(print, commands.end());
    // The order is required: the reset, then the 3-byte print string, then the document flags.
    EXPECT_EQ(*(print - 1), Bytes({0x24, 0x01, 0, 0, 0, 0}));
    EXPECT_EQ(*(print + 1), Bytes({0x24, 0x00, 0x02, 0x03, 0x00, 0x00})) << "then the document";
}

// The data block of a document whose unit reports 1000 bytes: 1024 are asked and read.
TEST_F(Zo40ProtocolTest, ReadDataRoundsTypeZeroUpTo512)
{
    handle = connectZo40();
    // The second field is the length the unit reports, here not a multiple of 512.
    unit->feed({usbsim::zo40RawData(page), 1000});
    const size_t from = bus().transferCount();
    ASSERT_EQ(docHandle(), 0);
    const auto& t = bus().transcript();
    auto read = readDataCommand(from);
    ASSERT_LT(read + 2, t.end());
    // Bytes 12 and 13 hold the low 16 bits of the length asked, low byte first. 1000 rounds up to
    // 2 × 512 = 1024.
    EXPECT_EQ(read->data[12] | read->data[13] << 8, 1024);
    // read + 2 skips the command's status reply, following the wire order of the first test.
    EXPECT_EQ((read + 2)->endpoint, 0x83);
    EXPECT_EQ((read + 2)->asked, 1024);
}

TEST_F(Zo40ProtocolTest, CondenserChargeDecidesWhetherToScan)
{
    // With this config byte and an uncharged condenser, the charge level decides: 152 is refused
    // with -99 and 153 scans.
    unit->config[0] = 0x10;
    unit->condenserCharged = false;
    handle = connectZo40();
    struct Case
    {
        uint8_t charge;
        int reply;
    } cases[] = {{152, -99}, {153, 0}};
    for (const Case& c : cases) {
        unit->chargeLevel = c.charge;
        unit->feedScan(page);
        EXPECT_EQ(docHandle(), c.reply) << int(c.charge);
        // A refusal still leaves the driver able to take commands.
        EXPECT_TRUE(driverFree());
    }
    unit->chargeLevel = 0;
    unit->condenserCharged = true;
    // No page is fed here. The call relies on a page left over from the loop, which fed two and
    // scanned one.
    EXPECT_EQ(docHandle(), 0);
}

// Each fault: the reply of the call it hits, and the driver free again for the next call.
TEST_F(Zo40ProtocolTest, FaultsBecomeReplies)
{
    using F = usbsim::Zo40Model::Fault;
    using K = usbsim::FaultKind;
    struct Case
    {
        const char* name;
        std::function<void()> arm;
        int docReply;
        bool gone; // the unit is unplugged afterwards
    } cases[] = {
        {"paper jam", [this] { unit->script(F::PaperJam); }, -7, false},
        {"hardware error", [this] { unit->script(F::HardwareError); }, -4, false},
        {"illegal command", [this] { unit->script(F::IllegalCommand); }, 19, false},
        {"unplug during status", [this] { unit->script(F::UnplugDuringStatus); }, -4, true},
        {"unplug while the document is drawn in", [this] { unit->script(F::UnplugWhileFeeding); }, -4, true},
        {"unplug during data",
         [this] {
             unit->unplugAfter = 3000;
             unit->script(F::UnplugDuringData);
         },
         -4, true},
        {"I/O error on the document command", [this] { bus().injectFault(3, K::Error, LIBUSB_ERROR_IO, 0x02); }, -2,
         false},
        {"zero-length status", [this] { bus().injectFault(3, K::Short, 0, 0x81); }, -2, false},
        {"no device on a status read", [this] { bus().injectFault(1, K::Error, LIBUSB_ERROR_NO_DEVICE, 0x81); }, -4,
         false},
        {"status longer than asked", [this] { bus().injectFault(4, K::Overflow, 0, 0x81); }, -4, false},
        // The first read on the data endpoint drains it; the block's first 100 bytes come, then nothing: a
        // zero-length read before the block's first byte would be the end of an earlier block.
        {"data stop coming",
         [this] {
             bus().injectFault(2, K::Short, 100, 0x83);
             bus().injectFault(3, K::Short, 0, 0x83);
         },
         -4, false},
        {"data stop coming part-way",
         [this] {
             unit->stopAfter = 3000;
             unit->script(F::DataStopsPartWay);
         },
         -4, false},
        {"length above the maximum",
         [this] {
             unit->clearFeeder();
             // The length is one more than 8759296, the largest block asked in the zero-length
             // test, so the document call is refused with -2.
             usbsim::Zo40Model::Document d{usbsim::zo40RawData(page), 8759297};
             unit->feed(d);
         },
         -2, false},
        {"unit busy for ever",
         [this] {
             // The unit never stops reporting busy, and the limit of 100 makes the wait give up.
             unit->busyPolls = 1 << 30;
             setZo40BusyWaitLimit(100);
         },
         -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library, bus, unit and connection are rebuilt for each case, so an unplug or an
        // armed fault cannot reach the next one.
        resetScannerLibrary();
        bus().reset();
        unit = plugZo40();
        handle = connectZo40();
        unit->feedScan(page);
        c.arm();
        EXPECT_EQ(docHandle(), c.docReply);
        EXPECT_TRUE(driverFree());
        // No read may still be blocked once the reply has come.
        EXPECT_EQ(bus().blockedReads(), 0);
        // The next call is not refused as busy.
        int next = status();
        // -11 is the busy refusal seen in the reentrancy test.
        EXPECT_NE(next, -11);
        if (c.gone) {
            // After an unplug the status call fails with -4 or -2, but still not as busy.
            EXPECT_TRUE(next == -4 || next == -2) << next;
        }
        // Disconnect replies 0 even for a unit that is gone.
        EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
    }
}

// A unit that stops sending part-way through the data block: the read waits for its time limit and fails,
// the document ends, and the next one is read.
TEST_F(Zo40ProtocolTest, DataThatStopsComingEndsTheDocumentAtTheTimeLimit)
{
    handle = connectZo40();
    unit->stopAfter = 3000;
    unit->script(usbsim::Zo40Model::Fault::DataStopsPartWay);
    unit->feedScan(page);
    EXPECT_EQ(docHandle(), -4);
    // The last data read of the document; the pipe is emptied after it with reads of a short limit.
    const auto& t = bus().transcript();
    // Searching from the end finds the last data read made with the full transfer time limit;
    // drain reads use the shorter limit.
    auto last = std::find_if(t.rbegin(), t.rend(), [](const usbsim::Transfer& x) {
        return x.endpoint == 0x83 && x.timeout == kZo40TransferTimeoutMs;
    });
    ASSERT_NE(last, t.rend());
    EXPECT_EQ(last->result, LIBUSB_ERROR_TIMEOUT);
    // Every transfer after that read, in the reverse range up to it, is a drain read.
    EXPECT_TRUE(std::all_of(t.rbegin(), last,
                            [](const usbsim::Transfer& x) { return x.in && x.timeout == usbunit::kDrainTimeoutMs; }));

    // The next document scans normally and yields a front image.
    unit->feedScan(page);
    ASSERT_EQ(docHandle(), 0);
    ASSERT_EQ(readImages(), 0);
    EXPECT_NE(frontImage, 0u);
}

TEST_F(Zo40ProtocolTest, OptionsAreCheckedInOrderBeforeTheUnitHearsOfThem)
{
    handle = connectZo40();
    unit->feedScan(page);
    // Each row but one has a single bad option. The row with several bad options replies -39, the
    // stamp's reply, because the stamp is checked first. Modes 1, 6 and 10 are all refused with
    // -44.
    struct Case
    {
        int16_t stamp, validate, codeLine;
        char side;
        int16_t mode, feeder, sorter;
        char wait;
        int16_t beep, docType;
        int reply;
    } cases[] = {
        {2, 0, 0, 'X', 5, 0, 1, 'G', 0, 0, -39},  {0, 3, 0, 'X', 5, 0, 1, 'G', 0, 0, -41},
        {0, 0, 2, 'X', 5, 0, 1, 'G', 0, 0, -42},  {0, 0, 0, 'Q', 5, 0, 1, 'G', 0, 0, -33},
        {0, 0, 0, 'X', 6, 0, 1, 'G', 0, 0, -44},  {0, 0, 0, 'X', 5, 2, 1, 'G', 0, 0, -46},
        {0, 0, 0, 'X', 5, 0, 1, 'G', 0, 4, -100}, {0, 0, 0, 'X', 5, 0, 2, 'G', 0, 0, -47},
        {0, 0, 0, 'X', 5, 0, 1, 'Z', 0, 0, -40},  {0, 0, 0, 'X', 5, 0, 1, 'G', 2, 0, -45},
        {2, 3, 0, 'Q', 6, 0, 1, 'G', 2, 0, -39},  {0, 0, 0, 'X', 1, 0, 1, 'G', 0, 0, -44},
        {0, 0, 0, 'X', 10, 0, 1, 'G', 0, 0, -44},
        // Printing on the document is not built: refused like a bad value.
        {0, 1, 0, 'X', 5, 0, 1, 'G', 0, 0, -41},  {0, 2, 0, 'X', 5, 0, 1, 'G', 0, 0, -41},
    };
    // The count is taken once, so the test shows that all the refusals together, and the read with
    // side 'N' below, send nothing.
    const size_t before = bus().transferCount();
    for (const Case& c : cases) {
        long nr = 0;
        EXPECT_EQ(DVDocHandle(handle, nullptr, c.stamp, c.validate, c.codeLine, c.side, c.mode, c.feeder, c.sorter,
                              c.wait, c.beep, &nr, c.docType, 0),
                  c.reply);
        EXPECT_TRUE(driverFree());
    }
    // An image read with side 'N' is refused with -33, the same reply as side 'Q' in the document
    // call.
    EXPECT_EQ(DVReadImage(handle, nullptr, 0, 'N', 0, 0, &frontImage, nullptr, nullptr, nullptr), -33);
    EXPECT_EQ(bus().transferCount(), before) << "nothing reached the unit";
    // After every refusal, a valid call still scans the page fed at the start.
    EXPECT_EQ(docHandle(), 0);
}

// A unit whose command handling calls the library again, as a second caller would while a command runs.
class ReenteringZo40 : public usbsim::Zo40Model
{
public:
    // Hooks the 6-byte 0x24 0x00 command, the document flags in the first test's wire. The three
    // calls therefore run while the outer DVDocHandle is still sending that command, and the
    // command is then handled as usual.
    void received(uint8_t endpoint, const std::vector<uint8_t>& data) override
    {
        if (data.size() == 6 && data[0] == 0x24 && data[1] == 0x00) {
            long nr = 0;
            nested.push_back(DVDocHandle(0, nullptr, 0, 0, 0, 'X', 5, 0, 1, 'G', 0, &nr, 0, 0));
            nested.push_back(DVReset(0, nullptr, '0'));
            nested.push_back(DVDisconnect(0, nullptr));
        }
        usbsim::Zo40Model::received(endpoint, data);
    }
    std::vector<int> nested;
};

TEST_F(Zo40ProtocolTest, SecondCommandWhileOneRunsIsRefused)
{
    // The bus is reset before the reentering model is plugged, so connectZo40 reaches that model.
    bus().reset();
    auto reentering = std::make_shared<ReenteringZo40>();
    bus().plug(reentering);
    handle = connectZo40();
    reentering->feedScan(page);
    ASSERT_EQ(docHandle(), 0);
    // Each nested call is refused with -11, and the outer document still succeeds.
    EXPECT_EQ(reentering->nested, std::vector<int>({-11, -11, -11}));
    EXPECT_EQ(DVReset(handle, nullptr, '0'), 0) << "free again afterwards";
}

// A jam holds until a reset; the slip before it is not handed out again as the jammed one's image.
TEST_F(Zo40ProtocolTest, JamHoldsUntilReset)
{
    handle = connectZo40();
    unit->feedScan(page);
    ASSERT_EQ(docHandle(), 0);
    // The first slip is read, so the library holds an image that the jam must not hand out again.
    ASSERT_EQ(readImages(), 0);
    unit->script(usbsim::Zo40Model::Fault::PaperJam);
    unit->feedScan(page);
    EXPECT_EQ(docHandle(), -7);
    // After the jam the read fails with DV_ERR_TRANSFER and leaves frontImage at 0.
    EXPECT_EQ(readImages(), DV_ERR_TRANSFER);
    EXPECT_EQ(frontImage, 0u);
    // Status keeps replying -7 until the reset, and 0 after it.
    EXPECT_EQ(status(), -7);
    EXPECT_EQ(DVReset(handle, nullptr, '0'), 0);
    EXPECT_EQ(status(), 0);
}

TEST_F(Zo40ProtocolTest, StatusRepliesOfTheUnit)
{
    handle = connectZo40();
    // sense starts at 0xFF, so the check below shows that the call wrote 0.
    unsigned char sense = 0xFF, bytes[4] = {};
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, bytes), 0);
    EXPECT_EQ(sense, 0);
    // Bit 0 of the first status byte is clear with no page fed and set once a page waits.
    EXPECT_EQ(bytes[0] & 0x01, 0);
    unit->feedScan(page);
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, bytes), 0);
    EXPECT_EQ(bytes[0] & 0x01, 0x01);
    // The call accepts null outputs.
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, nullptr, nullptr), 0);
    unit->clearQueues();
    ASSERT_EQ(docHandle(), 0);
    unit->emptyFeederSense = true;
    // With the unit reporting an empty feeder, the status reply is 1 with sense 6.
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, bytes), 1);
    EXPECT_EQ(sense, 6);
    EXPECT_EQ(docHandle(), 1) << "empty feeder";
    unit->emptyFeederSense = false;
    EXPECT_EQ(docHandle(), 1) << "no document with WaitTimeout G";
}

TEST_F(Zo40ProtocolTest, UnplugMidScanThenReconnect)
{
    handle = connectZo40();
    unit->unplugAfter = 100000;
    unit->script(usbsim::Zo40Model::Fault::UnplugDuringData);
    unit->feedScan(page);
    EXPECT_EQ(docHandle(), -4);
    EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
    // Disconnecting closes every handle the library held on the bus, even after the unplug.
    EXPECT_EQ(bus().openHandles(), 0);

    // A newly plugged unit can be connected and scans both sides.
    unit = plugZo40();
    handle = connectZo40();
    unit->feedScan(page);
    ASSERT_EQ(docHandle(), 0);
    ASSERT_EQ(readImages(), 0);
    EXPECT_NE(frontImage, 0u);
    EXPECT_NE(rearImage, 0u);
}

TEST_F(Zo40ProtocolTest, FailedCalibrationIsReadAgainBeforeTheNextDocument)
{
    unit->script(usbsim::Zo40Model::Fault::CalibrationFails);
    handle = connectZo40(); // the open itself succeeds
    // One calibration read has been made, and it failed.
    EXPECT_EQ(calibrationReads(), 1);

    unit->script(usbsim::Zo40Model::Fault::CalibrationFails);
    unit->feedScan(page);
    EXPECT_EQ(docHandle(), -4) << "no images from a unit without its calibration";
    EXPECT_EQ(unit->documentsWaiting(), 1u) << "the document was not drawn in";
    EXPECT_EQ(calibrationReads(), 2);

    // The third calibration read succeeds, and the waiting document is scanned.
    ASSERT_EQ(docHandle(), 0);
    EXPECT_EQ(calibrationReads(), 3);
    unit->feedScan(page);
    ASSERT_EQ(docHandle(), 0);
    EXPECT_EQ(calibrationReads(), 3) << "read once it arrived";
    ASSERT_EQ(DVReadImage(handle, nullptr, 0, 'X', 0, 0, &frontImage, &rearImage, nullptr, nullptr), 0);
    const auto* pixels = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(frontImage)) + 1064;
    // 180 × 128 / 128 = 180, so the raw front sample passes through unchanged.
    EXPECT_EQ(pixels[0], 180) << "calibrated with gain 128 and dark level 0";
}

TEST_F(Zo40ProtocolTest, RawDataGoesToThePrivateDebugFolderOnly)
{
    const QString folder = QString::fromStdString(scannerDebugRoot()) + "/BinImage";
    // The folder is removed first, so the first document finds none and nothing is written.
    QDir(folder).removeRecursively();
    handle = connectZo40();
    unit->feedScan(page);
    ASSERT_EQ(docHandle(), 0);
    EXPECT_FALSE(QDir(folder).exists());

    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is made reachable by its owner only, which is the one kind that gets used.
    ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0700), 0);
    unit->feed({usbsim::zo40RawData(page, 0x0102, 0), -1});
    ASSERT_EQ(docHandle(), 0);
    // 205 packets of 512 bytes, as in the wire test.
    const qint64 length = 205 * 512;
    EXPECT_EQ(QFileInfo(folder + "/DatiLetti.bin").size(), length);
    // Each side file holds 254 bytes per packet: 205 × 254 = 52070.
    EXPECT_EQ(QFileInfo(folder + "/FrontImage.bin").size(), 205 * 254);
    EXPECT_EQ(testsupport::readFile(folder + "/RearImage.bin"),
              QByteArray(205 * 254, char(90)).left(40 * 1296) + QByteArray(205 * 254 - 40 * 1296, 0));
    // Both signal files come to 410 bytes here: 104960 / 256 and 205 × 2.
    EXPECT_EQ(QFileInfo(folder + "/E13Bsignal.bin").size(), length / 256);
    EXPECT_EQ(QFileInfo(folder + "/E13Bsignal_No_Zeri.bin").size(), 205 * 2);
    EXPECT_FALSE(QFile::exists(folder + "/CMC7data_No_Zeri.bin")) << "no non-zero CMC7 byte";
    struct stat st;
    ASSERT_EQ(stat((folder + "/DatiLetti.bin").toLocal8Bit().constData(), &st), 0);
    // Files are made readable and writable by the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    // With the folder writable by everyone, nothing is written.
    ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0777), 0);
    unit->feedScan(page);
    ASSERT_EQ(docHandle(), 0);
    EXPECT_FALSE(QFile::exists(folder + "/DatiLetti.bin")) << "a folder that others may write to is not used";
    // Removes the whole debug root, so later tests start without it.
    QDir(QString::fromStdString(scannerDebugRoot())).removeRecursively();
}

TEST_F(Zo40ProtocolTest, ZeroLengthMeansTheLargestBlock)
{
    handle = connectZo40();
    unit->feed({usbsim::zo40RawData(page), 0});
    const size_t from = bus().transferCount();
    // The unit reports a block length of 0, and the document is read in mode 21.
    ASSERT_EQ(docHandle(21), 0);
    const auto& t = bus().transcript();
    auto read = readDataCommand(from);
    ASSERT_NE(read, t.end());
    // The four length bytes, low byte first, ask for 8759296.
    EXPECT_EQ(read->data[12] | read->data[13] << 8 | read->data[14] << 16 | read->data[15] << 24, 8759296);
    long data = 0;
    // Every data-endpoint transfer from the command on is counted, so the sum shows that the whole
    // block arrived.
    for (auto it = read; it != t.end(); ++it)
        if (it->endpoint == 0x83)
            data += it->transferred;
    EXPECT_EQ(data, 8759296);
}

} // namespace
