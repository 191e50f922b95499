// The VA100 through the exported functions on the simulated unit: what goes over the wire, the bitmaps of
// documents that straddle the end of the unit's circular memory, the document table and the faults.
#include "ScannerFixture.h"

#include "Zo40Expect.h"

#include <algorithm>
#include <cerrno>
#include <libusb.h>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kColumn = usbsim::kVa100Column;

// A page of `width` columns and `height` rows of light paper with a pattern, black around it, in the
// unit's stored form (each column from the bottom row up, the first column fed the page's right edge).
struct Page
{
    int width, height;
    std::vector<uint8_t> pixels; // top-down rows
    int at(int x, int yFromBottom) const
    {
        return pixels[static_cast<size_t>(height - 1 - yFromBottom) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)];
    }
};

// Pages of other seeds differ in every pixel.
Page pageOf(int width, int height, int seed = 0)
{
    Page p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(120 + (x * 7 + y * 3 + (x * y) % 13 + seed) % 130);
    return p;
}

usbsim::Va100Model::Document documentOf(const Page& page)
{
    return {usbsim::va100StorePage(page.pixels.data(), page.width, page.height, page.width), {}};
}

class Va100Test : public ScannerTest
{
protected:
    void TearDown() override
    {
        DVFreeImage(nullptr, &image);
        ScannerTest::TearDown();
    }

    void connect(int subModel = 103)
    {
        unit = plugVa100(subModel);
        handle = connectVa100();
    }
    int scan(int16_t mode = 5) { return DVDocHandle(handle, nullptr, 0, 0, 0, 'F', mode, 0, 1, 'G', 0, &nrDoc, 0, 0); }
    int read(int16_t clearBlack = 1, long nr = -1)
    {
        DVFreeImage(nullptr, &image);
        return DVReadImage(handle, nullptr, clearBlack, 'F', 0, nr < 0 ? nrDoc : nr, &image, nullptr, nullptr, nullptr);
    }
    // The image is the page, every pixel, in 256 (mode 5) or 16 grey levels (mode 3).
    void expectPage(const Page& page, int16_t mode)
    {
        ASSERT_NE(image, 0u);
        const Block b = readBlock(image);
        ASSERT_EQ(b.width, page.width);
        ASSERT_EQ(b.height, page.height);
        Grey expected = b.grey;
        for (int x = 0; x < b.width; ++x)
            for (int y = 0; y < b.height; ++y)
                expected.at(x, y) = mode == 5 ? page.at(x, y) : page.at(x, y) >> 4;
        EXPECT_TRUE(b.grey.px == expected.px);
    }
    // Scans the page and reads it back as itself with border removal, as the reader does.
    void expectSlip(const Page& page)
    {
        unit->feed(documentOf(page));
        ASSERT_EQ(scan(), 0);
        ASSERT_EQ(read(), 0);
        expectPage(page, 5);
    }
    // Image ReadData commands the unit received since its commands were cleared.
    long imageReads() const
    {
        return std::count_if(unit->commands().begin(), unit->commands().end(),
                             [](const Bytes& c) { return c.size() == 16 && c[0] == 0x28; });
    }
    // Scans and reads back a document of `columns` black columns, so that the next one starts there.
    void fill(size_t columns)
    {
        unit->feed({Bytes(columns * kColumn, 0), {}});
        ASSERT_EQ(scan(), 0);
        ASSERT_EQ(read(0), 0);
    }

    std::shared_ptr<usbsim::Va100Model> unit;
    int16_t handle = -1;
    long nrDoc = 0;
    DV_HIMAGE image = 0;
};

TEST_F(Va100Test, WireOfOpenOneDocumentAndItsRead)
{
    connect(103);
    const auto& t = bus().transcript();
    ASSERT_GE(t.size(), 5u);
    // Nothing is known yet of what the unit holds: its replies' endpoint is proven empty before the first
    // command.
    EXPECT_EQ(t[0].endpoint, usbsim::Va100Model::kRead1);
    EXPECT_EQ(t[0].result, LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(t[1].data, Bytes{0x12});
    EXPECT_EQ(t[2].asked, 68);
    EXPECT_EQ(t[3].data, (Bytes{0x24, 1, 0, 0, 0, 0}));
    EXPECT_EQ(unit->resets(), 1);

    bus().clearTranscript();
    unit->feed(documentOf(pageOf(600, 500)));
    ASSERT_EQ(scan(5), 0);
    EXPECT_EQ(nrDoc, 1);
    // Status request, the data endpoint proven empty before the first document, then the document flags word
    // of the application's options: 0x32200.
    const Bytes flags = {0x24, 0x00, 0x22, 0x03, 0x00, 0x00};
    EXPECT_EQ(std::count(unit->commands().begin(), unit->commands().end(), flags), 1);
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(t[2].endpoint, usbsim::Va100Model::kRead2);
    EXPECT_EQ(t[2].result, LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(t[3].data, flags);

    bus().clearTranscript();
    ASSERT_EQ(read(0), 0);
    // ReadData of the whole front: 632 columns of 848 bytes, the count rounded up to 512.
    const uint32_t stored = 632u * kColumn;
    const Bytes& block = unit->commands().back();
    ASSERT_EQ(block.size(), 16u);
    EXPECT_EQ(block[0], 0x28);
    EXPECT_EQ(block[2], 0);
    EXPECT_EQ(block[3], 16);
    EXPECT_EQ(block[10] | block[11] << 8, kColumn);
    EXPECT_EQ(static_cast<uint32_t>(block[12] | block[13] << 8 | block[14] << 16 | block[15] << 24),
              (stored + 511) / 512 * 512);
    EXPECT_EQ(bus().blockedReads(), 0);
}

// Whole reads without border removal give the stored columns exactly, for documents that wrap around the
// end of the memory, in both sizes of memory.
TEST_F(Va100Test, ExactBitmapsAcrossTheMemoryWrap)
{
    for (int subModel : {101, 104}) {
        for (int16_t mode : {5, 3}) {
            SCOPED_TRACE(testing::Message() << "sub-model " << subModel << " mode " << mode);
            resetScannerLibrary();
            bus().reset();
            connect(subModel);
            const Page page = pageOf(1500, 700);
            fill(unit->memorySize() / kColumn - 700);
            unit->feed(documentOf(page));
            ASSERT_EQ(scan(mode), 0);
            ASSERT_LT(unit->writePosition(), 1532u * kColumn) << "the document wraps";
            ASSERT_EQ(read(0), 0);
            const Block b = readBlock(image);
            EXPECT_EQ(b.bits, mode == 5 ? 8 : 4);
            EXPECT_EQ(b.ppm, 7874);
            ASSERT_EQ(b.width, 1532);
            ASSERT_EQ(b.height, kColumn);
            const Bytes stored = documentOf(page).front;
            Grey expected = b.grey;
            for (int x = 0; x < b.width; ++x) {
                for (int y = 0; y < b.height; ++y) {
                    const int raw = stored[static_cast<size_t>(1531 - x) * kColumn + static_cast<size_t>(y)];
                    expected.at(x, y) = mode == 5 ? raw : raw >> 4;
                }
            }
            EXPECT_TRUE(b.grey.px == expected.px);
        }
    }
}

// The application's road (border removal): every sub-model, with the two-part read of 101 and 102, gives
// the page and nothing of the black around it, also across the wrap.
TEST_F(Va100Test, BorderRemovalGivesThePageOnEverySubModel)
{
    const Page page = pageOf(1200, 600);
    for (int subModel : {101, 102, 103, 104}) {
        for (int16_t mode : {5, 3}) {
            SCOPED_TRACE(testing::Message() << "sub-model " << subModel << " mode " << mode);
            resetScannerLibrary();
            bus().reset();
            connect(subModel);
            fill(unit->memorySize() / kColumn - 900);
            unit->feed(documentOf(page));
            ASSERT_EQ(scan(mode), 0);
            bus().clearTranscript();
            ASSERT_EQ(read(1), 0);
            expectPage(page, mode);
            // 101 and 102 read the rest already cut to the paper's height.
            const Bytes& last = unit->commands().back();
            const int cut = last[10] | last[11] << 8;
            EXPECT_EQ(cut, subModel <= 102 ? 600 : kColumn);
        }
    }
}

// A side shorter than the first part of the two-part read is read whole.
TEST_F(Va100Test, ShortDocumentOnTheTwoPartSubModelIsReadWhole)
{
    connect(101);
    const Page page = pageOf(300, 500);
    unit->feed(documentOf(page));
    ASSERT_EQ(scan(5), 0);
    ASSERT_EQ(read(1), 0);
    const Block b = readBlock(image);
    EXPECT_EQ(b.width, 300);
    EXPECT_EQ(b.height, 500);
}

// Numbers run on over opens and resets; a number is readable while it is within the last five.
TEST_F(Va100Test, DocumentNumbers)
{
    connect(103);
    for (int i = 1; i <= 7; ++i) {
        unit->feed(documentOf(pageOf(200, 300)));
        ASSERT_EQ(scan(), 0);
        EXPECT_EQ(nrDoc, i);
    }
    EXPECT_EQ(read(0, 2), -20) << "six numbers back";
    EXPECT_EQ(read(0, 3), 0) << "five back";
    EXPECT_EQ(read(0, 9), -20) << "not given yet";
    EXPECT_EQ(read(0, 7), 0);
    EXPECT_EQ(read(0, 7), 0) << "a side read again";
    EXPECT_EQ(DVReset(handle, nullptr, '0'), 0);
    EXPECT_EQ(read(0, 7), -20) << "the reset emptied the table";
    unit->feed(documentOf(pageOf(200, 300)));
    ASSERT_EQ(scan(), 0);
    EXPECT_EQ(nrDoc, 8);
}

// Documents that are never read keep their memory: the unit is full (11) until one is read.
TEST_F(Va100Test, MemoryFullUntilADocumentIsRead)
{
    connect(104); // 4 MiB
    const Bytes big(2100u * kColumn, 200);
    unit->feed({big, {}});
    ASSERT_EQ(scan(), 0);
    const long first = nrDoc;
    unit->feed({big, {}});
    EXPECT_EQ(scan(), 11);
    EXPECT_EQ(unit->documentsWaiting(), 1u) << "not fed";
    EXPECT_EQ(read(0, first), 0);
    EXPECT_EQ(scan(), 0);
    EXPECT_EQ(nrDoc, first + 1);
}

// A unit switched off and on between the scan and the read has lost the document.
TEST_F(Va100Test, PowerCycleBeforeTheReadLosesTheDocument)
{
    connect(103);
    unit->feed(documentOf(pageOf(200, 300)));
    ASSERT_EQ(scan(), 0);
    unit->powerCycle();
    EXPECT_EQ(read(), -20);
    EXPECT_EQ(unit->resets(), 2) << "reset by the read's power-cycle check";
    unit->feed(documentOf(pageOf(200, 300)));
    ASSERT_EQ(scan(), 0);
    EXPECT_EQ(read(), 0);
}

// The feeder must show both document bits before a document is fed.
TEST_F(Va100Test, NoDocumentIsNotFed)
{
    connect(103);
    EXPECT_EQ(scan(), 1);
    unsigned char sense = 0, status[4] = {};
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, status), 0);
    EXPECT_EQ(status[0] & 0x03, 0);
    unit->feed(documentOf(pageOf(200, 300)));
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, status), 0);
    EXPECT_EQ(status[0] & 0x03, 0x03);
}

// Data words from the unit are positions in its memory: a word beyond it is a failed exchange, and a
// document whose words all read 0 has no image, not the lengths of an earlier one.
TEST_F(Va100Test, DataWordsAreCheckedBeforeUse)
{
    connect(103);
    unit->script(usbsim::Va100Model::Fault::WordBeyondMemory);
    unit->feed(documentOf(pageOf(200, 300)));
    EXPECT_EQ(scan(), -2);
    EXPECT_EQ(read(), -22) << "the number was consumed, its image is empty";
    unit->script(usbsim::Va100Model::Fault::SilentScan);
    unit->feed(documentOf(pageOf(200, 300)));
    EXPECT_EQ(scan(), 0);
    EXPECT_EQ(read(), -22);
    EXPECT_EQ(image, 0u);
}

TEST_F(Va100Test, PaperJamAndReset)
{
    connect(103);
    unit->script(usbsim::Va100Model::Fault::PaperJam);
    unit->feed(documentOf(pageOf(200, 300)));
    EXPECT_EQ(scan(), -7);
    unsigned char sense = 0, status[4] = {};
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, status), -7);
    EXPECT_EQ(DVReset(handle, nullptr, '0'), 0);
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, status), 0);
}

// An image read that the unit answers busy or with status 25, sending nothing, is a failed read (the I/O
// error), not an all-black slip with reply 0. The document stays: the next read of its number gives its
// image, and the next slip is read as usual.
TEST_F(Va100Test, ImageReadAnsweredWithoutDataFailsAndKeepsTheDocument)
{
    using F = usbsim::Va100Model::Fault;
    const Page first = pageOf(700, 500), next = pageOf(400, 600);
    for (int subModel : {103, 101}) {
        for (F fault : {F::ReadBusy, F::ReadStatus25}) {
            SCOPED_TRACE(testing::Message() << "sub-model " << subModel << (fault == F::ReadBusy ? " busy" : " 25"));
            resetScannerLibrary();
            bus().reset();
            connect(subModel);
            unit->feed(documentOf(first));
            ASSERT_EQ(scan(), 0);
            unit->script(fault);
            EXPECT_EQ(read(), DV_ERR_TRANSFER);
            EXPECT_EQ(image, 0u);
            ASSERT_EQ(read(), 0) << "the same document read again";
            expectPage(first, 5);
            unit->feed(documentOf(next));
            ASSERT_EQ(scan(), 0);
            ASSERT_EQ(read(), 0);
            expectPage(next, 5);
            EXPECT_EQ(bus().blockedReads(), 0);
        }
    }
}

// The unit may answer an image read with any status and send the image all the same: data that came whole
// are the image; half of them, none, or all of them too late fail the read, and nothing of them is left for
// the next read. Either way the document is read again as itself, and the next slip is itself. On the 101
// each of the two reads of a side with border removal gets the answer in turn.
TEST_F(Va100Test, ImageReadIsTheDataThatCameWhateverTheStatus)
{
    using S = usbsim::Va100Model::Sends;
    const Page first = pageOf(700, 500, 1), next = pageOf(900, 600, 2);
    const struct
    {
        uint8_t sense;
        S sends;
        int reply; // 0: the image is there
    } cases[] = {
        {2, S::Whole, 0},           {25, S::Whole, 0},           {4, S::Whole, 0},
        {2, S::Half, DV_ERR_TRANSFER},  {25, S::Half, DV_ERR_TRANSFER},  {2, S::Nothing, DV_ERR_TRANSFER},
        {25, S::Nothing, DV_ERR_TRANSFER}, {4, S::Nothing, DV_ERR_HARDWARE}, {0, S::Half, DV_ERR_TRANSFER},
        {2, S::Late, DV_ERR_TRANSFER},  {25, S::Late, DV_ERR_TRANSFER},
    };
    // One unit per sub-model takes every case in turn, each from where the one before left it.
    for (int subModel : {103, 101}) {
        resetScannerLibrary();
        bus().reset();
        connect(subModel);
        for (int nth : {1, 2}) {
            if (nth == 2 && subModel != 101)
                continue;
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << "sub-model " << subModel << " read " << nth << " sense "
                                                << int(c.sense) << " sends " << int(c.sends));
                unit->feed(documentOf(first));
                ASSERT_EQ(scan(), 0);
                unit->answerRead(c.sense, c.sends, nth);
                EXPECT_EQ(read(), c.reply);
                if (c.reply == 0) {
                    expectPage(first, 5);
                } else {
                    EXPECT_EQ(image, 0u);
                    EXPECT_EQ(unit->queued(usbsim::Va100Model::kRead2), 0u) << "data left in the pipe";
                    ASSERT_EQ(read(), 0) << "the same document read again";
                    expectPage(first, 5);
                }
                expectSlip(next);
                expectSlip(first);
                EXPECT_EQ(bus().blockedReads(), 0);
            }
        }
    }
}

// A document the unit reports without data (data words all 0, or no columns stored) has no image: its read
// is refused before any read of nothing is sent, and the next slip is itself.
TEST_F(Va100Test, DocumentWithoutDataIsRefusedBeforeAnyRead)
{
    const Page page = pageOf(600, 500, 3), next = pageOf(500, 400, 4);
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "data words 0" : "no columns");
        resetScannerLibrary();
        bus().reset();
        connect(103);
        expectSlip(page);
        if (silent) {
            unit->script(usbsim::Va100Model::Fault::SilentScan);
            unit->feed(documentOf(page));
        } else {
            unit->feed({Bytes(), {}});
        }
        ASSERT_EQ(scan(), 0);
        unit->clearCommands();
        EXPECT_EQ(read(), -22);
        EXPECT_EQ(image, 0u);
        EXPECT_EQ(imageReads(), 0) << "a read of nothing was sent";
        expectSlip(next);
        expectSlip(page);
        EXPECT_EQ(bus().blockedReads(), 0);
    }
}

// The unit reports a document under status 25: the document answers 7 and its image reads as itself; the
// next slip is itself. The 101's short status reply too.
TEST_F(Va100Test, DocumentScannedUnderStatus25Reads)
{
    const Page page = pageOf(700, 500, 5), next = pageOf(600, 600, 6);
    for (int subModel : {103, 101}) {
        SCOPED_TRACE(subModel);
        resetScannerLibrary();
        bus().reset();
        connect(subModel);
        unit->script(usbsim::Va100Model::Fault::Status25AtScan);
        unit->feed(documentOf(page));
        ASSERT_EQ(scan(), DV_STATUS_25);
        ASSERT_EQ(read(), 0);
        expectPage(page, 5);
        expectSlip(next);
    }
}

// Slip A's scan fails on any one of its transfers - before the unit took A, or after it stored A - and the
// reset after the message fails on the bus, loses its answer, or is refused: the driver no longer knows where
// the unit keeps what. The next slip is read as itself, or refused with an error until the unit resets and
// then read as itself; never with a pixel of A, and no earlier number reads from the unit's memory.
TEST_F(Va100Test, FailedScanAndFailedResetNeverGiveTheNextSlipAnotherImage)
{
    using F = usbsim::Va100Model::Fault;
    const Page before = pageOf(500, 400, 7), a = pageOf(700, 500, 8), b = pageOf(900, 600, 9),
               c = pageOf(600, 700, 10);
    enum class Reset
    {
        WriteFails,
        AnswerLost,
        RefusedOnce,
        RefusedUntilMended
    };
    // One unit per sub-model takes every case in turn, each from where the one before left it.
    for (int subModel : {103, 101}) {
        resetScannerLibrary();
        bus().reset();
        connect(subModel);
        // The transfers of one scan, after a first slip.
        expectSlip(before);
        unit->feed(documentOf(a));
        bus().clearTranscript();
        ASSERT_EQ(scan(), 0);
        const int transfers = static_cast<int>(bus().transferCount());
        ASSERT_GE(transfers, 8);
        ASSERT_EQ(read(), 0);

        // Each transfer with a reset that fails and with one that is refused, the two ways of each in turn.
        for (int nth = 1; nth <= transfers; ++nth) {
            const Reset failed = nth % 2 ? Reset::WriteFails : Reset::AnswerLost;
            const Reset refused = (nth / 2) % 2 ? Reset::RefusedOnce : Reset::RefusedUntilMended;
            for (Reset reset : {failed, refused}) {
                SCOPED_TRACE(testing::Message() << "sub-model " << subModel << ", transfer " << nth << " of the scan"
                                                << ", reset " << int(reset));
                expectSlip(before);
                const long beforeNr = nrDoc;

                unit->feed(documentOf(a));
                bus().injectFault(nth, usbsim::FaultKind::Error, LIBUSB_ERROR_TIMEOUT);
                EXPECT_NE(scan(), 0);
                if (nrDoc != beforeNr) {
                    EXPECT_NE(read(), 0) << "slip A read from the driver's own reckoning";
                    EXPECT_EQ(image, 0u);
                }

                switch (reset) {
                case Reset::WriteFails:
                    bus().injectFault(1, usbsim::FaultKind::Error, LIBUSB_ERROR_IO, usbsim::Va100Model::kWrite);
                    break;
                case Reset::AnswerLost:
                    unit->script(F::ResetAnswerLost);
                    break;
                case Reset::RefusedOnce:
                    unit->script(F::RefuseReset);
                    break;
                case Reset::RefusedUntilMended:
                    unit->refuseReset = true;
                    break;
                }
                EXPECT_NE(DVReset(handle, nullptr, '0'), 0);
                EXPECT_EQ(read(1, beforeNr), DV_ERR_NO_SUCH_DOCUMENT) << "an earlier slip read after a failed reset";

                // A that never went in is the next slip; otherwise B.
                const bool aWaits = unit->documentsWaiting() > 0;
                if (!aWaits)
                    unit->feed(documentOf(b));
                const Page& next = aWaits ? a : b;
                if (reset == Reset::RefusedUntilMended) {
                    const int refused = scan();
                    EXPECT_LT(refused, 0);
                    EXPECT_EQ(unit->documentsWaiting(), 1u) << "fed although the unit did not reset";
                    EXPECT_NE(DVReset(handle, nullptr, '0'), 0);
                    unit->refuseReset = false;
                }
                ASSERT_EQ(scan(), 0);
                ASSERT_EQ(read(), 0);
                expectPage(next, 5);
                expectSlip(c);
                EXPECT_EQ(bus().blockedReads(), 0);
            }
        }
    }
}

// Every option the driver refuses, each with its reply and in the order they are checked, before anything
// reaches the unit; the scan modes that pass are the ones whose images are built.
TEST_F(Va100Test, OptionsAreCheckedInOrderBeforeTheUnitHearsOfThem)
{
    connect(103);
    unit->feed(documentOf(pageOf(300, 300)));
    struct Case
    {
        int16_t stamp, validate, codeLine;
        char side;
        int16_t mode, feeder, sorter;
        char wait;
        int16_t beep;
        bool nrDoc;
        int reply;
    };
    std::vector<Case> cases = {
        {2, 0, 0, 'F', 5, 0, 1, 'G', 0, true, -39}, // Stamp 2 and 3 and Sorter 2 to 4: refused by the front
        {3, 0, 0, 'F', 5, 0, 1, 'G', 0, true, -39},  {5, 0, 0, 'F', 5, 0, 1, 'G', 0, true, -39},
        {0, 3, 0, 'F', 5, 0, 1, 'G', 0, true, -41},  {0, 0, 2, 'F', 5, 0, 1, 'G', 0, true, -42},
        {0, 0, 15, 'B', 5, 0, 1, 'G', 0, true, -33}, {0, 0, 0, 'Q', 5, 0, 1, 'G', 0, true, -33},
        {0, 0, 0, 'F', 5, 2, 1, 'G', 0, true, -46},  {0, 0, 0, 'F', 5, 0, 3, 'G', 0, true, -47},
        {0, 0, 0, 'F', 5, 0, 2, 'G', 0, true, -47},  {0, 0, 0, 'F', 5, 0, 4, 'G', 0, true, -47},
        {0, 0, 0, 'F', 5, 0, 6, 'G', 0, true, -47},  {0, 0, 0, 'F', 5, 0, 1, 'Z', 0, true, -40},
        {0, 0, 0, 'F', 5, 0, 1, 'G', 0, false, -43}, {0, 0, 0, 'F', 5, 0, 1, 'G', 2, true, -45},
        {2, 3, 2, 'Q', 1, 2, 3, 'Z', 2, false, -39}, {0, 3, 2, 'Q', 1, 2, 3, 'Z', 2, false, -47},
        {0, 3, 2, 'Q', 1, 2, 6, 'Z', 2, false, -41},
    };
    // The unit's modes whose images this library does not build: black and white, 120 and 240 dpi, the
    // linear-memory and colour modes; and the ZO40's 300-dpi modes.
    for (int16_t mode : {1, 6, 10, 11, 12, 13, 30, 31, 34, 35, 20, 21, 0})
        cases.push_back({0, 0, 0, 'F', mode, 0, 1, 'G', 0, true, -44});
    const size_t before = bus().transferCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stamp " << c.stamp << " mode " << c.mode << " sorter " << c.sorter);
        long nr = -5;
        EXPECT_EQ(DVDocHandle(handle, nullptr, c.stamp, c.validate, c.codeLine, c.side, c.mode, c.feeder, c.sorter,
                              c.wait, c.beep, c.nrDoc ? &nr : nullptr, 0, 0),
                  c.reply);
        EXPECT_EQ(nr, -5);
    }
    EXPECT_EQ(DVReadImage(handle, nullptr, 3, 'F', 0, 1, &image, nullptr, nullptr, nullptr), -32);
    EXPECT_EQ(DVReadImage(handle, nullptr, 1, 'Q', 0, 1, &image, nullptr, nullptr, nullptr), -33);
    EXPECT_EQ(DVReadImage(handle, nullptr, 1, 'G', 0, 1, &image, nullptr, nullptr, nullptr), -9)
        << "a colour channel on a unit without colour";
    EXPECT_EQ(bus().transferCount(), before) << "nothing reached the unit";
    EXPECT_EQ(unit->documentsWaiting(), 1u);

    for (int16_t mode : {2, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        unit->feed(documentOf(pageOf(300, 300)));
        ASSERT_EQ(scan(mode), 0);
        ASSERT_EQ(read(), 0);
        EXPECT_NE(image, 0u);
    }

    // A colour sub-model: its channels are not built either.
    DVFreeImage(nullptr, &image);
    resetScannerLibrary();
    bus().reset();
    connect(104);
    unit->feed(documentOf(pageOf(300, 300)));
    ASSERT_EQ(scan(), 0);
    for (char channel : {'G', 'C', 'Y', 'H', 'D', 'W', 'I', 'E', 'Z'})
        EXPECT_EQ(DVReadImage(handle, nullptr, 1, channel, 0, nrDoc, &image, nullptr, nullptr, nullptr), -33)
            << channel;
    EXPECT_EQ(image, 0u);
    ASSERT_EQ(read(), 0);
    EXPECT_NE(image, 0u);
}

// A unit pulled out in the middle of an image read: the read fails as a lost unit, the status never
// answers success again, and the disconnect still closes.
TEST_F(Va100Test, UnplugMidReadAndAfter)
{
    connect(103);
    unit->feed(documentOf(pageOf(1000, 700)));
    ASSERT_EQ(scan(), 0);
    bus().unplugAfterBytes(unit.get(), 300000);
    EXPECT_EQ(read(), -2);
    unsigned char sense = 0, status[4] = {};
    EXPECT_EQ(DVPeripheralStatus(handle, nullptr, &sense, status), -2);
    EXPECT_EQ(scan(), -2);
    EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
    EXPECT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_VA100, &handle), -3);
}

// Identity: the serial number only from a sub-model that reports one; the others leave the buffer.
TEST_F(Va100Test, IdentityPerSubModel)
{
    const struct
    {
        int subModel;
        const char* serial;
        const char* product;
        const char* unitText; // the unit's product text, when not the sub-model's usual one
    } cases[] = {{101, "", "VA100USB01", nullptr},
                 {102, "", "VA100RS_01", nullptr},
                 {103, "VS1000004711", "VA100/3_45", nullptr},
                 {104, "", "VA100/4_01", nullptr},
                 {104, "", "VA100/4_", "VA100COLOR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        resetScannerLibrary();
        bus().reset();
        unit = plugVa100(c.subModel);
        if (c.unitText)
            unit->product = c.unitText;
        handle = connectVa100();
        char serial[13] = {}, product[13] = {};
        unsigned char config[5] = {};
        EXPECT_EQ(DVUnitIdentify(handle, nullptr, config, product, nullptr, nullptr, serial, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr),
                  0);
        EXPECT_STREQ(serial, c.serial);
        EXPECT_STREQ(product, c.product);
        EXPECT_EQ(config[0], 'D');
    }
}

// A unit with fewer than three endpoints cannot carry the protocol: it is not opened.
TEST_F(Va100Test, UnitWithTooFewEndpointsIsNotOpened)
{
    bus().plug(std::make_shared<usbsim::Va100Model>(103, std::vector<uint8_t>{0x81, 0x02}));
    int16_t h = 0;
    EXPECT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_VA100, &h), -3);
    EXPECT_EQ(h, -1000);
}

// A failed Inquiry read is a failed transfer, whatever the system's error number says.
TEST_F(Va100Test, FailedInquiryIsAFailedTransfer)
{
    auto u = plugVa100(103);
    bus().injectFault(2, usbsim::FaultKind::Error, LIBUSB_ERROR_IO);
    errno = 0;
    int16_t h = 0;
    EXPECT_EQ(DVConnect(nullptr, nullptr, DV_MODEL_VA100, &h), -2);
    EXPECT_EQ(bus().openHandles(), 0);
}

} // namespace
