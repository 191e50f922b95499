#pragma once
// What the ZO40 and VA100 transports share: finding and opening a unit on the bus into its unit record,
// bulk transfers to and from it, emptying its pipe after a failed transfer, little-endian fields, the text
// fields of an Inquiry reply, and the end of a wait for a busy unit.
#include <chrono>
#include <cstddef>
#include <cstdint>

struct DVInfo;

namespace usbunit {

// Puts a new unit record into a free slot, initialises libusb for it and opens the first device with the
// vendor and product id into it (findAndOpen). False when no record could be made; otherwise the record's
// device handle is null when no such device could be opened.
bool openUnit(uint16_t vendor, uint16_t product, const char* foundText, DVInfo** rec, uint16_t* slot);
// Releases interface 0 of the unit in the slot and destroys its record (which closes the device).
void closeUnit(uint16_t slot);

// Opens the first device with the vendor and product id into the record: its first three endpoints of
// interface 0 as ep_read1, ep_write and ep_read2, interface 0 claimed. A device with fewer than three
// endpoints cannot carry the protocol and is not opened; the record's device handle then stays null.
void findAndOpen(DVInfo* rec, uint16_t vendor, uint16_t product, const char* foundText);

// One bulk transfer with a time limit in milliseconds; true when all `length` bytes moved. A reply shorter
// than asked is as useless as none: its fields would be stale. A transfer that did not move everything
// empties the pipe (emptyPipe) before it returns false.
bool bulkWrite(DVInfo* rec, const uint8_t* data, int length, unsigned timeout);
bool bulkReadExact(DVInfo* rec, uint8_t endpoint, uint8_t* data, int length, unsigned timeout);

// A unit keeps what the host did not read: after a transfer that failed or ran out of time, the rest of
// its answer (a status block, the rest of a slip's data) is still queued, and the next exchange would take
// those bytes for its own reply - the previous slip's data for the next slip. Clears a halt on the unit's
// three endpoints and reads and drops whatever is still queued on the two IN endpoints, until nothing more
// comes within kDrainTimeoutMs. Every exchange that gives up after a failed transfer calls it, so the next
// command (the reset after an error message, or the next slip) starts from an empty pipe.
void emptyPipe(DVInfo* rec);
constexpr unsigned kDrainTimeoutMs = 200;

uint32_t le32(const uint8_t* p);
void putLe32(uint8_t* p, uint32_t v);

// A text field of an Inquiry reply: full width into a zero-filled field, or the field emptied when the
// unit left the text blank.
void takeText(char* field, size_t fieldSize, const uint8_t* text, size_t width);

// The unit's own waits have no end in the protocol; a unit that never stops being BUSY must not hang the
// program, so a busy wait ends once this deadline has passed.
class BusyDeadline
{
public:
    explicit BusyDeadline(int milliseconds)
        : d_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds))
    {
    }
    bool passed() const { return std::chrono::steady_clock::now() >= d_end; }

private:
    std::chrono::steady_clock::time_point d_end;
};

} // namespace usbunit
