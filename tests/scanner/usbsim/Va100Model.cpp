/*
 * Simulates a VA100 unit: received logs each command written to kWrite and answers it with a
 * status reply on kRead1, and an image ReadData also sends its data on kRead2. A document
 * SetWindow draws the next fed document into two circular memory planes, front and rear, and
 * starts a feed that TestUnit polls walk through: BUSY first, then two reports of the write
 * position. Scripted faults are consumed one at a time by takeFault, scripted read answers count
 * down over image reads, and a reset empties the memory and clears the feed state. va100StorePage
 * turns a top-down page into the column form a document carries.
 */
#include "Va100Model.h"

#include "WireBytes.h"

#include <algorithm>
#include <cstring>
#include <libusb.h>

namespace usbsim {

namespace {

// Sub-models other than 101, 102 and 104 all get the 103 text.
std::string productOf(int subModel)
{
    switch (subModel) {
    case 101:
        return "VA100USB01";
    case 102:
        return "VA100RS_01";
    case 104:
        return "VA100/4_01";
    default:
        return "VA100/3_45"; // a 103 that reports its serial number
    }
}

} // namespace

// Each stored column holds kVa100Column bytes from the page's bottom row up; rows more than 848
// above the bottom are dropped, and rows the page lacks stay 0. With width 3 and margin 1 there
// are 5 columns: t = 0 gives x = 3, outside, so black; t = 1 gives x = 2, the rightmost page
// column; t = 3 gives x = 0; t = 4 is black again.
std::vector<uint8_t> va100StorePage(const uint8_t* page, int width, int height, int stride, int margin)
{
    const int columns = width + 2 * margin;
    std::vector<uint8_t> stored(static_cast<size_t>(columns) * kVa100Column, 0);
    for (int t = 0; t < columns; ++t) {
        const int x = width - 1 - (t - margin);
        if (x < 0 || x >= width)
            continue;
        for (int p = 0; p < kVa100Column && p < height; ++p)
            stored[static_cast<size_t>(t) * kVa100Column + static_cast<size_t>(p)] =
                page[static_cast<size_t>(height - 1 - p) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
    }
    return stored;
}

Va100Model::Va100Model(int subModel, std::vector<uint8_t> endpoints)
    : Device(0x1136, 0x3231, std::move(endpoints)), product(productOf(subModel)), d_subModel(subModel)
{
    // Both planes get the same size, so any address valid in one is valid in the other.
    const size_t size = (subModel == 103 || subModel == 104) ? 0x400000 : 0x800000;
    d_front.assign(size, 0);
    d_rear.assign(size, 0);
}

void Va100Model::powerCycle()
{
    // Status byte 2 reports this as 0x80 until the next reset.
    powerCycled = true;
    emptyMemory();
}

void Va100Model::emptyMemory()
{
    std::fill(d_front.begin(), d_front.end(), 0);
    std::fill(d_rear.begin(), d_rear.end(), 0);
    d_write = 0;
}

// Protected and virtual, so a subclass can supply documents another way; this one hands out fed
// documents in order.
bool Va100Model::takeDocument(Document* document)
{
    if (d_feeder.empty())
        return false;
    *document = std::move(d_feeder.front());
    d_feeder.pop_front();
    return true;
}

// Removes only the first matching entry, so a fault scripted twice fires on two occasions.
bool Va100Model::takeFault(Fault fault)
{
    auto it = std::find(d_faults.begin(), d_faults.end(), fault);
    if (it == d_faults.end())
        return false;
    d_faults.erase(it);
    return true;
}

// Byte 1 is the sense key, byte 2 the flags, bytes 6-7 the ready word and 8-11 the front word, all
// little-endian, and 12-15 the rear word; sub-model 101 cuts the reply to 12 bytes, which drops
// the rear word.
std::vector<uint8_t> Va100Model::status(uint8_t sense, uint16_t ready, uint32_t front, uint32_t rear) const
{
    std::vector<uint8_t> s(16, 0);
    s[1] = sense;
    s[2] = static_cast<uint8_t>((documentsWaiting() > 0 ? 0x03 : 0) | (powerCycled ? 0x80 : 0));
    s[6] = static_cast<uint8_t>(ready);
    s[7] = static_cast<uint8_t>(ready >> 8);
    putLe32(s, 8, front);
    putLe32(s, 12, rear);
    if (d_subModel == 101)
        s.resize(12);
    return s;
}

// The first four bytes are the config bytes; texts are cut to their field widths and otherwise
// keep the zeros already there.
std::vector<uint8_t> Va100Model::inquiry() const
{
    std::vector<uint8_t> r(68, 0);
    std::copy(config.begin(), config.end(), r.begin());
    putText(r, 4, product, 10);
    putText(r, 14, dataFw, 10);
    putText(r, 24, inkJet, 10);
    putText(r, 34, lema, 10);
    putText(r, 44, serial, 12);
    putText(r, 56, board, 2);
    return r;
}

void Va100Model::received(uint8_t endpoint, const std::vector<uint8_t>& data)
{
    if (endpoint != kWrite || data.empty())
        return;
    // An image held back for Late goes out on kRead2 before the new command is handled; clear
    // leaves the moved-from vector empty for the next check.
    if (!d_late.empty()) {
        queueBlock(kRead2, std::move(d_late));
        d_late.clear();
    }
    d_commands.push_back(data);
    // Inquiry and TestUnit must be exactly one byte and ReadData 16 bytes, but 0x24 is taken at
    // any length and setWindow checks its payload; anything else answers sense 11.
    if (data.size() == 1 && data[0] == 0x12)
        queue(kRead1, inquiry());
    else if (data.size() == 1 && data[0] == 0x03)
        testUnit();
    else if (data[0] == 0x24)
        setWindow(std::vector<uint8_t>(data.begin() + 1, data.end()));
    else if (data.size() == 16 && data[0] == 0x28)
        readData(data);
    else
        queue(kRead1, status(11));
}

void Va100Model::testUnit()
{
    // A scripted unplug wins over everything and queues no reply.
    if (takeFault(Fault::UnplugDuringStatus)) {
        Bus::instance().unplug(this);
        return;
    }
    // The branches go in priority order: a jam sticks until a reset, busy polls come before a
    // pending jam turns into a jam, and only then do the two reports run; after the second report
    // the feed ends and TestUnit answers 0.
    if (d_jammed) {
        queue(kRead1, status(3));
    } else if (d_feeding && d_busyLeft > 0) {
        --d_busyLeft;
        queue(kRead1, status(2));
    } else if (d_feeding && d_hasFeedFault && d_feedFault == Fault::PaperJam) {
        d_feeding = d_hasFeedFault = false;
        d_jammed = true;
        queue(kRead1, status(3));
    } else if (d_feeding && d_reportsLeft > 0) {
        --d_reportsLeft;
        const uint8_t sense = d_hasFeedFault && d_feedFault == Fault::Status25AtScan ? 25 : 0;
        if (d_hasFeedFault && d_feedFault == Fault::SilentScan)
            queue(kRead1, status(0));
        else
            queue(kRead1,
                  status(sense, 1, d_scannedFront ? d_reportedWord : 0, d_scannedRear ? d_reportedWord : 0));
        if (d_reportsLeft == 0)
            d_feeding = d_hasFeedFault = false;
    } else {
        queue(kRead1, status(0));
    }
}

// Writes wrap at the plane's end, so a document that crosses the end continues at address 0.
void Va100Model::store(std::vector<uint8_t>& plane, size_t at, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        plane[(at + i) % plane.size()] = bytes[i];
}

void Va100Model::setWindow(const std::vector<uint8_t>& payload)
{
    // The payload is the command without its opcode, so a valid SetWindow is six bytes.
    if (payload.size() != 5) {
        queue(kRead1, status(5));
        return;
    }
    if (payload[0] == 0x01) {
        // Refused resets are counted too.
        ++d_resets;
        if (takeFault(Fault::RefuseReset) || refuseReset) {
            queue(kRead1, status(4));
            return;
        }
        powerCycled = false;
        d_jammed = d_feeding = d_hasFeedFault = false;
        emptyMemory();
        // With loseResetAnswers the reset still takes effect but queues no reply.
        if (loseResetAnswers)
            return;
        if (takeFault(Fault::ResetAnswerLost))
            Bus::instance().injectFault(1, FaultKind::Error, LIBUSB_ERROR_TIMEOUT, kRead1);
        queue(kRead1, status(0));
        return;
    }
    const uint32_t flags = le32(payload, 0);
    Document document;
    if (!takeDocument(&document)) {
        queue(kRead1, status(6));
        return;
    }
    // Every scripted feed fault present is consumed, but only the last one taken in this order
    // stays in force: with PaperJam and SilentScan both scripted, the document scans silently and
    // the jam is lost.
    for (Fault f : {Fault::PaperJam, Fault::SilentScan, Fault::WordBeyondMemory, Fault::Status25AtScan}) {
        if (takeFault(f)) {
            d_feedFault = f;
            d_hasFeedFault = true;
        }
    }
    // Either bit of 0x30000 selects the front and either bit of 0xC0000 the rear; sub-model 101
    // never reports a rear word.
    d_scannedFront = (flags & 0x30000) != 0;
    d_scannedRear = (flags & 0xC0000) != 0 && d_subModel != 101;
    if (document.rear.empty())
        document.rear.assign(document.front.size(), 255);
    store(d_front, d_write, document.front);
    store(d_rear, d_write, document.rear);
    // Both planes are written at the same address, and the position advances by the front's
    // length. On a 0x400000-byte memory at position 0, a 100-column document of 84800 bytes leaves
    // both the position and the reported word at 84800.
    d_write = (d_write + document.front.size()) % d_front.size();
    d_reportedWord = static_cast<uint32_t>(d_write);
    if (d_hasFeedFault && d_feedFault == Fault::WordBeyondMemory)
        d_reportedWord = static_cast<uint32_t>(d_front.size() + 848);
    d_feeding = true;
    d_busyLeft = busyPolls;
    d_reportsLeft = 2;
    // With busyPolls 0 the first TestUnit already reports.
    queue(kRead1, status(busyPolls > 0 ? 2 : 0));
}

void Va100Model::readData(const std::vector<uint8_t>& block)
{
    // Byte 1 must be 0, byte 2 is the depth (1 packs two pixels a byte), byte 3 has bit 0x01 for
    // the rear and 0x10 for 200 dpi, bytes 4-7 are the address, 10-11 the column length up to 848,
    // and 12-15 the byte count.
    const uint8_t depth = block[2];
    const bool rear = (block[3] & 0x01) != 0;
    const bool dpi200 = (block[3] & 0x10) != 0;
    size_t address = le32(block, 4);
    const size_t columnLength = static_cast<size_t>(block[10] | block[11] << 8);
    const size_t count = le32(block, 12);
    if (block[1] != 0 || columnLength == 0 || columnLength > kVa100Column || address >= d_front.size()) {
        queue(kRead1, status(5));
        return;
    }
    uint8_t sense = 0;
    Sends sends = Sends::Whole;
    // Both refusals are consumed if scripted; status 25 wins over BUSY when both are.
    for (auto refusal :
         {std::make_pair(Fault::ReadBusy, uint8_t(2)), std::make_pair(Fault::ReadStatus25, uint8_t(25))}) {
        if (takeFault(refusal.first)) {
            sense = refusal.second;
            sends = Sends::Nothing;
        }
    }
    // Every scripted answer counts this read; those that reach zero apply, the later one in the
    // list winning, and are then dropped.
    for (ReadAnswer& a : d_readAnswers) {
        if (--a.countdown == 0) {
            sense = a.sense;
            sends = a.sends;
        }
    }
    d_readAnswers.erase(std::remove_if(d_readAnswers.begin(), d_readAnswers.end(),
                                       [](const ReadAnswer& a) { return a.countdown <= 0; }),
                        d_readAnswers.end());
    // The status reply always goes first, whether or not data follows.
    queue(kRead1, status(sense));
    if (sends == Sends::Nothing)
        return;
    const std::vector<uint8_t>& plane = rear ? d_rear : d_front;
    // At 100 dpi every second pixel is taken and the address skips a column. A column length of
    // 848 gives 424 pixels, which depth 1 packs into 212 bytes.
    const size_t step = dpi200 ? 1 : 2;
    std::vector<uint8_t> out;
    out.reserve(count);
    // Columns are taken until exactly count bytes are out, and addresses wrap at the plane's end.
    while (out.size() < count) {
        std::vector<uint8_t> column;
        for (size_t p = 0; p < columnLength; p += step)
            column.push_back(plane[(address + p) % plane.size()]);
        address += step * kVa100Column;
        if (depth == 1) {
            for (size_t p = 0; p < column.size() && out.size() < count; p += 2) {
                const uint8_t second = p + 1 < column.size() ? column[p + 1] : 0;
                // The first pixel's high nibble becomes the low nibble; an odd last pixel is
                // paired with 0.
                out.push_back(static_cast<uint8_t>((column[p] >> 4) | (second & 0xF0)));
            }
        } else {
            for (size_t p = 0; p < column.size() && out.size() < count; ++p)
                out.push_back(column[p]);
        }
    }
    if (sends == Sends::Half) {
        // A block cut short is no whole block: nothing ends it.
        out.resize(out.size() / 2);
        queue(kRead2, std::move(out), true);
    } else if (sends == Sends::Late) {
        // Held until received sees the next command, or dropped by a USB reset.
        d_late = std::move(out);
    } else {
        queueBlock(kRead2, std::move(out));
    }
}

} // namespace usbsim
