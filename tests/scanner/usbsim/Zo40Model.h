#pragma once
// A simulated ZO40 desk scanner on the simulated bus. It answers Inquiry, TestUnit, SetWindow (reset,
// print string, document) and ReadData (scanned data, calibration) as a unit would, feeds documents from
// its feeder, and has scripted faults.
//
// Model choices where the unit's behaviour is not fixed by the protocol:
// - An idle unit answers FREE (sense key 0); status byte 0 has 0x01 while a document waits, 0x40 while the
//   condenser is charged and 0x80 from power-on until the next reset (a fresh unit starts power-cycled).
// - A document SetWindow with a document waiting draws it in and answers BUSY; the next `busyPolls`
//   TestUnits answer BUSY, then FREE with the document's data length in bytes 8..11. Without a document
//   it answers FeederEmpty (6).
// - ReadData type 0 answers a status block on the first endpoint and then exactly the length asked on the
//   third (the document's data, zero-filled behind its end); type 0xF9 answers the calibration block.
// - A jam or a hardware error shows at the first TestUnit after the document command and holds (sense 3
//   or 4 on every TestUnit) until a reset.
// - A reset answered BUSY keeps the next `resetBusyPolls` TestUnits BUSY; the answer once it is done (to
//   the reset itself, or to the TestUnit after the busy ones) carries `resetSense`.
// - An unknown command answers UnknownCommand (11); an unknown SetWindow payload IllegalRequest (5).
#include "SimBus.h"

#include <array>
#include <deque>
#include <string>

namespace usbsim {

constexpr int kZo40Pixels = 1296;

// Scan lines of one document: lines × 1296 samples per side, line after line, sensor pixel 0 first.
struct ScanLines
{
    int lines = 0;
    std::vector<uint8_t> front;
    std::vector<uint8_t> rear;
};

// The raw data block of a document as the unit sends it: 512-byte packets of two 16-bit signal samples and
// 254 pairs (front, rear). The last packet is zero-filled behind the samples.
std::vector<uint8_t> zo40RawData(const ScanLines& scan, uint16_t e13b = 0, uint16_t cmc7 = 0);

// The scan of a page laid into the feeder: `page` is a top-down grey image (stride bytes per row) taken
// as 300-dpi pixels. The unit sees black around the paper: `margin` black lines before and after, and
// black above the page when it is lower than the sensor; a page higher than the sensor is scanned along
// its bottom 1296 rows. The rear is the back of the paper, plain white. With the neutral calibration the
// front bitmap the library builds (before border removal) shows the page as it is.
ScanLines zo40ScanPage(const uint8_t* page, int width, int height, int stride, int margin = 16);

class Zo40Model : public Device
{
public:
    static constexpr uint8_t kRead1 = 0x81;
    static constexpr uint8_t kWrite = 0x02;
    static constexpr uint8_t kRead2 = 0x83;

    enum class Fault
    {
        None,
        PaperJam,           // the next document jams while it is drawn in (seen by the status polls)
        HardwareError,      // the next document fails with a hardware error while it is drawn in
        IllegalCommand,     // the next command is answered with IllegalCommand (9)
        UnplugDuringStatus, // the unit is unplugged when the next TestUnit arrives
        UnplugWhileFeeding, // the unit is unplugged at the first TestUnit after a document was drawn in
        UnplugDuringData,   // the unit is unplugged after `unplugAfter` bytes of the next data block
        DataStopsPartWay,   // the unit sends `stopAfter` bytes of the next data block and then nothing
        CalibrationFails,   // the next calibration read fails on the bus
        RefuseReset,        // the next reset is answered HardwareError, and the unit does not reset
        ResetAnswerLost     // the next reset is carried out, but its answer does not come in time
    };

    Zo40Model();

    // Identity in the Inquiry reply.
    std::array<uint8_t, 4> config{};
    std::string fwName = "ZO40";
    std::string fwVersion = "V1.07";
    std::string dataFw = "2018/11/05";
    std::string board = "A1";
    std::string serial = "ZS4000012345";
    std::string inkJet = "";

    // Calibration entries (gain << 7 | dark level): 1296 front, then 1296 rear. Neutral: gain 128, dark 0.
    std::vector<uint16_t> calibration;
    void setCalibration(int pixel, bool rear, int gain, int dark);

    bool powerCycled = true;
    bool condenserCharged = true;
    uint8_t chargeLevel = 200;
    int busyPolls = 2;             // TestUnits answered BUSY while a document is drawn in
    int resetBusyPolls = 0;        // TestUnits answered BUSY after a reset
    uint8_t resetSense = 0;        // the sense key a reset is answered with once it is done (25: status 25)
    bool emptyFeederSense = false; // an empty feeder is reported as FeederEmpty instead of FREE
    bool refuseReset = false;      // a reset is answered with HardwareError
    bool loseResetAnswers = false; // a reset is carried out, but its answer never comes
    long unplugAfter = 0;          // for UnplugDuringData: bytes of the data block that still arrive
    size_t stopAfter = 0;          // for DataStopsPartWay: bytes of the data block that arrive

    struct Document
    {
        std::vector<uint8_t> data;
        long reportedLength = -1; // the length the unit reports; -1: the data's own length
    };
    void feed(Document document);
    void feedScan(const ScanLines& scan) { feed({zo40RawData(scan), -1}); }
    void clearFeeder() { d_feeder.clear(); }
    virtual size_t documentsWaiting() const { return d_feeder.size(); }

    void script(Fault fault) { d_faults.push_back(fault); }
    void clearScript() { d_faults.clear(); }
    void powerCycle() { powerCycled = true; }

    // Every command received, in order.
    const std::vector<std::vector<uint8_t>>& commands() const { return d_commands; }
    void clearCommands() { d_commands.clear(); }
    int resets() const { return d_resets; }

    void received(uint8_t endpoint, const std::vector<uint8_t>& data) override;

protected:
    // Takes the next document out of the feeder; false when there is none.
    virtual bool takeDocument(Document* document);

private:
    enum class State
    {
        Idle,
        Feeding,
        Scanned
    };
    bool takeFault(Fault fault);
    std::vector<uint8_t> status(uint8_t sense, uint32_t length = 0) const;
    void testUnit();
    void setWindow(const std::vector<uint8_t>& payload);
    void readData(const std::vector<uint8_t>& command);
    std::vector<uint8_t> inquiry() const;

    std::deque<Document> d_feeder;
    std::deque<Fault> d_faults;
    std::vector<std::vector<uint8_t>> d_commands;
    Document d_current;
    State d_state = State::Idle;
    int d_busyLeft = 0;
    int d_resetBusyLeft = 0;
    bool d_resetAnswerDue = false; // the TestUnit after the busy ones answers with resetSense
    bool d_jammed = false;
    bool d_hardwareError = false;
    Fault d_feedFault = Fault::None; // what goes wrong with the document being drawn in
    int d_resets = 0;
};

} // namespace usbsim
