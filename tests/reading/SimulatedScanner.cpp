/*
 * Builds the slips the simulated units take in, passes each fault setting to whichever of a unit's
 * two models is plugged, and drives the reader by hand on the bus's clock. After plugUnit a
 * SimulatedUnit holds exactly one of zo40 or va100, and every member picks its branch by testing
 * zo40 first. SetUp must run before any tick, since it hands the reader the simulated clock and
 * stops the bus from spending real time on waits; restart rebuilds the reader the same way.
 */
#include "SimulatedScanner.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <map>

QImage slipWith(const QList<qrsamples::PlacedCode>& codes)
{
    return qrsamples::pageWithCodes(210, 105, 300, codes)
        .toImage(false, false)
        .convertToFormat(QImage::Format_Grayscale8);
}

qrsamples::PlacedCode inPaymentPart(const QByteArray& payload)
{
    return {payload, 67, 17, 46};
}

QImage slip(const QByteArray& payload)
{
    return slipWith(payload.isEmpty() ? QList<qrsamples::PlacedCode>{}
                                      : QList<qrsamples::PlacedCode>{inPaymentPart(payload)});
}

usbsim::ScanLines scanOf(const QImage& page)
{
    return usbsim::zo40ScanPage(page.constBits(), page.width(), page.height(), page.bytesPerLine());
}

usbsim::Va100Model::Document va100Slip(const QImage& page)
{
    // The VA100 stores at 200 dpi, so the 300-dpi page shrinks to two thirds in each direction: a
    // width of 2480 becomes 2480 * 2 / 3 = 1653 with integer division.
    const QImage at200 =
        page.scaled(page.width() * 2 / 3, page.height() * 2 / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    return {usbsim::va100StorePage(at200.constBits(), at200.width(), at200.height(), at200.bytesPerLine()), {}};
}

QByteArray billNumber(int n)
{
    // Swaps the sample bill's amount text, so n = 3 puts "300.05" where "1949.75" stood and each
    // slip differs from the others.
    return qrsamples::billPayload().replace("1949.75", QByteArray::number(n) + "00.05");
}

bool isDocumentCommand(const std::vector<uint8_t>& command)
{
    return command.size() == 6 && command[0] == 0x24 && command[1] != 0x01;
}

usbsim::Device* SimulatedUnit::device() const
{
    return zo40 ? static_cast<usbsim::Device*>(zo40.get()) : va100.get();
}

void SimulatedUnit::feed(const QByteArray& bill) const
{
    // The tests lay the same slips in again and again: each is drawn once.
    static std::map<QByteArray, std::vector<uint8_t>> zo40Data;
    static std::map<QByteArray, usbsim::Va100Model::Document> va100Data;
    // An empty bill caches a slip with no code, since slip draws none for it.
    if (zo40) {
        if (!zo40Data.count(bill))
            zo40Data[bill] = usbsim::zo40RawData(scanOf(slip(bill)));
        zo40->feed({zo40Data[bill], -1});
    } else {
        if (!va100Data.count(bill))
            va100Data[bill] = va100Slip(slip(bill));
        va100->feed(va100Data[bill]);
    }
}

size_t SimulatedUnit::documentsWaiting() const
{
    return zo40 ? zo40->documentsWaiting() : va100->documentsWaiting();
}

// Both branches of the conditional are bool lvalues, so only the plugged model's standing flag is
// set; refuseNextReset is the one-shot form, scripted for the next reset alone.
void SimulatedUnit::refuseReset(bool refuse) const
{
    (zo40 ? zo40->refuseReset : va100->refuseReset) = refuse;
}

void SimulatedUnit::refuseNextReset() const
{
    if (zo40)
        zo40->script(usbsim::Zo40Model::Fault::RefuseReset);
    else
        va100->script(usbsim::Va100Model::Fault::RefuseReset);
}

void SimulatedUnit::loseResetAnswers(bool lose) const
{
    (zo40 ? zo40->loseResetAnswers : va100->loseResetAnswers) = lose;
}

void SimulatedUnit::loseNextResetAnswer() const
{
    if (zo40)
        zo40->script(usbsim::Zo40Model::Fault::ResetAnswerLost);
    else
        va100->script(usbsim::Va100Model::Fault::ResetAnswerLost);
}

void SimulatedUnit::clearScript() const
{
    if (zo40)
        zo40->clearScript();
    else
        va100->clearScript();
    device()->clearAnswerDelays();
}

void SimulatedUnit::setSlow(bool slow) const
{
    (zo40 ? zo40->slow : va100->slow) = slow;
}

void SimulatedUnit::setDeaf(Deaf deaf) const
{
    (zo40 ? zo40->deaf : va100->deaf) = deaf;
    if (deaf == Deaf::Always)
        device()->clearQueues();
}

void SimulatedReaderTest::SetUp()
{
    ScannerTest::SetUp();
    // The reader's clock counts every wait in full; the bus need not spend it for real.
    d_waitCap = bus().waitCapMs;
    bus().waitCapMs = 0;
    d_tickStart = bus().now();
    reader->setClock([this] { return simulatedNow(); });
}

void SimulatedReaderTest::TearDown()
{
    reader.reset();
    bus().waitCapMs = d_waitCap;
    ScannerTest::TearDown();
}

void SimulatedReaderTest::tick()
{
    // The time between ticks passes on the bus too: a slow unit's answers come on its clock.
    bus().passTimeUntil(d_tickStart);
    const qint64 start = simulatedNow();
    QTimerEvent event(1);
    QCoreApplication::sendEvent(reader.get(), &event);
    const qint64 end = simulatedNow();
    // Counts only the time spent inside the timer event, not the idle gaps between ticks.
    d_heldMs += end - start;
    // A tick at 1000 that ends at 1200 sets the next start to 1500; one that holds until 3500 sets
    // it to 3500, with no gap after it.
    d_tickStart = std::max(start + 500, end);
}

bool SimulatedReaderTest::tickUntil(const std::function<bool()>& done, qint64 ms)
{
    // The limit is fixed from the next tick's start, and done is asked once more after the loop;
    // with ms = 2000 and ticks that hold nothing, four ticks run.
    const qint64 until = d_tickStart + ms;
    while (!done() && d_tickStart < until)
        tick();
    return done();
}

void SimulatedReaderTest::restart()
{
    // The old reader is dropped before the bus and library are reset, and the new one needs the
    // simulated clock again, as SetUp gave it only to the old one; record is rebuilt on the new
    // reader.
    reader.reset();
    bus().reset();
    resetScannerLibrary();
    reader.reset(new DeviceManager(settings.get(), nullptr));
    reader->setClock([this] { return simulatedNow(); });
    record.reset(new ReaderRecord(*reader));
}

SimulatedUnit SimulatedReaderTest::plugUnit(int model)
{
    SimulatedUnit unit;
    unit.model = model;
    // Model 40 plugs a ZO40; any other number is taken as a VA100 sub-model, and powerCycled is
    // cleared before plugging.
    if (model == 40) {
        unit.zo40 = std::make_shared<Misbehaving<usbsim::Zo40Model>>();
        unit.zo40->powerCycled = false;
        bus().plug(unit.zo40);
    } else {
        unit.va100 = std::make_shared<Misbehaving<usbsim::Va100Model>>(model);
        unit.va100->powerCycled = false;
        bus().plug(unit.va100);
    }
    return unit;
}
