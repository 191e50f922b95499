#pragma once
// The reader polling a simulated ZO40 or VA100 on the simulated bus, on simulated time: the slips laid into
// the unit's feeder, the ways a unit can misbehave, and the ticks of the reader's timer sent directly. The
// reader's clock is the bus's: a tick starts 500 ms after the one before, or when that one ended if it took
// longer, and every transfer adds what it would have held the caller on a real unit (the bus itself waits
// no real time for it).
#include "ReaderFixture.h"
#include "tests/recognition/QrSamples.h"
#include "tests/scanner/ScannerFixture.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

// A slip as the unit sees it at 300 dpi: the 210 mm × 105 mm payment-part sheet, light paper, with the
// codes drawn on it.
QImage slipWith(const QList<qrsamples::PlacedCode>& codes);
// Where a QR-bill carries its code on the slip: 5 mm into the payment part, 17 mm below its top, 46 mm.
qrsamples::PlacedCode inPaymentPart(const QByteArray& payload);
// The slip with or without a code where a QR-bill carries it.
QImage slip(const QByteArray& payload);
// A slip's scan in a ZO40, and its stored form in a VA100, which stores it at 200 dpi.
usbsim::ScanLines scanOf(const QImage& page);
usbsim::Va100Model::Document va100Slip(const QImage& page);
// The bill of slip number n: the same bill with an amount of its own.
QByteArray billNumber(int n);

// How a simulated unit that stays on the bus leaves commands unanswered: it takes them and sends nothing
// back, so every read for them waits out its time limit.
enum class Deaf
{
    Never,
    Always,
    ToEverySecondCommand,
    FromTheDocumentCommandOn // goes silent in the middle of a slip, once it has drawn the slip in
};

// The document command: the one SetWindow of six bytes that is no reset.
bool isDocumentCommand(const std::vector<uint8_t>& command);

// A simulated unit that leaves commands unanswered as `deaf` says, or that is slow but well: with `slow` it
// answers every command only after 1.5, 2 or 2.5 s, in turn.
template <typename Model> class Misbehaving : public Model
{
public:
    using Model::Model;
    Deaf deaf = Deaf::Never;
    bool slow = false;
    void received(uint8_t endpoint, const std::vector<uint8_t>& data) override
    {
        this->answerDelayMs = slow ? 1500 + 500 * (d_answers++ % 3) : 0;
        if (!ignores(data))
            Model::received(endpoint, data);
    }

private:
    bool ignores(const std::vector<uint8_t>& command)
    {
        switch (deaf) {
        case Deaf::Never:
            return false;
        case Deaf::Always:
            return true;
        case Deaf::ToEverySecondCommand:
            return ++d_commands % 2 == 0;
        case Deaf::FromTheDocumentCommandOn:
            if (d_slipDrawn)
                return true;
            d_slipDrawn = isDocumentCommand(command);
            return false;
        }
        return false;
    }
    long d_commands = 0;
    long d_answers = 0;
    bool d_slipDrawn = false;
};

// A ZO40 (model 40) or a VA100 (its sub-model, 101 to 104) on the simulated bus, with what the tests do
// to either.
struct SimulatedUnit
{
    int model = 40;
    std::shared_ptr<Misbehaving<usbsim::Zo40Model>> zo40;
    std::shared_ptr<Misbehaving<usbsim::Va100Model>> va100;

    usbsim::Device* device() const;
    // Lays the slip of the bill into the feeder; each slip is drawn once per run.
    void feed(const QByteArray& bill) const;
    size_t documentsWaiting() const;
    void refuseReset(bool refuse) const;
    void refuseNextReset() const;
    void loseResetAnswers(bool lose) const;
    // The unit carries out its next reset, but the answer is lost on the bus.
    void loseNextResetAnswer() const;
    // Drops the scripted faults and the delays of answers that have not come yet.
    void clearScript() const;
    void setSlow(bool slow) const;
    void setDeaf(Deaf deaf) const;
    void setSilent(bool silent) const { setDeaf(silent ? Deaf::Always : Deaf::Never); }
};

// The reader with a unit on the simulated bus, ticked on simulated time.
class SimulatedReaderTest : public ScannerTest, public ReaderFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Simulated time in milliseconds.
    qint64 simulatedNow() { return bus().now(); }
    // One tick of the reader's timer.
    void tick();
    // Ticks until `done` holds or `ms` of simulated time have passed; whether it holds.
    bool tickUntil(const std::function<bool()>& done, qint64 ms);
    // An empty bus, the library as at load and a new reader, as after a start of the program.
    void restart();
    // Plugs a unit of `model` (40, or the VA100's sub-model) in, past its power-on state.
    SimulatedUnit plugUnit(int model);

    qint64 d_tickStart = 0; // when the next tick starts
    qint64 d_heldMs = 0;    // simulated time the ticks held the thread

private:
    unsigned d_waitCap = 0;
};
