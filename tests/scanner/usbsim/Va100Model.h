#pragma once
// A simulated VA100 on the simulated bus. It answers Inquiry, TestUnit, SetWindow (reset, document) and
// ReadData (an image out of its memory) as a unit would, and keeps what it scans in a circular memory.
//
// Model choices where the unit's behaviour is not fixed by the protocol:
// - Memory: 8-bit grey at 200 dpi, 848 bytes per column, written column after column from the write
//   position and wrapping at the memory's end (4 MiB on sub-models 103 and 104, else 8 MiB). The front
//   and the rear of a document lie at the same addresses of two memory planes. A reset and a power cycle
//   empty the memory and put the write position back to 0.
// - StatusByte 0 has 0x01|0x02 while a document waits and 0x80 from power-on until the next reset (a fresh
//   unit starts power-cycled).
// - A document SetWindow with a document waiting draws it in and answers BUSY; the next `busyPolls`
//   TestUnits answer BUSY, then two TestUnits answer FREE with ready word 1 and the write position
//   behind the document in the data words (front word when the front was scanned, rear word when the
//   rear was). Without a document it answers FeederEmpty.
// - ReadData answers a status reply and then exactly the count asked, column after column from the
//   address: each column cut to the column length asked, packed two pixels a byte (low nibble first) for
//   16 grey levels, and every second column and pixel at 100 dpi. A read can be scripted to answer another
//   status and to send all of it, half of it, nothing, or all of it late: when the next command arrives,
//   after the host has given up waiting.
// - Sub-model 101 sends 12-byte status replies without a rear data word.
#include "SimBus.h"

#include <array>
#include <deque>
#include <string>

namespace usbsim {

constexpr int kVa100Column = 848;

class Va100Model : public Device
{
public:
    static constexpr uint8_t kRead1 = 0x81;
    static constexpr uint8_t kWrite = 0x02;
    static constexpr uint8_t kRead2 = 0x83;

    enum class Fault
    {
        PaperJam,           // the next document jams while it is drawn in
        UnplugDuringStatus, // the unit is unplugged when the next TestUnit arrives
        SilentScan,         // the next document's data words and ready word read 0
        WordBeyondMemory,   // the next document reports a write position beyond the memory
        ReadBusy,           // the next image ReadData is answered BUSY and sends no data
        ReadStatus25,       // the next image ReadData is answered with status 25 and sends no data
        Status25AtScan,     // the next document is reported by TestUnits that answer status 25
        RefuseReset,        // the next reset is answered HardwareError, and the unit does not reset
        ResetAnswerLost     // the next reset is carried out, but its answer does not come in time
    };

    // What an image ReadData sends after its status reply.
    enum class Sends
    {
        Whole,
        Half,
        Nothing,
        Late // all of it, once the next command has arrived
    };
    // The nth image ReadData from now (1 = the next one) answers with this sense key and sends that much.
    void answerRead(uint8_t sense, Sends sends, int nth = 1) { d_readAnswers.push_back({nth, sense, sends}); }

    // Sub-models 101 to 104: product texts "VA100USB", "VA100RS_", "VA100/3_" (with a serial number)
    // and "VA100/4_".
    explicit Va100Model(int subModel = 103, std::vector<uint8_t> endpoints = {kRead1, kWrite, kRead2});

    int subModel() const { return d_subModel; }
    size_t memorySize() const { return d_front.size(); }
    size_t writePosition() const { return d_write; }

    std::array<uint8_t, 4> config{};
    std::string product;
    std::string dataFw = "2019/03/04";
    std::string inkJet = "IJ-2.1";
    std::string lema = "LM-1.0";
    std::string serial = "VS1000004711";
    std::string board = "B1";

    bool powerCycled = true;
    int busyPolls = 2;
    bool refuseReset = false;
    bool loseResetAnswers = false; // a reset is carried out, but its answer never comes

    // A document: its front and rear as stored columns (columns × 848 bytes); an empty rear is white.
    struct Document
    {
        std::vector<uint8_t> front;
        std::vector<uint8_t> rear;
    };
    void feed(Document document) { d_feeder.push_back(std::move(document)); }
    void clearFeeder() { d_feeder.clear(); }
    virtual size_t documentsWaiting() const { return d_feeder.size(); }
    void script(Fault fault) { d_faults.push_back(fault); }
    // Drops the scripted faults and read answers that have not come yet.
    void clearScript()
    {
        d_faults.clear();
        d_readAnswers.clear();
    }
    void powerCycle();

    const std::vector<std::vector<uint8_t>>& commands() const { return d_commands; }
    void clearCommands() { d_commands.clear(); }
    int resets() const { return d_resets; }

    void received(uint8_t endpoint, const std::vector<uint8_t>& data) override;
    // An image it meant to send late goes with the reset, unless late answers survive it; its memory stays.
    void usbReset() override
    {
        if (!lateAnswersSurviveReset)
            d_late.clear();
    }

protected:
    virtual bool takeDocument(Document* document);

private:
    bool takeFault(Fault fault);
    std::vector<uint8_t> status(uint8_t sense, uint16_t ready = 0, uint32_t front = 0, uint32_t rear = 0) const;
    void testUnit();
    void setWindow(const std::vector<uint8_t>& payload);
    void readData(const std::vector<uint8_t>& block);
    std::vector<uint8_t> inquiry() const;
    void emptyMemory();
    void store(std::vector<uint8_t>& plane, size_t at, const std::vector<uint8_t>& bytes);

    int d_subModel;
    std::vector<uint8_t> d_front, d_rear;
    size_t d_write = 0;
    std::deque<Document> d_feeder;
    std::deque<Fault> d_faults;
    std::vector<std::vector<uint8_t>> d_commands;
    int d_busyLeft = 0;
    int d_reportsLeft = 0;
    bool d_feeding = false;
    bool d_jammed = false;
    bool d_scannedFront = false, d_scannedRear = false;
    uint32_t d_reportedWord = 0;
    int d_resets = 0;
    struct ReadAnswer
    {
        int countdown;
        uint8_t sense;
        Sends sends;
    };
    std::vector<ReadAnswer> d_readAnswers;
    std::vector<uint8_t> d_late;
    Fault d_feedFault{};
    bool d_hasFeedFault = false;
};

// The stored form of a page: a top-down grey image taken as 200-dpi pixels, its columns from right to
// left (the first column fed is the page's right edge), each column from the bottom row up, with
// `margin` black columns before and after and black below the page when it is lower than the sensor.
std::vector<uint8_t> va100StorePage(const uint8_t* page, int width, int height, int stride, int margin = 16);

} // namespace usbsim
