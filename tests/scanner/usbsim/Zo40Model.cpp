/*
 * Simulates a Zo40 unit: received logs each command written to kWrite and answers Inquiry,
 * TestUnit, SetWindow and ReadData with a status reply on kRead1. A document SetWindow takes the
 * next fed document and moves the unit from Idle to Feeding. TestUnit polls then answer BUSY and
 * go on to report the document's length in the Scanned state, until an image ReadData sends the
 * data on kRead2 and returns the unit to Idle. A calibration ReadData sends the per-pixel
 * calibration words on kRead1. Scripted faults are consumed once each by takeFault; zo40ScanPage
 * and zo40RawData build scan lines and their packet form.
 */
#include "Zo40Model.h"

#include "WireBytes.h"

#include <algorithm>
#include <cstring>
#include <libusb.h>

namespace usbsim {

// Packs the samples into 512-byte packets: a 4-byte header with the e13b and cmc7 words
// little-endian, then 254 front/rear sample pairs. 300 samples make (300 + 253) / 254 = 2 packets
// of 1024 bytes in all, the second holding 46 pairs followed by zeros.
std::vector<uint8_t> zo40RawData(const ScanLines& scan, uint16_t e13b, uint16_t cmc7)
{
    const size_t samples = static_cast<size_t>(scan.lines) * kZo40Pixels;
    const size_t packets = (samples + 253) / 254;
    std::vector<uint8_t> data(packets * 512, 0);
    for (size_t k = 0; k < packets; ++k) {
        uint8_t* packet = data.data() + 512 * k;
        packet[0] = static_cast<uint8_t>(e13b);
        packet[1] = static_cast<uint8_t>(e13b >> 8);
        packet[2] = static_cast<uint8_t>(cmc7);
        packet[3] = static_cast<uint8_t>(cmc7 >> 8);
        for (size_t i = 0; i < 254; ++i) {
            size_t s = 254 * k + i;
            if (s >= samples)
                break;
            packet[4 + 2 * i] = scan.front[s];
            packet[5 + 2 * i] = scan.rear[s];
        }
    }
    return data;
}

// There is one line for each page column plus both margins; each line holds kZo40Pixels samples
// from the page's bottom row up, only the bottom kZo40Pixels rows are used, and samples off the
// page stay 0.
ScanLines zo40ScanPage(const uint8_t* page, int width, int height, int stride, int margin)
{
    ScanLines scan;
    scan.lines = width + 2 * margin;
    const size_t total = static_cast<size_t>(scan.lines) * kZo40Pixels;
    scan.front.assign(total, 0);
    scan.rear.assign(total, 0);
    const int rows = std::min(height, kZo40Pixels);
    const int n = scan.lines;
    for (int t = 0; t < n; ++t) {
        // The first line fed becomes the front's rightmost column and the rear's leftmost one.
        int frontX = (n - 1 - t) - margin;
        int rearX = t - margin;
        for (int p = 0; p < rows; ++p) {
            size_t s = static_cast<size_t>(t) * kZo40Pixels + static_cast<size_t>(p);
            if (frontX >= 0 && frontX < width)
                scan.front[s] = page[static_cast<size_t>(height - 1 - p) * static_cast<size_t>(stride) +
                                     static_cast<size_t>(frontX)];
            if (rearX >= 0 && rearX < width)
                scan.rear[s] = 255;
        }
    }
    return scan;
}

// Calibration words for the front pixels come first, then those for the rear; each starts as gain
// 128 with dark 0, in the gain << 7 | dark form that setCalibration writes.
Zo40Model::Zo40Model() : Device(0x1136, 0x3531, {kRead1, kWrite, kRead2}), calibration(2 * kZo40Pixels, 128 << 7) {}

void Zo40Model::setCalibration(int pixel, bool rear, int gain, int dark)
{
    // Dark shares the low seven bits, so it must stay below 128 to leave the gain intact.
    calibration[static_cast<size_t>(pixel + (rear ? kZo40Pixels : 0))] = static_cast<uint16_t>(gain << 7 | dark);
}

void Zo40Model::feed(Document document)
{
    d_feeder.push_back(std::move(document));
}

bool Zo40Model::takeDocument(Document* document)
{
    if (d_feeder.empty())
        return false;
    *document = std::move(d_feeder.front());
    d_feeder.pop_front();
    return true;
}

// Removes only the first match, so each scripted entry fires once.
bool Zo40Model::takeFault(Fault fault)
{
    auto it = std::find(d_faults.begin(), d_faults.end(), fault);
    if (it == d_faults.end())
        return false;
    d_faults.erase(it);
    return true;
}

// Byte 1 is the sense, byte 2 the flags (0x01 document waiting, 0x40 condenser charged, 0x80
// power-cycled), byte 7 the charge level, and bytes 8-11 the length, little-endian.
std::vector<uint8_t> Zo40Model::status(uint8_t sense, uint32_t length) const
{
    std::vector<uint8_t> s(16, 0);
    s[1] = sense;
    s[2] = static_cast<uint8_t>((documentsWaiting() > 0 ? 0x01 : 0) | (condenserCharged ? 0x40 : 0) |
                                (powerCycled ? 0x80 : 0));
    s[7] = chargeLevel;
    putLe32(s, 8, length);
    return s;
}

// The first four bytes are config; texts are cut to their field widths.
std::vector<uint8_t> Zo40Model::inquiry() const
{
    std::vector<uint8_t> r(64, 0);
    std::copy(config.begin(), config.end(), r.begin());
    putText(r, 4, fwName, 8);
    putText(r, 12, fwVersion, 8);
    putText(r, 20, dataFw, 10);
    putText(r, 30, board, 2);
    putText(r, 32, serial, 12);
    putText(r, 44, inkJet, 12);
    return r;
}

void Zo40Model::received(uint8_t endpoint, const std::vector<uint8_t>& data)
{
    if (endpoint != kWrite || data.empty())
        return;
    d_commands.push_back(data);
    // A scripted IllegalCommand answers sense 9 to whatever command comes next, Inquiry included;
    // the command is still logged.
    if (takeFault(Fault::IllegalCommand)) {
        queue(kRead1, status(9));
        return;
    }
    // Inquiry and TestUnit are their opcode sent twice; 0x24 is taken at any length, and setWindow
    // sorts out the payload.
    if (data.size() == 2 && data[0] == 0x12 && data[1] == 0x12)
        queue(kRead1, inquiry());
    else if (data.size() == 2 && data[0] == 0x03 && data[1] == 0x03)
        testUnit();
    else if (data[0] == 0x24)
        setWindow(std::vector<uint8_t>(data.begin() + 1, data.end()));
    else if (data.size() == 16 && data[0] == 0x28)
        readData(data);
    else
        queue(kRead1, status(11));
}

void Zo40Model::testUnit()
{
    if (takeFault(Fault::UnplugDuringStatus)) {
        Bus::instance().unplug(this);
        return;
    }
    // A pending feed fault comes out at the first TestUnit of the feed, before its busy polls; a
    // jam or hardware error then sticks until a reset.
    if (d_state == State::Feeding && d_feedFault != Fault::None) {
        Fault fault = d_feedFault;
        d_feedFault = Fault::None;
        d_state = State::Idle;
        if (fault == Fault::UnplugWhileFeeding) {
            Bus::instance().unplug(this);
            return;
        }
        d_jammed = fault == Fault::PaperJam;
        d_hardwareError = fault == Fault::HardwareError;
    }
    if (d_jammed) {
        queue(kRead1, status(3));
    } else if (d_hardwareError) {
        queue(kRead1, status(4));
    } else if (d_resetBusyLeft > 0) {
        --d_resetBusyLeft;
        queue(kRead1, status(2));
    } else if (d_resetAnswerDue) {
        d_resetAnswerDue = false;
        queue(kRead1, status(resetSense));
    } else if (d_state == State::Feeding && d_busyLeft > 0) {
        --d_busyLeft;
        queue(kRead1, status(2));
    } else if (d_state == State::Feeding || d_state == State::Scanned) {
        d_state = State::Scanned;
        long length =
            d_current.reportedLength >= 0 ? d_current.reportedLength : static_cast<long>(d_current.data.size());
        queue(kRead1, status(0, static_cast<uint32_t>(length)));
    } else if (emptyFeederSense && documentsWaiting() == 0) {
        queue(kRead1, status(6));
    } else {
        queue(kRead1, status(0));
    }
}

void Zo40Model::setWindow(const std::vector<uint8_t>& payload)
{
    if (payload.empty()) {
        queue(kRead1, status(5));
        return;
    }
    // A reset needs a 5-byte payload; 0x02 is accepted at any length, and any other payload must
    // be five bytes.
    if (payload[0] == 0x01 && payload.size() == 5) {
        // Refused resets are counted too.
        ++d_resets;
        if (takeFault(Fault::RefuseReset) || refuseReset) {
            queue(kRead1, status(4));
            return;
        }
        powerCycled = false;
        d_jammed = d_hardwareError = false;
        d_feedFault = Fault::None;
        d_state = State::Idle;
        // With loseResetAnswers nothing is queued and the reset polls are left as they were.
        if (loseResetAnswers)
            return;
        d_resetBusyLeft = resetBusyPolls;
        // With resetBusyPolls 2 and resetSense 6, the reset answers BUSY, the next two TestUnits
        // answer BUSY and the third answers 6; with no busy polls the sense comes in this answer
        // and no delayed one is due.
        d_resetAnswerDue = resetBusyPolls > 0 && resetSense != 0;
        // The answer stays in the unit until the host reads it, after its read gave up waiting.
        if (takeFault(Fault::ResetAnswerLost))
            Bus::instance().injectFault(1, FaultKind::Error, LIBUSB_ERROR_TIMEOUT, kRead1);
        queue(kRead1, status(resetBusyPolls > 0 ? 2 : resetSense));
        return;
    }
    if (payload[0] == 0x02) {
        queue(kRead1, status(0));
        return;
    }
    if (payload.size() != 5) {
        queue(kRead1, status(5));
        return;
    }
    // A document: the flags word says which sides to scan; the model always delivers both.
    Document document;
    if (!takeDocument(&document)) {
        queue(kRead1, status(6));
        return;
    }
    // Every scripted feed fault present is consumed, and the last in this order wins:
    // UnplugWhileFeeding over HardwareError over PaperJam.
    for (Fault f : {Fault::PaperJam, Fault::HardwareError, Fault::UnplugWhileFeeding})
        if (takeFault(f))
            d_feedFault = f;
    d_current = std::move(document);
    d_state = State::Feeding;
    d_busyLeft = busyPolls;
    queue(kRead1, status(busyPolls > 0 ? 2 : 0));
}

void Zo40Model::readData(const std::vector<uint8_t>& command)
{
    const uint8_t type = command[1];
    const uint32_t length = le32(command, 12);
    // Calibration is readable in any state: its status goes first, then either an IO error on
    // kRead1 or a block of the length asked, holding the words little-endian, cut where the block
    // ends and zero past the words.
    if (type == 0xF9) {
        queue(kRead1, status(0));
        if (takeFault(Fault::CalibrationFails)) {
            queueError(kRead1, LIBUSB_ERROR_IO);
            return;
        }
        std::vector<uint8_t> block(length, 0);
        for (size_t i = 0; i < calibration.size() && 2 * i + 1 < block.size(); ++i) {
            block[2 * i] = static_cast<uint8_t>(calibration[i]);
            block[2 * i + 1] = static_cast<uint8_t>(calibration[i] >> 8);
        }
        queueBlock(kRead1, std::move(block));
        return;
    }
    if (type != 0 || d_state != State::Scanned) {
        // Nothing to send: the host that reads data now will wait for ever.
        queue(kRead1, status(5));
        return;
    }
    queue(kRead1, status(0));
    // The block is exactly the length asked: when that is longer than the data it is zero-padded,
    // and when it is shorter the data is cut.
    std::vector<uint8_t> block(length, 0);
    std::copy_n(d_current.data.begin(), std::min<size_t>(length, d_current.data.size()), block.begin());
    if (takeFault(Fault::UnplugDuringData))
        Bus::instance().unplugAfterBytes(this, 16 + unplugAfter); // the status block comes first
    if (takeFault(Fault::DataStopsPartWay)) {
        // The unit stops part-way: nothing ends the block.
        block.resize(std::min(block.size(), stopAfter));
        queue(kRead2, std::move(block), true);
    } else {
        queueBlock(kRead2, std::move(block));
    }
    // Every image read ends the document, so a second read before the next scan answers sense 5.
    d_state = State::Idle;
    d_current = Document();
}

} // namespace usbsim
