// Slips with real QR-bills laid one after the other into a simulated ZO40 or VA100 (every sub-model), polled
// by the reader on a simulated clock, while transfers fail or the unit's answers come late: in the slip's own
// transfers and in the reset and the reconnect after it, so that the resets and reconnects are the reader's
// own. The units behave as real USB hardware may: they end their data blocks with a zero-length packet, a
// reset of their device makes them re-enumerate, or every such reset fails, so that only the user can help
// by plugging the unit in anew, which the user does when asked. Every slip is read as itself - the exact
// payload of its bill - or the user is told by the reader's message; no slip is read as another, read twice
// or lost without a word. The tables hold the cases that once gave later slips the data of the slip before
// or kept them in the feeder; the seeded schedules draw the faults and the unit's behaviour at random.
// DORVEX_FAULT_SCHEDULES=N runs N of them per model, DORVEX_FAULT_SEED=S replays the one of seed S, and
// DORVEX_FAULT_SURVIVING=1 draws units whose late answers survive a reset of the device too, and counts
// what becomes of their slips instead of failing.
#include "SimulatedScanner.h"
#include "scanner/src/UsbUnit.h"

#include <QDir>
#include <cstdio>
#include <functional>
#include <libusb.h>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace {

using K = usbsim::FaultKind;
constexpr uint8_t kReplyEndpoint = 0x81;
constexpr uint8_t kCommandEndpoint = 0x02;
constexpr uint8_t kDataEndpoint = 0x83;
// Simulated time a slip gets to leave the feeder, and the reader to have the unit back afterwards: a unit
// that keeps failing is left alone for longer and longer, up to minutes at a time.
constexpr qint64 kPatienceMs = 30 * 60000;

// The real QR-bills that the slips carry, each the exact payload of its code.
const QList<QByteArray>& bills()
{
    static const QList<QByteArray> all = [] {
        QList<QByteArray> list;
        const QDir dir(testsupport::fixture(QStringLiteral("/qrbills/set-a")));
        for (const QString& name : dir.entryList({QStringLiteral("qr-*.payload.txt")}, QDir::Files, QDir::Name))
            list.append(testsupport::readFile(dir.filePath(name)));
        return list;
    }();
    return all;
}

// What became of one slip: the results and the messages the reader gave from the moment it was laid in
// until the unit was back and answered a status request, and whether it left the feeder.
struct Outcome
{
    QList<Recognized> read;
    QList<Message> told;
    bool left = false;
};

// The message that asks the user to plug a unit in anew whose device does not reset.
const QString kPlugInAnew = QStringLiteral(
    "Das Gerät lässt sich nicht zurücksetzen. Bitte ziehen Sie das USB-Kabel des Geräts aus und stecken Sie es "
    "wieder ein, oder schalten Sie das Gerät aus und wieder ein.");

// What is wrong with the outcome of the slip of `bill`, or nothing. `others` are the bills of the other
// slips of the run. A slip that is not read has its own message: the request to plug the unit in anew
// tells of no slip.
std::string misread(const Outcome& o, const QByteArray& bill, const QList<QByteArray>& others)
{
    int itself = 0;
    for (const Recognized& r : o.read) {
        const QByteArray text = r.text.toUtf8();
        if (r.type == DeviceManager::QrCode && text == bill) {
            ++itself;
            continue;
        }
        const int other = others.indexOf(text);
        if (other >= 0)
            return "read as the bill of slip " + std::to_string(other + 1);
        return "read as kind " + std::to_string(r.type) + ", text \"" + text.toStdString() + "\"";
    }
    if (itself > 1)
        return "read " + std::to_string(itself) + " times";
    if (!o.left)
        return "never taken from the feeder";
    if (itself == 0) {
        const bool told = std::any_of(o.told.begin(), o.told.end(), [](const Message& m) {
            return m.title == QStringLiteral("Dorvex") && m.text != kPlugInAnew;
        });
        if (!told)
            return "lost without a word";
    }
    return {};
}

// One fault of a schedule: a transfer that fails (`count` of them in a row, counted on the endpoint, 0 for
// every endpoint, from the slip laid in), answers on one endpoint that come `delay` ms late (`count` of them
// from the one at `at`, counted from the slip laid in), the unit's next reset refused or its answer lost, or
// every reset of its USB device failing from then on.
struct Fault
{
    enum What
    {
        Transfer,
        LateAnswers,
        RefuseReset,
        LoseResetAnswer,
        UsbResetsFail
    } what = Transfer;
    K kind = K::Error;
    int value = 0;
    uint8_t endpoint = 0;
    int at = 1;
    int count = 1;
    long delay = 0;
};

std::string describe(const Fault& f)
{
    std::ostringstream out;
    switch (f.what) {
    case Fault::RefuseReset:
        return "the next reset refused";
    case Fault::LoseResetAnswer:
        return "the next reset's answer lost";
    case Fault::UsbResetsFail:
        return "every reset of the USB device fails from now on";
    case Fault::LateAnswers:
        out << f.count << " answer" << (f.count > 1 ? "s " : " ") << f.delay << " ms late from answer " << f.at
            << " on endpoint 0x" << std::hex << int(f.endpoint);
        return out.str();
    case Fault::Transfer:
        break;
    }
    if (f.count > 1)
        out << f.count << " × ";
    switch (f.kind) {
    case K::Error:
        out << (f.value == LIBUSB_ERROR_TIMEOUT ? "time-out" : f.value == LIBUSB_ERROR_IO ? "I/O error" : "error");
        break;
    case K::Short:
        out << "short read of " << f.value << " bytes";
        break;
    case K::Stall:
        out << "stall";
        break;
    default:
        out << "fault " << int(f.kind);
        break;
    }
    out << " at transfer " << f.at;
    if (f.endpoint)
        out << " on endpoint 0x" << std::hex << int(f.endpoint);
    else
        out << " on any endpoint";
    return out.str();
}

class FaultSchedules : public SimulatedReaderTest
{
protected:
    void SetUp() override
    {
        SimulatedReaderTest::SetUp();
        // The slips carry real bills: without them no test here can run.
        ASSERT_GE(bills().size(), 4) << "too few bills under " << testsupport::fixturesDir().toStdString();
    }

    bool connected() const { return !record->devices.isEmpty() && record->devices.last().available; }

    // A fresh library, bus and reader, as after a start of the program, and a unit of `model` plugged in past
    // its power-on state and connected.
    SimulatedUnit connect(int model)
    {
        restart();
        d_messagesSeen = 0;
        const SimulatedUnit unit = plugUnit(model);
        EXPECT_TRUE(tickUntil([&] { return connected(); }, kPatienceMs));
        return unit;
    }

    // The user does what the reader asks: a unit to be plugged in anew is pulled out and plugged in again a
    // few seconds later.
    void userActs(const SimulatedUnit& unit)
    {
        for (; d_messagesSeen < record->messages.size(); ++d_messagesSeen) {
            if (record->messages[d_messagesSeen].text != kPlugInAnew)
                continue;
            // Asked again before the unit plugged in anew is back: asked twice for what the user did once.
            if (bus().returning(unit.device()))
                ++d_askedTwice;
            bus().unplugFor(unit.device(), kReplugMs);
            ++d_replugs;
        }
    }

    // Lays the slip of the bill in, lets `arm` set its faults, and ticks until the slip has left the feeder
    // and the reader has the unit back and asked its status; meanwhile the user does what the reader asks.
    Outcome take(const SimulatedUnit& unit, const QByteArray& bill, const std::function<void()>& arm = nullptr)
    {
        const int read = record->recognized.size(), told = record->messages.size();
        unit.feed(bill);
        if (arm)
            arm();
        Outcome o;
        o.left = tickUntil(
            [&] {
                userActs(unit);
                return unit.documentsWaiting() == 0;
            },
            kPatienceMs);
        tickUntil(
            [&] {
                userActs(unit);
                return connected();
            },
            kPatienceMs);
        tick();
        o.read = record->recognized.mid(read);
        o.told = record->messages.mid(told);
        return o;
    }

    // The transfers from a slip laid in until it was read, with nothing going wrong: the first slip after
    // the unit was connected.
    std::vector<usbsim::Transfer> cleanSlip(int model)
    {
        const SimulatedUnit unit = connect(model);
        bus().clearTranscript();
        const Outcome o = take(unit, bills()[0]);
        EXPECT_EQ(misread(o, bills()[0], {}), "");
        EXPECT_EQ(o.read.size(), 1);
        return bus().transcript();
    }

    static constexpr long kReplugMs = 3000;
    int d_messagesSeen = 0;
    int d_replugs = 0;
    int d_askedTwice = 0;

    static void inject(const SimulatedUnit& unit, const Fault& f)
    {
        switch (f.what) {
        case Fault::RefuseReset:
            unit.refuseNextReset();
            return;
        case Fault::LoseResetAnswer:
            unit.loseNextResetAnswer();
            return;
        case Fault::UsbResetsFail:
            unit.device()->failingUsbResets = usbsim::Device::kEveryReset;
            return;
        case Fault::LateAnswers:
            unit.device()->delayAnswers(f.endpoint, f.delay, f.count, f.at - 1);
            return;
        case Fault::Transfer:
            for (int i = 0; i < f.count; ++i)
                usbsim::Bus::instance().injectFault(f.at + i, f.kind, f.value, f.endpoint);
            return;
        }
    }

};

// Slip A's image read fails at its first, second or a middle data transfer, and the drain after it is cut
// short by more failures on the data endpoint - one to three on the ZO40, two to seven on the VA100 - or by
// the burst of mixed failures on any endpoint that gave sub-model 103 the bill of the slip before. A is told;
// B is read as itself or told; C is read as itself; nothing is read twice or as another slip.
TEST_F(FaultSchedules, SlipAfterADrainCutShortIsItselfOrTold)
{
    struct Row
    {
        std::string name;
        int model;
        std::vector<Fault> faults;
    };
    std::vector<Row> rows;
    for (int model : {40, 101, 102, 103, 104}) {
        // The data reads of a slip, by their place among the data endpoint's transfers.
        std::vector<int> dataReads;
        int onData = 0;
        for (const usbsim::Transfer& t : cleanSlip(model)) {
            if (t.endpoint != kDataEndpoint)
                continue;
            ++onData;
            if (t.timeout != usbunit::kDrainTimeoutMs)
                dataReads.push_back(onData);
        }
        ASSERT_GE(dataReads.size(), 3u) << model;
        const bool zo40 = model == 40;
        for (size_t nth : {size_t(0), size_t(1), dataReads.size() / 2}) {
            if (!zo40 && nth == 1)
                continue;
            // The library's own test takes every count of failures in between; here the fewest that cut the
            // drain short before, and the most.
            std::vector<int> counts = zo40 ? std::vector<int>{1, 3} : std::vector<int>{2, 7};
            if (!zo40 && nth != 0)
                counts = {7};
            for (int error : {LIBUSB_ERROR_IO, LIBUSB_ERROR_TIMEOUT}) {
                for (int more : counts) {
                    rows.push_back({"model " + std::to_string(model) + ", data read " + std::to_string(nth + 1) +
                                        " and " + std::to_string(more) + " more " +
                                        (error == LIBUSB_ERROR_IO ? "I/O errors" : "time-outs"),
                                    model,
                                    {{Fault::Transfer, K::Error, error, kDataEndpoint, dataReads[nth], more + 1}}});
                }
            }
        }
        // Counted from A laid in: transfer 20 an I/O error, 22 a time-out, 23 an I/O error, 25 a short read of
        // 7 bytes, 26 an I/O error.
        rows.push_back({"model " + std::to_string(model) + ", mixed burst",
                        model,
                        {{Fault::Transfer, K::Error, LIBUSB_ERROR_IO, 0, 20, 1},
                         {Fault::Transfer, K::Error, LIBUSB_ERROR_TIMEOUT, 0, 22, 1},
                         {Fault::Transfer, K::Error, LIBUSB_ERROR_IO, 0, 23, 1},
                         {Fault::Transfer, K::Short, 7, 0, 25, 1},
                         {Fault::Transfer, K::Error, LIBUSB_ERROR_IO, 0, 26, 1}}});
    }

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<QByteArray> slips = {bills()[1], bills()[2], bills()[3]};
        const SimulatedUnit unit = connect(row.model);
        const Outcome a = take(unit, slips[0], [&] {
            for (const Fault& f : row.faults)
                inject(unit, f);
        });
        EXPECT_EQ(misread(a, slips[0], slips), "");
        EXPECT_TRUE(a.read.isEmpty()) << "A read although its image read failed";
        const Outcome b = take(unit, slips[1]);
        EXPECT_EQ(misread(b, slips[1], slips), "");
        const Outcome c = take(unit, slips[2]);
        EXPECT_EQ(misread(c, slips[2], slips), "");
        EXPECT_EQ(c.read.size(), 1) << "C not read";
    }
}

// Slip A's image data come late: within the read's time limit, or seconds after it gave up, after the reset
// or the reconnect that follow, or long after. Wherever they arrive, they are never taken for another slip's:
// A is read or told, and B and C laid in after it are read as themselves.
TEST_F(FaultSchedules, DataThatComeLateAreNeverAnotherSlips)
{
    for (int model : {40, 101, 102, 103, 104}) {
        for (long late : {2000L, 4000L, 6000L, 8000L, 10000L, 30000L}) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", A's data " << late << " ms late");
            const QList<QByteArray> slips = {bills()[1], bills()[2], bills()[3]};
            const SimulatedUnit unit = connect(model);
            const Outcome a = take(unit, slips[0], [&] { unit.device()->delayAnswers(kDataEndpoint, late); });
            EXPECT_EQ(misread(a, slips[0], slips), "");
            for (int s : {1, 2}) {
                const Outcome o = take(unit, slips[s]);
                EXPECT_EQ(misread(o, slips[s], slips), "") << "slip " << s + 1;
                EXPECT_EQ(o.read.size(), 1) << "slip " << s + 1 << " not read";
            }
        }
    }
}

// A unit that ends its data blocks with a zero-length packet, as USB devices commonly do when a block fills
// its last packet: nine slips in a row on every model are read as themselves, without a message and without
// a reset of the device.
TEST_F(FaultSchedules, EverySlipIsReadWhenBlocksEndWithAZeroLengthPacket)
{
    for (int model : {40, 101, 102, 103, 104}) {
        SCOPED_TRACE(testing::Message() << "model " << model);
        const SimulatedUnit unit = connect(model);
        unit.device()->zeroLengthPackets = true;
        for (int n = 0; n < 9; ++n) {
            const QByteArray& bill = bills()[n % bills().size()];
            const Outcome o = take(unit, bill);
            EXPECT_EQ(misread(o, bill, bills()), "") << "slip " << n + 1;
            EXPECT_EQ(o.read.size(), 1) << "slip " << n + 1 << " not read";
            EXPECT_TRUE(o.told.isEmpty()) << "slip " << n + 1 << ": " << o.told.value(0).text.toStdString();
        }
        EXPECT_EQ(bus().usbResets(), 0);
    }
}

// Slip A's data come 10 or 30 s late, and the reset of the device that clears them makes the device
// re-enumerate: it comes back as a new device 2 or 20 s later. A is told. B, laid in as soon as A has left
// the feeder, waits while the unit is away, nothing is typed, and it is read as itself within seconds of
// the unit's return, without a message; C after it too. A's data never turn up as another slip's.
TEST_F(FaultSchedules, SlipAfterAResetThatReEnumeratesIsReadOnTheUnitsReturn)
{
    const struct
    {
        long late, away;
    } rows[] = {{10000, 2000}, {30000, 20000}};
    for (int model : {40, 101, 102, 103, 104}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", A's data " << row.late << " ms late, the unit "
                                            << row.away << " ms away");
            const QList<QByteArray> slips = {bills()[1], bills()[2], bills()[3]};
            const SimulatedUnit unit = connect(model);
            usbsim::Device* device = unit.device();
            device->reenumerates = true;
            device->returnMs = row.away;
            const int told = record->messages.size();
            unit.feed(slips[0]);
            device->delayAnswers(kDataEndpoint, row.late);
            ASSERT_TRUE(tickUntil([&] { return unit.documentsWaiting() == 0; }, kPatienceMs));
            unit.feed(slips[1]);
            ASSERT_TRUE(tickUntil([&] { return !record->recognized.isEmpty(); }, kPatienceMs)) << "B never read";
            const qint64 readAt = simulatedNow();
            const long back = bus().returnedAt(device);
            ASSERT_GE(back, 0) << "the reset never made the device re-enumerate";
            EXPECT_LE(readAt - back, 5000) << "B read " << readAt - back << " ms after the unit came back";
            ASSERT_EQ(record->recognized.size(), 1);
            EXPECT_EQ(record->recognized[0].text.toUtf8(), slips[1]) << "B not read as itself";
            ASSERT_EQ(record->messages.size(), told + 1) << "B told although it was read";
            EXPECT_TRUE(record->messages[told].text.startsWith(QStringLiteral("Ein interner Fehler")))
                << "A not told: " << record->messages[told].text.toStdString();
            const Outcome c = take(unit, slips[2]);
            EXPECT_EQ(misread(c, slips[2], slips), "");
            EXPECT_EQ(c.read.size(), 1) << "C not read";
            // A's data would long have come.
            tickUntil([] { return false; }, 40000);
            EXPECT_EQ(record->recognized.size(), 2);
        }
    }
}

// Slip A's data stop part-way, or the answer to A's document command is lost for good, and every reset of
// the device fails: nothing clears what the unit still owes. A is told. B, laid in after it, stays in the
// feeder and nothing is typed; the user is asked once to plug the unit in anew or to switch it off and on -
// once in ten minutes - and the resets are spaced out, the last ones a minute apart. Once the user has
// plugged the unit in anew, B is read as itself within seconds, and C after it.
TEST_F(FaultSchedules, UnitWhoseResetsKeepFailingIsToldOnceAndReadWhenPluggedInAnew)
{
    for (int model : {40, 101, 102, 103, 104}) {
        // Where the answer to the document command lies among the answers on the reply endpoint of a slip.
        int documentAnswer = 0;
        for (const usbsim::Transfer& t : cleanSlip(model)) {
            if (t.endpoint == kCommandEndpoint && isDocumentCommand(t.data))
                break;
            if (t.endpoint == kReplyEndpoint && t.transferred > 0)
                ++documentAnswer;
        }
        for (bool answerLost : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "model " << model
                         << (answerLost ? ", the document command's answer lost" : ", A's data stop part-way"));
            const QList<QByteArray> slips = {bills()[1], bills()[2], bills()[3]};
            // The request in the user's language: once in French.
            const bool french = model == 102 && answerLost;
            settings->setTranslation(french ? QLocale::French : QLocale::German);
            const SimulatedUnit unit = connect(model);
            usbsim::Device* device = unit.device();
            device->failingUsbResets = usbsim::Device::kEveryReset;
            unit.feed(slips[0]);
            if (answerLost) {
                device->delayAnswers(kReplyEndpoint, 36000000, 1, documentAnswer);
            } else if (unit.zo40) {
                unit.zo40->stopAfter = 100000;
                unit.zo40->script(usbsim::Zo40Model::Fault::DataStopsPartWay);
            } else {
                unit.va100->answerRead(0, usbsim::Va100Model::Sends::Half);
            }
            ASSERT_TRUE(tickUntil([&] { return unit.documentsWaiting() == 0; }, kPatienceMs));
            const int toldOfA = record->messages.size();
            ASSERT_GE(toldOfA, 1);
            EXPECT_TRUE(record->messages[0].text.contains(QStringLiteral("\nWo: "))) << "A not told";
            unit.feed(slips[1]);
            const qint64 from = simulatedNow();
            tickUntil([] { return false; }, 600000);
            EXPECT_EQ(unit.documentsWaiting(), 1u) << "B drawn in by a unit that still owes A's";
            EXPECT_TRUE(record->recognized.isEmpty());
            ASSERT_EQ(record->messages.size(), toldOfA + 1);
            const Message& ask = record->messages[toldOfA];
            EXPECT_EQ(ask.title, QStringLiteral("Dorvex"));
            if (french)
                EXPECT_EQ(ask.text, QStringLiteral("L'appareil ne peut pas être réinitialisé. Veuillez débrancher le "
                                                   "câble USB de l'appareil et le rebrancher, ou éteindre l'appareil "
                                                   "et le rallumer."));
            else
                EXPECT_EQ(ask.text, kPlugInAnew);
            const std::vector<long>& resets = bus().usbResetsAsked();
            ASSERT_GE(resets.size(), 8u);
            EXPECT_LE(resets.size(), 20u) << "resets tried in ten minutes";
            EXPECT_LE(resets[usbunit::kResetsBeforeStuck - 1] - from, 60000) << "the user told late";
            for (size_t i = 1; i < resets.size(); ++i)
                EXPECT_LE(resets[i] - resets[i - 1], usbunit::kLongestResetWaitMs + 3000) << "reset " << i;
            EXPECT_GE(resets.back() - resets[resets.size() - 2], usbunit::kLongestResetWaitMs);

            bus().unplugFor(device, kReplugMs);
            ASSERT_TRUE(tickUntil([&] { return !record->recognized.isEmpty(); }, 60000)) << "B not read";
            EXPECT_LE(simulatedNow() - bus().returnedAt(device), 5000) << "B read late after the unit came back";
            EXPECT_EQ(record->recognized[0].text.toUtf8(), slips[1]) << "B not read as itself";
            EXPECT_EQ(record->messages.size(), toldOfA + 1);
            const Outcome c = take(unit, slips[2]);
            EXPECT_EQ(misread(c, slips[2], slips), "");
            EXPECT_EQ(c.read.size(), 1) << "C not read";
        }
    }
    settings->setTranslation(QLocale::German);
}

// How many schedules to run per model: DORVEX_FAULT_SCHEDULES, or a number that keeps the suite quick.
int scheduleCount()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("DORVEX_FAULT_SCHEDULES", &ok);
    if (ok && asked > 0)
        return asked;
#if defined(__SANITIZE_ADDRESS__)
    return 6;
#else
    return 24;
#endif
}

class RandomFaultSchedules : public FaultSchedules, public testing::WithParamInterface<int>
{
};

// Whether the schedules also draw units whose late answers survive a reset of the device
// (DORVEX_FAULT_SURVIVING=1). The protocol names no slip in its data: a host cannot tell such answers from the
// next slip's, so that these schedules are run to count what becomes of the slips, not to hold.
bool survivingAnswersDrawn()
{
    return qEnvironmentVariableIntValue("DORVEX_FAULT_SURVIVING") == 1;
}

// Seeded schedules: slip A meets one or two faults - single ones or bursts of one to eight, I/O errors,
// time-outs, short reads or stalls on any endpoint, answers that come up to 30 s late on any endpoint, a
// refused reset or a lost reset answer, or resets of the USB device that fail from then on - anywhere in its
// transfers and in the reset and reconnect after it; B meets some half of the time; C meets none and is read
// as itself. The unit itself ends its data blocks with a zero-length packet in half the schedules, and in a
// third a reset of its device makes it re-enumerate and come back up to 8 s later. The user plugs it in anew
// when asked to, and is asked once each time. A failure prints the seed and the schedule, and how to replay
// it.
TEST_P(RandomFaultSchedules, EverySlipIsItselfOrTold)
{
    const int model = GetParam();
    // Where faults may fall: a slip's own transfers on each endpoint, and room after them for a reset and a
    // reconnect (40 more transfers counted on all endpoints, 20 on the command or the reply endpoint, 4 on
    // the data endpoint, where only drains fall then). Late answers: a slip's commands, its answers and its
    // data blocks, and as many again after them.
    std::map<uint8_t, int> span, answers;
    for (const usbsim::Transfer& t : cleanSlip(model)) {
        ++span[t.endpoint];
        ++span[0];
        if (t.endpoint == kCommandEndpoint)
            ++answers[t.data.size() == 16 && t.data[0] == 0x28 ? kDataEndpoint : kCommandEndpoint];
        if (t.endpoint == kReplyEndpoint && t.transferred > 0)
            ++answers[kReplyEndpoint];
    }
    for (auto& s : span)
        s.second += s.first == kDataEndpoint ? 4 : s.first == 0 ? 40 : 20;

    auto draw = [&](std::mt19937& rng) {
        auto below = [&](int n) { return int(rng() % unsigned(n)); };
        Fault f;
        const int what = below(20);
        if (what == 0) {
            f.what = Fault::RefuseReset;
            return f;
        }
        if (what == 1) {
            f.what = Fault::LoseResetAnswer;
            return f;
        }
        if (what == 6) {
            f.what = Fault::UsbResetsFail;
            return f;
        }
        if (what < 6) {
            static const uint8_t ends[] = {kReplyEndpoint, kCommandEndpoint, kDataEndpoint};
            f.what = Fault::LateAnswers;
            f.endpoint = ends[below(3)];
            f.at = 1 + below(2 * answers[f.endpoint]);
            f.count = 1 + below(3);
            f.delay = below(30001);
            return f;
        }
        static const uint8_t endpoints[] = {0, kReplyEndpoint, kCommandEndpoint, kDataEndpoint};
        f.endpoint = endpoints[below(4)];
        f.at = 1 + below(span[f.endpoint]);
        f.count = below(2) ? 1 : 1 + below(8);
        switch (below(7)) {
        case 0:
        case 1:
            f.kind = K::Error;
            f.value = LIBUSB_ERROR_IO;
            break;
        case 2:
        case 3:
            f.kind = K::Error;
            f.value = LIBUSB_ERROR_TIMEOUT;
            break;
        case 4:
        case 5:
            f.kind = K::Short;
            f.value = below(2) ? 1 + below(15) : 16 + below(0x10000);
            break;
        default:
            f.kind = K::Stall;
            f.count = 1; // a stalled endpoint fails until its halt is cleared
            break;
        }
        return f;
    };

    bool ok = false;
    const int only = qEnvironmentVariableIntValue("DORVEX_FAULT_SEED", &ok);
    std::vector<int> seeds;
    if (ok)
        seeds.push_back(only);
    else
        for (int s = 1; s <= scheduleCount(); ++s)
            seeds.push_back(s);

    const bool surviving = survivingAnswersDrawn();
    int itself = 0, toldOnly = 0, failures = 0, readAsAnother = 0, readTwice = 0, lost = 0, askedTwice = 0,
        lastNotRead = 0;
    d_replugs = 0;
    for (int seed : seeds) {
        std::mt19937 rng(unsigned(seed) * 1000u + unsigned(model));
        // What the unit does whatever befalls its slips.
        const bool zeroLengthPackets = rng() % 2 != 0;
        const bool reenumerates = rng() % 3 == 0;
        const long away = long(rng() % 8001);
        const bool survive = surviving && rng() % 2 != 0;
        std::vector<std::vector<Fault>> faults(3);
        for (int f = 1 + int(rng() % 2); f > 0; --f)
            faults[0].push_back(draw(rng));
        if (rng() % 2)
            for (int f = 1 + int(rng() % 2); f > 0; --f)
                faults[1].push_back(draw(rng));
        QList<QByteArray> slips; // three different bills
        while (slips.size() < 3) {
            const QByteArray& bill = bills()[int(rng() % unsigned(bills().size()))];
            if (!slips.contains(bill))
                slips.append(bill);
        }

        std::ostringstream schedule;
        schedule << "  unit:" << (zeroLengthPackets ? " [blocks end with a zero-length packet]" : "");
        if (reenumerates)
            schedule << " [a reset of the device re-enumerates it, back " << away << " ms later]";
        schedule << (survive ? " [late answers survive a reset]" : "") << '\n';
        for (size_t s = 0; s < faults.size(); ++s) {
            schedule << "  slip " << s + 1 << ":";
            for (const Fault& f : faults[s])
                schedule << " [" << describe(f) << "]";
            schedule << '\n';
        }

        const SimulatedUnit unit = connect(model);
        unit.device()->zeroLengthPackets = zeroLengthPackets;
        unit.device()->reenumerates = reenumerates;
        unit.device()->returnMs = away;
        unit.device()->lateAnswersSurviveReset = survive;
        const int askedBefore = d_askedTwice;
        std::string wrong;
        for (int s = 0; s < 3 && wrong.empty(); ++s) {
            if (s == 2) {
                // The last slip meets no fault: what is still pending is dropped.
                bus().clearFaults();
                unit.clearScript();
            }
            const Outcome o = take(unit, slips[s], [&] {
                for (const Fault& f : faults[size_t(s)])
                    inject(unit, f);
            });
            wrong = misread(o, slips[s], slips);
            if (wrong.empty() && s == 2 && o.read.size() != 1)
                wrong = "the slip after the faults not read";
            if (wrong.empty() && d_askedTwice > askedBefore)
                wrong = "asked twice to plug the unit in anew";
            if (!wrong.empty()) {
                if (wrong.rfind("read as", 0) == 0)
                    ++readAsAnother;
                else if (wrong.find(" times") != std::string::npos)
                    ++readTwice;
                else if (wrong.rfind("asked twice", 0) == 0)
                    ++askedTwice;
                else if (wrong.rfind("the slip after", 0) == 0)
                    ++lastNotRead;
                else
                    ++lost;
            }
            if (!wrong.empty()) {
                wrong = "slip " + std::to_string(s + 1) + ": " + wrong;
                std::ostringstream messages;
                for (const Message& m : o.told)
                    messages << "\n  message: " << m.text.toStdString();
                wrong += messages.str();
            }
            if (wrong.empty())
                (o.read.isEmpty() ? toldOnly : itself) += 1;
        }
        if (!wrong.empty()) {
            ++failures;
            std::ostringstream report;
            report << "model " << model << ", seed " << seed << ": " << wrong << "\nschedule:\n"
                   << schedule.str() << "replay: DORVEX_FAULT_SEED=" << seed
                   << (surviving ? " DORVEX_FAULT_SURVIVING=1" : "")
                   << " reading_fault_schedule_test --gtest_filter='*RandomFaultSchedules.*/" << model << "'";
            if (surviving)
                std::printf("%s\n", report.str().c_str());
            else
                ADD_FAILURE() << report.str();
        }
    }
    std::printf("model %d: %zu schedules, %d slips read as themselves, %d told with a box, %d plugged in anew when "
                "asked; %d schedules failed: %d slips read as another, %d read twice, %d lost without a word, %d "
                "slips after the faults told instead of read, %d times asked twice\n",
                model, seeds.size(), itself, toldOnly, d_replugs, failures, readAsAnother, readTwice, lost, lastNotRead,
                askedTwice);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, RandomFaultSchedules, testing::Values(40, 101, 102, 103, 104),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

} // namespace
