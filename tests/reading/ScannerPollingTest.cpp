// The scanner poll against the scanner library on the simulated USB bus with a simulated ZO40: timer ticks
// are sent to the reader directly, slips are laid into the simulated feeder.
#include "SimulatedScanner.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <functional>
#include <libusb.h>
#include <map>
#include <vector>

// Texts in failure reports as text.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The test executable is linked with --wrap for these calls: every call the reader makes is counted here
// before it reaches the library.
extern "C" {
int __real_DVConnect(DV_HWND, DV_HINSTANCE, int, int16_t*);
int __real_DVDocHandle(int16_t, DV_HWND, int16_t, int16_t, int16_t, char, int16_t, int16_t, int16_t, char, int16_t,
                       long*, int16_t, int64_t);
int __real_DVReadImage(int16_t, DV_HWND, int16_t, char, int16_t, long, DV_HIMAGE*, DV_HIMAGE*, DV_HIMAGE*, DV_HIMAGE*);
int __real_DVFreeImage(DV_HWND, DV_HIMAGE*);
int __real_DVReset(int16_t, DV_HWND, char);
}

namespace {

struct Calls
{
    std::vector<int> connects;               // model of every DVConnect
    std::vector<std::pair<char, int>> scans; // side and scan mode of every DVDocHandle
    std::vector<DV_HIMAGE> received;         // every non-zero handle DVReadImage gave
    std::map<DV_HIMAGE, int> freed;          // how often each handle was given back
    int resets = 0;
    std::vector<int> resetReplies;
    bool nextResetFails = false; // the next reset's command fails on the bus
    void clear() { *this = Calls(); }
} s_calls;

} // namespace

extern "C" {
int __wrap_DVConnect(DV_HWND hWnd, DV_HINSTANCE instance, int peripheral, int16_t* hConnect)
{
    s_calls.connects.push_back(peripheral);
    return __real_DVConnect(hWnd, instance, peripheral, hConnect);
}
int __wrap_DVDocHandle(int16_t hConnect, DV_HWND hWnd, int16_t stamp, int16_t validate, int16_t codeLine, char side,
                       int16_t scanMode, int16_t feeder, int16_t sorter, char waitTimeout, int16_t beep, long* nrDoc,
                       int16_t scanDocType, int64_t reserved)
{
    s_calls.scans.emplace_back(side, scanMode);
    return __real_DVDocHandle(hConnect, hWnd, stamp, validate, codeLine, side, scanMode, feeder, sorter, waitTimeout,
                              beep, nrDoc, scanDocType, reserved);
}
int __wrap_DVReadImage(int16_t hConnect, DV_HWND hWnd, int16_t clearBlack, char side, int16_t readMode, long nrDoc,
                       DV_HIMAGE* front, DV_HIMAGE* back, DV_HIMAGE* front2, DV_HIMAGE* back2)
{
    const int reply = __real_DVReadImage(hConnect, hWnd, clearBlack, side, readMode, nrDoc, front, back, front2, back2);
    for (DV_HIMAGE* h : {front, back, front2, back2})
        if (h && *h)
            s_calls.received.push_back(*h);
    return reply;
}
int __wrap_DVFreeImage(DV_HWND hWnd, DV_HIMAGE* image)
{
    if (image)
        ++s_calls.freed[*image];
    return __real_DVFreeImage(hWnd, image);
}
int __wrap_DVReset(int16_t hConnect, DV_HWND hWnd, char type)
{
    ++s_calls.resets;
    if (s_calls.nextResetFails) {
        s_calls.nextResetFails = false;
        usbsim::Bus::instance().injectFault(1, usbsim::FaultKind::Error, LIBUSB_ERROR_IO, 0x02);
    }
    const int reply = __real_DVReset(hConnect, hWnd, type);
    s_calls.resetReplies.push_back(reply);
    return reply;
}
}

namespace {

const QByteArray kSerial("ZS4000012345");
const QString kInternalError = QStringLiteral("Ein interner Fehler ist aufgetreten.");

// Where a fault sweep over a slip's tick (its transfers, 1 for the first) strikes: every transfer but the
// image's data reads, which come in runs of alike transfers, of which the first, second, middle and last.
std::vector<int> sweepPositions(const std::vector<usbsim::Transfer>& transfers)
{
    std::vector<int> at;
    const auto isData = [&](size_t i) { return i < transfers.size() && transfers[i].endpoint == 0x83; };
    for (size_t i = 0; i < transfers.size();) {
        if (!isData(i)) {
            at.push_back(int(i) + 1);
            ++i;
            continue;
        }
        size_t end = i;
        while (isData(end))
            ++end;
        for (size_t k : {i, i + 1, (i + end) / 2, end - 1})
            if (k < end && (at.empty() || at.back() < int(k) + 1))
                at.push_back(int(k) + 1);
        i = end;
    }
    return at;
}

class ScannerPolling : public SimulatedReaderTest
{
protected:
    void SetUp() override
    {
        SimulatedReaderTest::SetUp();
        s_calls.clear();
    }

    // A unit of `model` plugged in and connected by one tick; the records start empty.
    SimulatedUnit connectedUnit(int model)
    {
        SimulatedUnit unit = plugUnit(model);
        tick();
        EXPECT_EQ(record->devices.size(), 1);
        record->devices.clear();
        s_calls.clear();
        return unit;
    }

    // The transfers of one slip's tick on a unit of `model` with nothing going wrong: the status request,
    // the scan and the read back.
    std::vector<usbsim::Transfer> transfersOfASlip(int model)
    {
        restart();
        const SimulatedUnit unit = connectedUnit(model);
        unit.feed(billNumber(1));
        const size_t before = bus().transferCount();
        tick();
        EXPECT_EQ(record->recognized.size(), 1);
        return {bus().transcript().begin() + long(before), bus().transcript().end()};
    }

    // The texts of the slips read so far, in order.
    QList<QByteArray> slipsRead() const
    {
        QList<QByteArray> read;
        for (const Recognized& r : record->recognized)
            read.append(r.text.toUtf8());
        return read;
    }

    // Plugs a ZO40 in and lets one tick connect it.
    std::shared_ptr<usbsim::Zo40Model> connectedZo40()
    {
        auto unit = plugZo40();
        unit->powerCycled = false;
        tick();
        EXPECT_EQ(record->devices.size(), 1);
        record->devices.clear();
        s_calls.clear();
        return unit;
    }

    // A tick that held the thread: when it started, and for how long.
    struct HeldTick
    {
        qint64 start, held;
    };
    // One tick, noted in `ticks` when it held the thread.
    void tickNoting(std::vector<HeldTick>& ticks)
    {
        const qint64 start = d_tickStart, before = d_heldMs;
        tick();
        if (d_heldMs > before)
            ticks.push_back({start, d_heldMs - before});
    }
    // What the ticks from the one at `first` on held in the minute it starts.
    static qint64 minuteFrom(const std::vector<HeldTick>& ticks, size_t first)
    {
        qint64 held = 0;
        for (size_t k = first; k < ticks.size() && ticks[k].start < ticks[first].start + 60000; ++k)
            held += ticks[k].held;
        return held;
    }
    // The most that the ticks held in any window of a minute: the worst one starts with a tick that held.
    static qint64 worstMinute(const std::vector<HeldTick>& ticks)
    {
        qint64 worst = 0;
        for (size_t i = 0; i < ticks.size(); ++i)
            worst = std::max(worst, minuteFrom(ticks, i));
        return worst;
    }

    // Every image the library handed out went back exactly once.
    void expectImagesFreedOnce()
    {
        EXPECT_FALSE(s_calls.received.empty());
        for (DV_HIMAGE h : s_calls.received)
            EXPECT_EQ(s_calls.freed[h], 1) << std::hex << h;
        EXPECT_EQ(s_calls.freed.size(), s_calls.received.size()) << "a handle freed that was never received";
    }
};

TEST_F(ScannerPolling, WithoutScannerEachTickLooksForBothModels)
{
    tick();
    tick();
    EXPECT_EQ(s_calls.connects, (std::vector<int>{40, 100, 40, 100}));
    EXPECT_TRUE(record->devices.isEmpty());
    EXPECT_TRUE(record->messages.isEmpty());
    EXPECT_TRUE(record->recognized.isEmpty());
}

TEST_F(ScannerPolling, ConnectsAndReportsTheIdentity)
{
    struct Case
    {
        std::string serial;
        QByteArray identity;
    };
    const Case cases[] = {
        {"ZS4000012345", kSerial},
        {"AB12", QByteArray("AB12\0\0\0\0\0\0\0\0", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        record->devices.clear();
        s_calls.clear();
        auto unit = plugZo40();
        unit->serial = c.serial;
        tick();
        EXPECT_EQ(s_calls.connects, std::vector<int>{40});
        ASSERT_EQ(record->devices.size(), 1);
        EXPECT_TRUE(record->devices[0].available);
        EXPECT_EQ(record->devices[0].identity, c.identity);

        // Connected: the next tick only asks the status.
        tick();
        EXPECT_EQ(s_calls.connects.size(), 1u);
        EXPECT_TRUE(record->messages.isEmpty());
        reader.reset(new DeviceManager(settings.get(), nullptr));
        record.reset(new ReaderRecord(*reader));
        bus().unplug(unit.get());
    }
}

// Every scan-mode setting on the ZO40, at 200 and at 300 dpi: the library's scan mode, and the QR window
// placed for the resolution the unit delivers (a window placed for another resolution misses the code).
TEST_F(ScannerPolling, SlipWithCodeOnTheFront)
{
    const QByteArray payload = qrsamples::billPayload();
    auto unit = connectedZo40();
    const struct
    {
        int setting;
        int libraryMode;
    } cases[] = {
        {Settings::Gray256Dpi200, 5},
        {Settings::Gray16Dpi200, 3},
        {Settings::Gray256Dpi300, 21},
        {Settings::Gray16Dpi300, 20},
        {7, 5}, // a value no setting has
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        settings->setScanMode(Settings::_ScanMode(c.setting));
        record->recognized.clear();
        s_calls.clear();
        unit->feedScan(scanOf(slip(payload)));
        qrsamples::LogCapture log;
        tick();
        EXPECT_EQ(s_calls.scans, (std::vector<std::pair<char, int>>{{'X', c.libraryMode}}));
        EXPECT_TRUE(log.contains(QStringLiteral("Found QR code in cropped image")));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), payload);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        EXPECT_FALSE(record->recognized[0].image.isNull());
        expectImagesFreedOnce();
        EXPECT_EQ(unit->documentsWaiting(), 0u);
    }
    EXPECT_TRUE(record->messages.isEmpty());
}

// The two sides of a ZO40 slip are one document: a bill on either side wins over a parameter code or another
// code on the other, the front's code among equals; the rear is read only when the front holds no bill.
TEST_F(ScannerPolling, SlipWithCodeOnlyOnTheRear)
{
    const QByteArray bill = qrsamples::billPayload();
    const QByteArray other = QByteArray(bill).replace("1949.75", "12.50");
    const QByteArray params = "params:\nmindelay=1000";
    const QByteArray web = qrsamples::kWebAddress;
    const struct
    {
        QByteArray front, rear, read;
    } cases[] = {
        {{}, bill, bill},           {params, bill, bill}, {web, bill, bill},
        {bill, params, bill},       {bill, other, bill},  {web, params, params},
        {params, web, params},      {web, {}, web},
    };
    auto unit = connectedZo40();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "front " << c.front.left(8).toStdString() << ", rear "
                                        << c.rear.left(8).toStdString());
        record->recognized.clear();
        s_calls.clear();
        // The rear is seen from behind: the page mirrored, as the front of a mirrored sheet.
        usbsim::ScanLines scan = scanOf(slip(c.front));
        scan.rear = scanOf(slip(c.rear).mirrored(true, false)).front;
        unit->feedScan(scan);
        qrsamples::LogCapture log;
        tick();
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), c.read);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        expectImagesFreedOnce();
        // A side's search logs its time when it finds a code: the rear is not searched behind a bill.
        EXPECT_EQ(log.messages().filter(QStringLiteral("readImage Elapsed")).size(),
                  int(!c.front.isEmpty()) + int(c.front != bill && !c.rear.isEmpty()));
    }
    EXPECT_TRUE(record->messages.isEmpty());
}

TEST_F(ScannerPolling, SlipWithoutCodeIsReportedAsNothingFound)
{
    auto unit = connectedZo40();
    unit->feedScan(scanOf(slip(QByteArray())));
    tick();
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_TRUE(record->recognized[0].text.isNull());
    EXPECT_EQ(record->recognized[0].type, DeviceManager::NoCode);
    EXPECT_FALSE(record->recognized[0].image.isNull());
    EXPECT_TRUE(record->messages.isEmpty());
    expectImagesFreedOnce();
    EXPECT_EQ(s_calls.received.size(), 2u) << "front and rear";
}

// A small slip laid into the feeder at any angle from 0 to 90 degrees reads. Near 45 degrees the corner
// location finds no rectangle and the slip stays turned: border removal must then leave every row and
// column that shows part of it, or the code's corners are cut off.
TEST_F(ScannerPolling, SlipTurnedByAnyAngleReads)
{
    auto mm = [](double v) { return v * 300 / 25.4; };
    const QByteArray payload = qrsamples::billPayload();
    // 70 mm by 56 mm, so that its diagonal fits the sensor's 1296 rows at every angle, with the code 46 mm
    // wide near its top-left corner.
    const int w = int(mm(70)), h = int(mm(56));
    ByteImage sheet(ushort(w), ushort(h), QByteArray(w * h, char(235)));
    QRcode* code = qrsamples::encodeBytes(payload);
    qrsamples::drawCode(sheet, code, mm(6), mm(5), mm(46) / code->width, 20);
    QRcode_free(code);
    const QImage paper = sheet.toImage(false, false).convertToFormat(QImage::Format_Grayscale8);

    auto unit = connectedZo40();
    for (int degrees = 0; degrees <= 90; ++degrees) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        QImage page(usbsim::kZo40Pixels, usbsim::kZo40Pixels, QImage::Format_Grayscale8);
        page.fill(0);
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.translate(page.width() / 2.0, page.height() / 2.0);
            painter.rotate(-degrees);
            painter.drawImage(QPointF(-w / 2.0, -h / 2.0), paper);
        }
        record->recognized.clear();
        s_calls.clear();
        unit->feedScan(scanOf(page));
        tick();
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), payload);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        expectImagesFreedOnce();
    }
    EXPECT_TRUE(record->messages.isEmpty());
}

// No ZO40 on the bus: the poll finds a VA100. Its sub-model without a serial number leaves the identity
// as twelve zero bytes. Slips are scanned front side only, at 200 dpi whatever resolution is set.
TEST_F(ScannerPolling, FindsAVa100WhenNoZo40IsThere)
{
    auto unit = plugVa100(101);
    unit->powerCycled = false;
    {
        qrsamples::LogCapture log;
        tick();
        EXPECT_TRUE(log.contains(QStringLiteral("Scanner connected: VA100"))) << log.messages().join('\n').toStdString();
    }
    EXPECT_EQ(s_calls.connects, (std::vector<int>{40, 100}));
    ASSERT_EQ(record->devices.size(), 1);
    EXPECT_TRUE(record->devices[0].available);
    EXPECT_EQ(record->devices[0].identity, QByteArray(12, '\0'));

    const QByteArray payload = qrsamples::billPayload();
    const struct
    {
        int setting;
        int libraryMode;
    } cases[] = {{Settings::Gray256Dpi300, 5}, {Settings::Gray16Dpi300, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        settings->setScanMode(Settings::_ScanMode(c.setting));
        record->recognized.clear();
        s_calls.clear();
        unit->feed(va100Slip(slip(payload)));
        tick();
        EXPECT_EQ(s_calls.scans, (std::vector<std::pair<char, int>>{{'F', c.libraryMode}}));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), payload);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        expectImagesFreedOnce();
        EXPECT_EQ(s_calls.received.size(), 1u) << "front only";
    }
    EXPECT_TRUE(record->messages.isEmpty());
}

// A slip with another code beside its bill, in either order, in a ZO40 at 200 and at 300 dpi and in a VA100:
// the bill is reported wherever it stands (judged on the text that is typed), the other code or a parameter
// code only from a slip without a bill.
TEST_F(ScannerPolling, AnotherCodeOnTheSlipDoesNotHideTheBill)
{
    const QByteArray bill = qrsamples::billPayload();
    const QByteArray web = qrsamples::kWebAddress;
    const struct
    {
        const char* name;
        QList<qrsamples::PlacedCode> codes;
        QByteArray read;
    } slips[] = {
        {"bill in the payment part, web address in the receipt", {{web, 12, 25, 30}, inPaymentPart(bill)}, bill},
        {"web address in the payment part, bill in the receipt", {inPaymentPart(web), {bill, 8, 17, 46}}, bill},
        {"web address alone", {inPaymentPart(web)}, web},
        {"parameter code in the payment part, bill in the receipt",
         {inPaymentPart("params:\nmindelay=1000"), {bill, 8, 17, 46}},
         bill},
        {"web address in the payment part, bill led by a zero-width space in the receipt",
         {inPaymentPart(web), {"\xe2\x80\x8b" + bill, 8, 17, 46}},
         "\xe2\x80\x8b" + bill},
    };
    const int modes[] = {Settings::Gray256Dpi200, Settings::Gray256Dpi300};
    for (const bool va100 : {false, true}) {
        restart();
        std::shared_ptr<usbsim::Zo40Model> zo40;
        std::shared_ptr<usbsim::Va100Model> unit100;
        if (va100) {
            unit100 = plugVa100(103);
            unit100->powerCycled = false;
            tick();
        } else {
            zo40 = connectedZo40();
        }
        for (const int mode : modes) {
            settings->setScanMode(Settings::_ScanMode(mode));
            for (const auto& c : slips) {
                SCOPED_TRACE(testing::Message() << c.name << (va100 ? ", VA100" : ", ZO40") << ", mode " << mode);
                record->recognized.clear();
                s_calls.clear();
                if (va100)
                    unit100->feed(va100Slip(slipWith(c.codes)));
                else
                    zo40->feedScan(scanOf(slipWith(c.codes)));
                tick();
                ASSERT_EQ(record->recognized.size(), 1);
                EXPECT_EQ(record->recognized[0].text.toUtf8(), c.read);
                EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
                expectImagesFreedOnce();
            }
        }
    }
    EXPECT_TRUE(record->messages.isEmpty());
}

// A VA100 pulled out while its image is read back: the slip was not read, so the user is told; the reset
// that follows fails and the unit is dropped.
TEST_F(ScannerPolling, Va100UnpluggedMidReadDisconnects)
{
    auto unit = plugVa100(103);
    unit->powerCycled = false;
    tick();
    ASSERT_EQ(record->devices.size(), 1);
    s_calls.clear();
    const QImage page = slip(qrsamples::billPayload());
    unit->feed({usbsim::va100StorePage(page.constBits(), page.width(), 800, page.bytesPerLine()), {}});
    bus().unplugAfterBytes(unit.get(), 200000);
    tick();
    ASSERT_EQ(record->devices.size(), 2);
    EXPECT_FALSE(record->devices[1].available);
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].text, kInternalError + QStringLiteral("\nWo: DVReadImage Code: -2"));
    EXPECT_TRUE(record->recognized.isEmpty());
    EXPECT_EQ(s_calls.resets, 1);
}

// A lost unit is a disconnection without a message box and without a reset; the next tick looks for a
// unit again and finds it once it is back.
TEST_F(ScannerPolling, UnpluggedUnitDisconnects)
{
    auto unit = connectedZo40();
    unit->script(usbsim::Zo40Model::Fault::UnplugDuringStatus);
    tick();
    ASSERT_EQ(record->devices.size(), 1);
    EXPECT_FALSE(record->devices[0].available);
    EXPECT_TRUE(record->devices[0].identity.isEmpty());
    EXPECT_TRUE(record->messages.isEmpty());
    EXPECT_EQ(s_calls.resets, 0);

    tick();
    EXPECT_EQ(s_calls.connects, (std::vector<int>{40, 100}));
    bus().reset();
    plugZo40()->powerCycled = false;
    tick();
    ASSERT_EQ(record->devices.size(), 2);
    EXPECT_TRUE(record->devices[1].available);
}

TEST_F(ScannerPolling, PaperJamIsReportedAndTheUnitReset)
{
    auto unit = connectedZo40();
    unit->script(usbsim::Zo40Model::Fault::PaperJam);
    unit->feedScan(scanOf(slip(qrsamples::billPayload())));
    tick();
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].title, QStringLiteral("Dorvex"));
    EXPECT_EQ(record->messages[0].text, QStringLiteral("Ein Papierstau ist aufgetreten"));
    EXPECT_EQ(s_calls.resets, 1);
    EXPECT_TRUE(record->recognized.isEmpty());
    EXPECT_TRUE(s_calls.received.empty()) << "no image after a jam";
}

// A unit whose status shows a slip that is gone by the time it should be drawn in (taken out again).
class VanishingSlipZo40 : public usbsim::Zo40Model
{
public:
    size_t documentsWaiting() const override { return 1; }

protected:
    bool takeDocument(Document*) override { return false; }
};

// Any other error: the internal-error message with where and the code, then a reset; still connected.
TEST_F(ScannerPolling, OtherErrorsGiveTheInternalErrorAndAReset)
{
    struct Case
    {
        const char* name;
        std::function<void(usbsim::Zo40Model&)> arrange;
        QString where;
    };
    const Case cases[] = {
        {"illegal command", [](usbsim::Zo40Model& u) { u.script(usbsim::Zo40Model::Fault::IllegalCommand); },
         QStringLiteral("\nWo: DVPeripheralStatus Code: 19")},
        {"slip taken out", nullptr, QStringLiteral("\nWo: DVDocHandle Code: 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        auto unit = c.arrange ? std::make_shared<usbsim::Zo40Model>() : std::make_shared<VanishingSlipZo40>();
        unit->powerCycled = false;
        bus().plug(unit);
        tick();
        ASSERT_EQ(record->devices.size(), 1);
        s_calls.clear();
        if (c.arrange)
            c.arrange(*unit);
        tick();
        ASSERT_EQ(record->messages.size(), 1);
        EXPECT_EQ(record->messages[0].title, QStringLiteral("Dorvex"));
        EXPECT_EQ(record->messages[0].text, kInternalError + c.where);
        EXPECT_EQ(s_calls.resets, 1);
        EXPECT_EQ(record->devices.size(), 1) << "still connected";
        EXPECT_TRUE(record->recognized.isEmpty());
    }
}

// A ZO40 that answers the reset after an error busy until it is done, or with status 25 (at once or once
// it is no longer busy): the library replies 0 or 7, conditions and no errors, so the unit took the reset.
// It stays connected, without flickering to disconnected and back, and the next slip is read.
TEST_F(ScannerPolling, ResetAnsweredBusyOrWithStatus25KeepsTheUnit)
{
    const struct
    {
        int busyPolls;
        uint8_t sense;
        int reply;
    } cases[] = {{3, 0, DV_OK}, {0, 25, DV_STATUS_25}, {3, 25, DV_STATUS_25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.busyPolls << " busy answers, then sense " << int(c.sense));
        restart();
        auto unit = connectedZo40();
        unit->resetBusyPolls = c.busyPolls;
        unit->resetSense = c.sense;
        unit->script(usbsim::Zo40Model::Fault::IllegalCommand);
        tick();
        ASSERT_EQ(record->messages.size(), 1);
        EXPECT_EQ(record->messages[0].text, kInternalError + QStringLiteral("\nWo: DVPeripheralStatus Code: 19"));
        EXPECT_EQ(s_calls.resetReplies, std::vector<int>{c.reply});

        unit->feedScan(scanOf(slip(billNumber(2))));
        tick();
        EXPECT_EQ(slipsRead(), QList<QByteArray>{billNumber(2)});
        EXPECT_TRUE(record->devices.isEmpty()) << "dropped after the reset";
        EXPECT_TRUE(s_calls.connects.empty());
        EXPECT_EQ(record->messages.size(), 1);
    }
}

// An empty feeder, a busy unit: states, not faults.
TEST_F(ScannerPolling, EmptyFeederAndBusyUnitAreNoFaults)
{
    auto unit = connectedZo40();
    unit->emptyFeederSense = true; // status reply 1
    tick();
    unit->emptyFeederSense = false;
    unit->resetBusyPolls = 3; // status reply 6 after the reset below
    unit->script(usbsim::Zo40Model::Fault::IllegalCommand);
    tick();
    ASSERT_EQ(record->messages.size(), 1) << "the illegal command";
    tick();
    tick();
    EXPECT_EQ(record->messages.size(), 1);
    EXPECT_EQ(s_calls.resets, 1);

    // Once the unit is free again a slip is read as usual.
    tick();
    unit->feedScan(scanOf(slip(qrsamples::billPayload())));
    tick();
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
}

// The device messages in the user's language: the sentence is translated, where and code are not, and
// the texts without a table entry stay German.
TEST_F(ScannerPolling, DeviceMessagesInTheUsersLanguage)
{
    settings->setTranslation(QLocale::French);
    auto unit = connectedZo40();
    unit->script(usbsim::Zo40Model::Fault::IllegalCommand);
    tick();
    unit->script(usbsim::Zo40Model::Fault::PaperJam);
    unit->feedScan(scanOf(slip(QByteArray())));
    tick();
    ASSERT_EQ(record->messages.size(), 2);
    EXPECT_EQ(record->messages[0].title, QStringLiteral("Dorvex"));
    EXPECT_EQ(record->messages[0].text,
              QStringLiteral("Une erreur interne s'est produite.\nWo: DVPeripheralStatus Code: 19"));
    EXPECT_EQ(record->messages[1].text, QStringLiteral("Ein Papierstau ist aufgetreten"));
}

// A unit that opens but will not reset asks the user to press reset, once, not on every tick until it is
// done; once it is done, the next poll connects. A unit that is unplugged and comes back stuck asks again.
TEST_F(ScannerPolling, UnitThatWouldNotResetConnectsAfterTheUserResetsIt)
{
    auto unit = plugZo40();
    unit->powerCycled = false;
    unit->refuseReset = true;
    tick();
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].title, QStringLiteral("Suche Gerät"));
    EXPECT_EQ(record->messages[0].text, QStringLiteral("Bitte betätigen Sie Reset am angeschlossenen Gerät"));
    EXPECT_TRUE(record->devices.isEmpty());
    EXPECT_EQ(bus().openHandles(), 0) << "the half-open unit is closed again";
    tick();
    tick();
    EXPECT_EQ(record->messages.size(), 1) << "the request is not repeated twice a second";
    EXPECT_TRUE(record->devices.isEmpty());

    unit->refuseReset = false;
    tick();
    ASSERT_EQ(record->devices.size(), 1);
    EXPECT_TRUE(record->devices[0].available);
    EXPECT_EQ(record->devices[0].identity, kSerial);

    // Lost, then back without having been reset: the user is asked again.
    unit->script(usbsim::Zo40Model::Fault::UnplugDuringStatus);
    tick();
    ASSERT_EQ(record->devices.size(), 2);
    tick();
    bus().reset();
    auto again = plugZo40();
    again->powerCycled = false;
    again->refuseReset = true;
    tick();
    tick();
    ASSERT_EQ(record->messages.size(), 2);
    EXPECT_EQ(record->messages[1].title, QStringLiteral("Suche Gerät"));
}

// A unit that would not reset, once or several times, and is then reset: its slips are read as usual.
TEST_F(ScannerPolling, SlipIsReadAfterRefusedResets)
{
    const QByteArray payload = qrsamples::billPayload();
    for (int refusals : {1, 3}) {
        SCOPED_TRACE(refusals);
        restart();
        auto unit = plugZo40();
        unit->powerCycled = false;
        unit->refuseReset = true;
        for (int i = 0; i < refusals; ++i)
            tick();
        EXPECT_TRUE(record->devices.isEmpty());
        unit->refuseReset = false;
        tick();
        ASSERT_EQ(record->devices.size(), 1);
        unit->feedScan(scanOf(slip(payload)));
        tick();
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), payload);
        EXPECT_EQ(record->messages.size(), 1) << "only the request to reset";
    }
}

// A slip drawn in and then lost while the unit stays: the user is told where and with which code, nothing
// is read, the unit is reset and the next slip is read. One whose data stop coming has let a time limit
// pass: the same message, and the unit is dropped without a reset and opened afresh at the next tick. A unit
// pulled out while it draws a slip in has lost the slip too: the same message, then a disconnection, since
// the unit does not reset.
TEST_F(ScannerPolling, SlipLostInTheUnitIsReported)
{
    using F = usbsim::Zo40Model::Fault;
    const QByteArray payload = qrsamples::billPayload();
    const usbsim::ScanLines scan = scanOf(slip(payload));
    enum After
    {
        Reset,
        OpenedAfresh,
        Gone
    };
    struct Case
    {
        const char* name;
        std::function<void(usbsim::Zo40Model&)> arrange;
        QString where;
        After after = Reset;
    };
    const Case cases[] = {
        {"data length above the limit",
         [&](usbsim::Zo40Model& u) {
             u.feed({usbsim::zo40RawData(scan), 8759297});
         },
         QStringLiteral("\nWo: DVDocHandle Code: -2")},
        {"hardware error while feeding",
         [&](usbsim::Zo40Model& u) {
             u.script(F::HardwareError);
             u.feedScan(scan);
         },
         QStringLiteral("\nWo: DVDocHandle Code: -4")},
        {"data stop coming part-way",
         [&](usbsim::Zo40Model& u) {
             u.stopAfter = 3000;
             u.script(F::DataStopsPartWay);
             u.feedScan(scan);
         },
         QStringLiteral("\nWo: DVDocHandle Code: -4"), OpenedAfresh},
        {"unplugged while feeding",
         [&](usbsim::Zo40Model& u) {
             u.script(F::UnplugWhileFeeding);
             u.feedScan(scan);
         },
         QStringLiteral("\nWo: DVDocHandle Code: -4"), Gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        auto unit = connectedZo40();
        c.arrange(*unit);
        tick();
        EXPECT_TRUE(record->recognized.isEmpty());
        ASSERT_EQ(record->messages.size(), 1);
        EXPECT_EQ(record->messages[0].title, QStringLiteral("Dorvex"));
        EXPECT_EQ(record->messages[0].text, kInternalError + c.where);
        EXPECT_EQ(s_calls.resets, c.after == OpenedAfresh ? 0 : 1);
        if (c.after == Reset) {
            EXPECT_TRUE(record->devices.isEmpty()) << "still connected";
        } else {
            ASSERT_EQ(record->devices.size(), 1);
            EXPECT_FALSE(record->devices[0].available);
        }
        if (c.after == Gone)
            continue;

        unit->feedScan(scan);
        ASSERT_TRUE(tickUntil([&] { return !record->recognized.isEmpty(); }, 1500));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), payload);
        EXPECT_EQ(record->messages.size(), 1);
    }
}

// A slip whose data do not come in time (the unit's first or a middle data transfer runs out of time, the
// rest of the data still in the unit): the user gets the internal-error message with where and code,
// nothing is read for that slip, the unit, which let a time limit pass, is dropped without a reset and
// opened afresh (which resets it) at the next tick, and every slip after it is read as itself, not as the
// slip before.
TEST_F(ScannerPolling, SlipsAfterATimedOutReadAreReadAsThemselves)
{
    const struct
    {
        const char* name;
        int model;     // 40, or the VA100's sub-model
        int transfer;  // the data transfer that times out
        QString where; // the message's where and code
    } cases[] = {
        {"ZO40, first data transfer", 40, 1, QStringLiteral("\nWo: DVDocHandle Code: -4")},
        {"ZO40, a middle data transfer", 40, 50, QStringLiteral("\nWo: DVDocHandle Code: -4")},
        {"VA100, first data transfer", 103, 1, QStringLiteral("\nWo: DVReadImage Code: -2")},
        {"VA100 101, a middle data transfer", 101, 10, QStringLiteral("\nWo: DVReadImage Code: -2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        std::shared_ptr<usbsim::Zo40Model> zo40;
        std::shared_ptr<usbsim::Va100Model> va100;
        if (c.model == 40) {
            zo40 = connectedZo40();
        } else {
            va100 = plugVa100(c.model);
            va100->powerCycled = false;
            tick();
            ASSERT_EQ(record->devices.size(), 1);
            record->devices.clear();
        }
        auto feed = [&](int n) {
            if (zo40)
                zo40->feedScan(scanOf(slip(billNumber(n))));
            else
                va100->feed(va100Slip(slip(billNumber(n))));
        };
        // A first slip, after which the data endpoint is known to be empty: the reads counted are slip 3's.
        feed(2);
        tick();
        record->recognized.clear();
        s_calls.clear();
        feed(3);
        bus().injectFault(c.transfer, usbsim::FaultKind::Error, LIBUSB_ERROR_TIMEOUT, 0x83);
        tick();
        ASSERT_EQ(record->messages.size(), 1);
        EXPECT_EQ(record->messages[0].title, QStringLiteral("Dorvex"));
        EXPECT_EQ(record->messages[0].text, kInternalError + c.where);
        EXPECT_TRUE(record->recognized.isEmpty()) << "slip 3 was read";
        EXPECT_EQ(s_calls.resets, 0);
        ASSERT_EQ(record->devices.size(), 1);
        EXPECT_FALSE(record->devices[0].available);

        for (int n : {4, 5}) {
            SCOPED_TRACE(n);
            record->recognized.clear();
            feed(n);
            ASSERT_TRUE(tickUntil([&] { return !record->recognized.isEmpty(); }, 1500));
            ASSERT_EQ(record->recognized.size(), 1);
            EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
            EXPECT_EQ(record->recognized[0].text.toUtf8(), billNumber(n));
        }
        EXPECT_EQ(record->messages.size(), 1);
        EXPECT_EQ(record->devices.size(), 2) << "found again, once";
        EXPECT_EQ(bus().blockedReads(), 0);
    }
}

// One answer lost on the bus costs seconds, not a minute: a status request's (the unit counts as lost,
// without a message) or a reset's after a slip whose scan failed (that slip has its message and is not
// read). The unit is looked for again at the next tick, and the slip laid in during the wait is read
// within a few seconds, as itself; so is the one after it.
TEST_F(ScannerPolling, OneLostAnswerCostsSecondsNotAMinute)
{
    for (int model : {40, 101, 103}) {
        // The transfer after the document command: its answer, when the unit has drawn the slip in.
        const std::vector<usbsim::Transfer> clean = transfersOfASlip(model);
        const int drawnIn = int(std::find_if(clean.begin(), clean.end(),
                                             [](const usbsim::Transfer& t) { return isDocumentCommand(t.data); }) -
                                clean.begin()) +
                            2;
        for (const bool resetAnswer : {false, true}) {
            SCOPED_TRACE(testing::Message() << "model " << model << (resetAnswer ? ", reset" : ", status") << " answer lost");
            restart();
            const SimulatedUnit unit = connectedUnit(model);
            if (resetAnswer) {
                unit.feed(billNumber(1));
                bus().injectFault(drawnIn, usbsim::FaultKind::Error, LIBUSB_ERROR_IO);
                unit.loseNextResetAnswer();
            } else {
                bus().injectFault(1, usbsim::FaultKind::Error, LIBUSB_ERROR_TIMEOUT, 0x81);
            }
            tick();
            ASSERT_EQ(record->devices.size(), 1);
            EXPECT_FALSE(record->devices[0].available);
            if (resetAnswer) {
                EXPECT_EQ(s_calls.resets, 1);
                ASSERT_EQ(record->messages.size(), 1);
                EXPECT_TRUE(record->messages[0].text.startsWith(kInternalError + "\nWo: DVDocHandle Code: "));
            } else {
                EXPECT_TRUE(record->messages.isEmpty());
            }

            const qint64 lostAt = d_tickStart;
            unit.feed(billNumber(2));
            ASSERT_TRUE(tickUntil([&] { return !record->recognized.isEmpty(); }, 5000));
            std::printf("model %d, %s answer lost: the next slip read %lld ms later\n", model,
                        resetAnswer ? "reset" : "status", d_tickStart - lostAt);
            unit.feed(billNumber(3));
            tick();
            EXPECT_EQ(slipsRead(), (QList<QByteArray>{billNumber(2), billNumber(3)}));
            EXPECT_EQ(record->messages.size(), resetAnswer ? 1 : 0);
            EXPECT_EQ(record->devices.size(), 2) << "found again, once";
        }
    }
}

// A unit that is slow but well, answering every command only after 1.5 to 2.5 s (within the time limits):
// every poll holds the thread for seconds, so it is polled less often, and over ten minutes no minute holds
// the thread for a tenth. It is found with its identity, and the slips laid in are read as themselves, each
// within a minute and a half (their reading is their own work, however long). After one lost status answer
// it is found again within seconds: the late answer ends the quick look that the library gave it, and is
// taken for nothing else; the slip laid in meanwhile is read as itself.
TEST_F(ScannerPolling, SlowUnitIsPolledForAFractionOfEveryMinuteAndItsSlipsRead)
{
    for (int model : {40, 101, 103}) {
        SCOPED_TRACE(model);
        restart();
        const SimulatedUnit unit = plugUnit(model);
        unit.setSlow(true);
        tick();
        ASSERT_EQ(record->devices.size(), 1);
        EXPECT_TRUE(record->devices[0].available);
        EXPECT_EQ(record->devices[0].identity.size(), 12);
        if (model == 40) {
            EXPECT_EQ(record->devices[0].identity, kSerial);
        }

        std::vector<HeldTick> polls;
        const qint64 from = d_tickStart;
        while (d_tickStart < from + 10 * 60000)
            tickNoting(polls);
        qint64 held = 0;
        for (const HeldTick& t : polls)
            held += t.held;
        std::printf("model %d, slow: %zu polls in ten minutes, worst minute %.1f %%, ten minutes %.1f %%\n", model,
                    polls.size(), 100.0 * worstMinute(polls) / 60000, 100.0 * held / (d_tickStart - from));
        EXPECT_GE(polls.size(), 10u) << "polled at least once a minute";
        EXPECT_LT(worstMinute(polls), 6000) << "a minute held for a tenth";

        for (int n : {1, 2, 3}) {
            unit.feed(billNumber(n));
            const qint64 laidIn = d_tickStart;
            ASSERT_TRUE(tickUntil([&] { return unit.documentsWaiting() == 0; }, 90000)) << "slip " << n;
            std::printf("model %d, slow: slip %d read %lld s after it was laid in\n", model, n,
                        (d_tickStart - laidIn) / 1000);
        }

        // The next poll's answer is lost; the slip laid in meanwhile waits for the unit to be found again.
        bus().injectFault(1, usbsim::FaultKind::Error, LIBUSB_ERROR_TIMEOUT, 0x81);
        unit.feed(billNumber(4));
        ASSERT_TRUE(tickUntil([&] { return record->devices.size() == 2; }, 60000));
        EXPECT_FALSE(record->devices[1].available);
        const qint64 lostAt = d_tickStart;
        ASSERT_TRUE(tickUntil([&] { return record->devices.size() == 3; }, 10000)) << "found again";
        EXPECT_TRUE(record->devices[2].available);
        std::printf("model %d, slow: after a lost status answer found again %lld s later", model,
                    (d_tickStart - lostAt) / 1000);
        ASSERT_TRUE(tickUntil([&] { return unit.documentsWaiting() == 0; }, UnitBackoff::kLongestWaitMs));
        std::printf(", the slip laid in read %lld s later\n", (d_tickStart - lostAt) / 1000);
        EXPECT_EQ(slipsRead(), (QList<QByteArray>{billNumber(1), billNumber(2), billNumber(3), billNumber(4)}));
        EXPECT_TRUE(record->messages.isEmpty());
    }
}

// A status answer lost now and then on a unit that answers well in between: once, three minutes later
// again, and three minutes after that an answer that never comes at all. Each is one glitch: the unit is
// found again at the next tick and the slip laid in meanwhile is read within seconds, as itself, never
// after a minute's wait; and the polling holds no minute for a tenth.
TEST_F(ScannerPolling, EveryGlitchAfterTheUnitAnsweredCostsSeconds)
{
    for (int model : {40, 101, 103}) {
        SCOPED_TRACE(model);
        restart();
        const SimulatedUnit unit = connectedUnit(model);
        std::vector<HeldTick> ticks;
        QList<QByteArray> expected;
        for (int glitch = 1; glitch <= 3; ++glitch) {
            SCOPED_TRACE(glitch);
            const qint64 quiet = d_tickStart + 3 * 60000;
            while (d_tickStart < quiet)
                tickNoting(ticks);
            if (glitch < 3)
                bus().injectFault(1, usbsim::FaultKind::Error, LIBUSB_ERROR_TIMEOUT, 0x81);
            else
                unit.device()->delayAnswers(0x81, 10 * 60000);
            tickNoting(ticks);
            ASSERT_FALSE(record->devices.last().available) << "the lost answer drops the unit";
            unit.feed(billNumber(glitch));
            expected.append(billNumber(glitch));
            const qint64 lostAt = d_tickStart;
            while (unit.documentsWaiting() > 0 && d_tickStart < lostAt + 5000)
                tickNoting(ticks);
            EXPECT_EQ(unit.documentsWaiting(), 0u) << "the slip waits";
            std::printf("model %d, glitch %d: the slip read %lld ms later\n", model, glitch, d_tickStart - lostAt);
        }
        std::printf("model %d, three glitches: worst minute %.1f %%\n", model, 100.0 * worstMinute(ticks) / 60000);
        EXPECT_LT(worstMinute(ticks), 6000);
        EXPECT_EQ(slipsRead(), expected);
        EXPECT_TRUE(record->messages.isEmpty());
        EXPECT_EQ(record->devices.size(), 6) << "lost and found again three times";
    }
}

// A VA100 that answers the image read busy or with status 25 and sends nothing: the message of a failed
// read, nothing read, no black slip searched in silence, and the next slip is read.
TEST_F(ScannerPolling, Va100ReadWithoutDataIsReported)
{
    using F = usbsim::Va100Model::Fault;
    for (F fault : {F::ReadBusy, F::ReadStatus25}) {
        SCOPED_TRACE(fault == F::ReadBusy ? "busy" : "status 25");
        restart();
        auto unit = plugVa100(103);
        unit->powerCycled = false;
        tick();
        ASSERT_EQ(record->devices.size(), 1);
        s_calls.clear();
        unit->feed(va100Slip(slip(billNumber(3))));
        unit->script(fault);
        tick();
        ASSERT_EQ(record->messages.size(), 1);
        EXPECT_EQ(record->messages[0].text, kInternalError + QStringLiteral("\nWo: DVReadImage Code: -2"));
        EXPECT_TRUE(record->recognized.isEmpty());
        EXPECT_TRUE(s_calls.received.empty()) << "no image of a read without data";
        EXPECT_EQ(s_calls.resets, 0) << "the read waited out its time limit: dropped without a reset";

        unit->feed(va100Slip(slip(billNumber(4))));
        ASSERT_TRUE(tickUntil([&] { return !record->recognized.isEmpty(); }, 1500));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), billNumber(4));
        EXPECT_EQ(record->messages.size(), 1);
    }
}

// A bitmap that cannot be written is reported, not dropped in silence; the images still go back.
TEST_F(ScannerPolling, UnwritableBitmapIsReported)
{
    auto unit = connectedZo40();
    // A temporary folder whose bitmap path is longer than the library takes.
    QTemporaryDir base;
    QString deep = base.path();
    while (deep.size() < 300)
        deep += QStringLiteral("/folder-with-a-long-name");
    ASSERT_TRUE(QDir().mkpath(deep));
    const bool hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", deep.toUtf8());
    unit->feedScan(scanOf(slip(qrsamples::billPayload())));
    tick();
    if (hadTmpDir)
        qputenv("TMPDIR", previous);
    else
        qunsetenv("TMPDIR");

    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].text, kInternalError + QStringLiteral("\nWo: DVSaveDIB Code: -18"));
    EXPECT_TRUE(record->recognized.isEmpty());
    expectImagesFreedOnce();
}

// The controller goes before the reader: nothing may reach it from the reader's destructor, and the
// unit is still closed.
TEST_F(ScannerPolling, DestructionDisconnectsWithoutSignals)
{
    connectedZo40();
    EXPECT_EQ(bus().openHandles(), 1);
    reader.reset();
    EXPECT_TRUE(record->devices.isEmpty());
    EXPECT_EQ(bus().openHandles(), 0);
}

// initialize logs the library's version and starts the poll that finds the unit.
TEST_F(ScannerPolling, InitializeStartsThePoll)
{
    plugZo40()->powerCycled = false;
    {
        qrsamples::LogCapture log;
        EXPECT_TRUE(reader->initialize());
        EXPECT_TRUE(reader->errorText().isEmpty());
        EXPECT_TRUE(
            log.contains(QStringLiteral("Using DiViv version DOZI ravAvIve.so -- Ver. 2.0.0.0, date 04/03/2019")));
    }
    for (int i = 0; i < 100 && record->devices.isEmpty(); ++i)
        QTest::qWait(100);
    ASSERT_EQ(record->devices.size(), 1);
    EXPECT_EQ(record->devices[0].identity, kSerial);
}

// After uninitialize no tick touches the scanner.
TEST_F(ScannerPolling, UninitializeStopsThePoll)
{
    plugZo40();
    reader->uninitialize();
    tick();
    EXPECT_TRUE(s_calls.connects.empty());
    EXPECT_TRUE(record->devices.isEmpty());
}

// Slip A's scan fails on the bus, and the reset after its message fails too: on the bus, or the unit
// refuses it until the user presses its reset key. Slip B laid in next is read as B, never as A: a unit
// that did not reset is opened afresh, and opening resets it (or asks the user to) before another slip is
// read. A is read as itself only when the failure came before the unit drew it in (it still lies in the
// feeder then, and comes first); a slip drawn in and lost has its message.
TEST_F(ScannerPolling, SlipAfterAFailedScanAndAFailedResetIsItself)
{
    for (int model : {40, 103, 101}) {
        // Where A's scan fails: the document command, its reply (the unit has drawn the slip in by then),
        // the last reply before the image data, the first and the last data transfer.
        const std::vector<usbsim::Transfer> clean = transfersOfASlip(model);
        const auto isData = [](const usbsim::Transfer& t) { return t.endpoint == 0x83 && t.transferred > 0; };
        const auto command = std::find_if(clean.begin(), clean.end(),
                                          [](const usbsim::Transfer& t) { return t.endpoint == 0x02 && t.asked == 6; });
        const int document = int(command - clean.begin()) + 1;
        const int firstData = int(std::find_if(clean.begin(), clean.end(), isData) - clean.begin()) + 1;
        const int lastData = int(clean.rend() - std::find_if(clean.rbegin(), clean.rend(), isData));
        ASSERT_LT(document, firstData);
        for (bool refused : {false, true}) {
            for (int at : {document, document + 1, firstData - 1, firstData, lastData}) {
                SCOPED_TRACE(testing::Message() << "model " << model << (refused ? ", reset refused" : ", reset fails")
                                                << ", transfer " << at << " of " << clean.size());
                restart();
                const SimulatedUnit unit = connectedUnit(model);
                unit.feed(billNumber(1));
                bus().injectFault(at, usbsim::FaultKind::Error, LIBUSB_ERROR_IO);
                if (refused)
                    unit.refuseReset(true);
                else
                    s_calls.nextResetFails = true;
                tick();
                const bool aLost = unit.documentsWaiting() == 0 && record->recognized.isEmpty();
                if (aLost) {
                    ASSERT_FALSE(record->messages.isEmpty()) << "A lost without a word";
                    EXPECT_TRUE(record->messages[0].text.startsWith(kInternalError + "\nWo: "));
                }
                // A few ticks pass; then the user presses the unit's reset key and lays in slip B.
                for (int i = 0; i < 4; ++i)
                    tick();
                s_calls.nextResetFails = false;
                unit.refuseReset(false);
                unit.feed(billNumber(2));
                ASSERT_TRUE(tickUntil([&] { return unit.documentsWaiting() == 0; }, UnitBackoff::kLongestWaitMs));
                const QList<QByteArray> expected = aLost ? QList<QByteArray>{billNumber(2)}
                                                         : QList<QByteArray>{billNumber(1), billNumber(2)};
                EXPECT_EQ(slipsRead(), expected);
                // Besides A's message at most the request to press the reset key, once.
                int told = 0;
                for (const Message& m : record->messages)
                    told += m.title == QStringLiteral("Dorvex") ? 1 : 0;
                EXPECT_LE(told, 1);
                EXPECT_LE(record->messages.size() - told, 1);
            }
        }
    }
}

// A burst of four failed transfers in a row anywhere in a slip's tick: the slip is read as itself, or,
// when it went through the unit and was lost, the user is told once and nothing is read for it, also when
// the unit then does not reset and is dropped and found again. The next slip is itself.
TEST_F(ScannerPolling, BurstOfFailuresLosesNoSlipWithoutAWord)
{
    for (int model : {40, 103}) {
        for (int at : sweepPositions(transfersOfASlip(model))) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", burst from transfer " << at);
            restart();
            const SimulatedUnit unit = connectedUnit(model);
            unit.feed(billNumber(1));
            for (int i = 0; i < 4; ++i)
                bus().injectFault(at + i, usbsim::FaultKind::Error, LIBUSB_ERROR_IO);
            tick();
            const bool lost = unit.documentsWaiting() == 0 && record->recognized.isEmpty();
            // A slip still in the feeder is read once the unit is back; then the next one is laid in.
            ASSERT_TRUE(tickUntil([&] { return unit.documentsWaiting() == 0; }, UnitBackoff::kLongestWaitMs));
            unit.feed(billNumber(2));
            ASSERT_TRUE(tickUntil([&] { return unit.documentsWaiting() == 0; }, UnitBackoff::kLongestWaitMs));
            const QList<QByteArray> expected =
                lost ? QList<QByteArray>{billNumber(2)} : QList<QByteArray>{billNumber(1), billNumber(2)};
            EXPECT_EQ(slipsRead(), expected);
            // A lost slip has its message; one that was still in the feeder may have had one too (the unit
            // failed before it drew the slip in), and is read all the same.
            if (lost) {
                ASSERT_EQ(record->messages.size(), 1) << "a lost slip without a word";
            }
            ASSERT_LE(record->messages.size(), 1);
            if (!record->messages.isEmpty()) {
                EXPECT_TRUE(record->messages[0].text.startsWith(kInternalError + "\nWo: "));
            }
        }
    }
}

// A unit that stays on the bus but keeps the program waiting does not hold it: one that answers nothing,
// one whose reset answers never come, one that answers every second command only, and one that goes silent
// in the middle of a slip, each with a slip in its feeder, on every model. After the failure that shows it
// the unit gets a quick look at the next tick, and is then left alone so that no minute, the first
// included, holds the thread for a tenth; over ten minutes it holds it for well under a tenth, and no tick
// for longer than one time limit and the drains around it. The log says once that the unit does not
// answer; a slip lost in the unit has its message, the request to press reset comes once at most, and
// nothing is read but the slip itself. Once the unit answers again the slip still waiting and the next one
// are read as themselves.
TEST_F(ScannerPolling, UnitThatKeepsTheProgramWaitingHoldsItForAFractionOfEveryMinute)
{
    enum Fault
    {
        AnswersNothing,
        ResetsUnanswered,
        EverySecondCommandUnanswered,
        SilentInTheMiddleOfASlip
    };
    const struct
    {
        const char* name;
        Fault fault;
    } units[] = {
        {"answers nothing", AnswersNothing},
        {"its resets unanswered", ResetsUnanswered},
        {"every second command unanswered", EverySecondCommandUnanswered},
        {"silent in the middle of a slip", SilentInTheMiddleOfASlip},
    };
    const QString pressReset = QStringLiteral("Bitte betätigen Sie Reset am angeschlossenen Gerät");
    for (int model : {40, 101, 102, 103, 104}) {
        for (const auto& u : units) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", " << u.name);
            restart();
            // The unit whose resets go unanswered never connects: it is plugged in as it is.
            const SimulatedUnit unit = u.fault == ResetsUnanswered ? plugUnit(model) : connectedUnit(model);
            unit.feed(billNumber(1));
            switch (u.fault) {
            case AnswersNothing:
                unit.setSilent(true);
                break;
            case ResetsUnanswered:
                unit.loseResetAnswers(true);
                break;
            case EverySecondCommandUnanswered:
                unit.setDeaf(Deaf::ToEverySecondCommand);
                break;
            case SilentInTheMiddleOfASlip:
                unit.setDeaf(Deaf::FromTheDocumentCommandOn);
                break;
            }
            qrsamples::LogCapture log;
            std::vector<HeldTick> waited; // the ticks that waited in the library
            const qint64 from = d_tickStart;
            while (d_tickStart < from + 10 * 60000)
                tickNoting(waited);
            ASSERT_GE(waited.size(), 3u);
            // Every window of a minute, the first included.
            qint64 held = 0, longest = 0, worstLater = 0;
            const qint64 firstMinute = minuteFrom(waited, 0);
            std::string attempts;
            for (size_t i = 0; i < waited.size(); ++i) {
                held += waited[i].held;
                longest = std::max(longest, waited[i].held);
                if (i > 0)
                    worstLater = std::max(worstLater, minuteFrom(waited, i));
                char at[32];
                std::snprintf(at, sizeof at, "%s%.1f", i ? ", " : "", double(waited[i].start - waited[0].start) / 1000);
                attempts += at;
            }
            const double share = double(held) / double(d_tickStart - from);
            std::printf("model %d, %s: first minute %.1f %%, worst later minute %.1f %%, 10 minutes %.1f %%, longest "
                        "tick %lld ms; ticks that waited at %s s, holding %lld ms, %lld ms, %lld ms ...\n",
                        model, u.name, 100.0 * firstMinute / 60000, 100.0 * worstLater / 60000, 100 * share, longest,
                        attempts.c_str(), waited[0].held, waited[1].held, waited[2].held);
            EXPECT_LE(waited[1].start - waited[0].start, 5000) << "the retry after the first failure";
            EXPECT_LE(waited[2].start - waited[1].start, UnitBackoff::kLongestWaitMs) << "the third attempt";
            EXPECT_LT(worstMinute(waited), 6000) << "a minute held for a tenth";
            EXPECT_LT(share, 0.07);
            EXPECT_LE(longest, UnitBackoff::kAttemptMs)
                << "one time limit (at most the open's 4 s), the drains around it and a reset of the device";
            EXPECT_EQ(log.messages().filter(QStringLiteral("Scanner does not answer")).size(), 1);

            // Told: the request to press reset at most once, every other message a slip's.
            const int resetRequests = int(std::count_if(record->messages.begin(), record->messages.end(),
                                                         [&](const Message& m) { return m.text == pressReset; }));
            EXPECT_EQ(resetRequests, u.fault == ResetsUnanswered ? 1 : resetRequests > 0 ? 1 : 0);
            for (const Message& m : record->messages)
                if (m.text != pressReset) {
                    EXPECT_TRUE(m.text.startsWith(kInternalError + "\nWo: ")) << m.text.toStdString();
                }
            EXPECT_LE(record->recognized.size(), 1);
            for (const QByteArray& text : slipsRead())
                EXPECT_EQ(text, billNumber(1));
            const bool lost = unit.documentsWaiting() == 0 && record->recognized.isEmpty();
            if (lost) {
                EXPECT_GT(record->messages.size(), resetRequests) << "slip 1 lost without a word";
            }
            EXPECT_EQ(lost, u.fault == SilentInTheMiddleOfASlip) << unit.documentsWaiting();

            unit.setDeaf(Deaf::Never);
            unit.loseResetAnswers(false);
            unit.feed(billNumber(2));
            ASSERT_TRUE(tickUntil([&] { return unit.documentsWaiting() == 0; }, UnitBackoff::kLongestWaitMs));
            tick();
            const QList<QByteArray> expected =
                lost ? QList<QByteArray>{billNumber(2)} : QList<QByteArray>{billNumber(1), billNumber(2)};
            EXPECT_EQ(slipsRead(), expected);
            EXPECT_TRUE(record->devices.last().available);
        }
    }
}

// While a unit that does not answer is left alone, a unit of the other model plugged in is found at the
// next tick, and one of the same model put in its place within the longest wait.
TEST_F(ScannerPolling, UnitPluggedInWhileASilentOneWaitsIsFound)
{
    for (int model : {40, 103}) {
        SCOPED_TRACE(model);
        restart();
        SimulatedUnit silent = plugUnit(model);
        silent.setSilent(true);
        for (int i = 0; i < 10; ++i)
            tick();
        ASSERT_TRUE(record->devices.isEmpty());

        const SimulatedUnit other = plugUnit(model == 40 ? 103 : 40);
        tick();
        ASSERT_EQ(record->devices.size(), 1);
        EXPECT_TRUE(record->devices[0].available);
        bus().unplug(other.device());
        tick();
        record->devices.clear();

        bus().unplug(silent.device());
        const SimulatedUnit replacement = plugUnit(model);
        const qint64 from = d_tickStart;
        ASSERT_TRUE(tickUntil([&] { return !record->devices.isEmpty(); }, UnitBackoff::kLongestWaitMs));
        std::printf("model %d: the replacement was found after %lld s\n", model, (d_tickStart - from) / 1000);
        replacement.feed(billNumber(1));
        tick();
        EXPECT_EQ(slipsRead(), QList<QByteArray>{billNumber(1)});
    }
}

} // namespace
