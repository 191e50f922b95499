#pragma once
// What the ZO40 and VA100 transports share: finding and opening a unit on the bus into its unit record,
// bulk transfers to and from it, what the host can vouch for in its pipe, little-endian fields, the text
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

// What the host can vouch for in a unit's pipe. A unit keeps what the host did not read: after an exchange
// that failed or ran out of time, the rest of its answer (a status block, the rest of a slip's data) may
// still be queued, or still come, and the next exchange would take those bytes for its own reply - the data
// of the slip before for the next slip. So after any failed transfer both IN endpoints are in doubt, and
// only a drain proves an endpoint empty again: reads that drop whatever comes until one waits out its time
// limit having moved nothing while nothing is owed there, the normal answer of a unit with nothing to send.
// A read that fails proves nothing (what was queued is still there), nor does a drain that reaches its
// limits. What the unit owes - the answer to a command it was sent and did not answer, the rest of a data
// block the host asked for and stopped reading - may come at any time, seconds or minutes late: a read that
// runs out of time while something is owed proves nothing either, however long the unit has been silent.
// Only a reset of the USB device clears the pipe then: it drops whatever the unit queued or had under way
// on its endpoints. A reset that fails leaves the pipe in doubt. (The unit's own reset command is no help: it
// is answered on the pipe it is meant to clear, and whether it drops what the unit queued is not known.)
// A reset may also make the device re-enumerate (the reset answers LIBUSB_ERROR_NOT_FOUND): it was reset and
// owes nothing, but its handle is dead; it is closed, and the unit is found anew by the next open, as any
// unit plugged in. A reset that keeps failing is tried at growing intervals only; after kResetsBeforeStuck
// of them in a row the unit is stuck: only unplugging it, or switching it off and on, helps now, unless
// what it owes still comes.
//
// No command is written while the reply endpoint is in doubt, and no image is read while the data endpoint
// is: each first drains it, and fails without sending anything when the drain cannot prove it empty: the
// exchange answers kPipeInDoubt, or kUnitStuck. And once a data block was read whole, anything more on the
// data endpoint means the data ran behind, so that what was read as the block's start may be an earlier
// block's end: the block is refused, and the pipe stays in doubt.
//
// The doubt belongs to the unit, not to its record: a close and a new open change nothing of what the unit
// holds. It is kept per product (the library drives one unit of each model) from the library's load, when
// nothing is known and the pipe is in doubt, until the unit is found gone, or found at another address on
// the bus (plugged in anew, or come back after a reset): such a unit starts in doubt again, owing nothing.
//
// Beside it, whether the unit answers in time. A unit that leaves one exchange unanswered is most often
// fine again at once (an answer lost on the bus), but one that stays silent would make every exchange wait
// out its whole time limit on the caller's thread. So after a command left unanswered, the unit's next
// command exchanges get a quick look: they wait kQuickLookMs for the answer (a unit that is well answers a
// status, reset or Inquiry request within milliseconds, BUSY when it is busy) until the unit has answered
// that command again. One quick look that goes unanswered as well ends them: from then on every exchange
// waits its whole limit again, so that a unit that is merely slow is still found; so does an answer that
// the unit owed and sent late, found by the drain before the next command: the unit answers, if slowly.
// Data keep their whole limit always.
struct PipeState
{
    bool repliesTrusted = false;
    bool dataTrusted = false;
    long answersOwed = 0; // answers the unit may still send on the reply endpoint: none, or one
    long dataOwed = 0;    // bytes the unit may still send on the data endpoint
    int asked = -1;       // the command (its first byte) of the exchange under way
    int unanswered = -1;  // the command the unit last left unanswered, -1 while it answers
    bool quickLookSpent = false;
    int resetsFailed = 0; // resets of the USB device that failed in a row
    long nextResetAt = 0; // after a failed one: no reset before this time
    int16_t refusal = 0;  // why the last exchange sent nothing: kPipeInDoubt or kUnitStuck; 0 when it did
    unsigned located = 0; // where on the bus the unit was found (bus number and address), 0 when unknown
};
// Transport replies of an exchange that sent nothing because the unit's pipe could not be proven clear:
// it still owes something there (or did not stop sending, or was being found anew), and a reset of the device
// may clear it later; or the resets have failed kResetsBeforeStuck times in a row.
constexpr int16_t kPipeInDoubt = 133;
constexpr int16_t kUnitStuck = 134;
constexpr int kResetsBeforeStuck = 3;
// The wait before a reset after one that failed: doubled with every further failure, up to the longest.
constexpr long kFirstResetWaitMs = 1000;
constexpr long kLongestResetWaitMs = 60000;
PipeState& pipeOf(uint16_t product);
// Back to the state at load: every pipe in doubt, nothing owed.
void forgetPipes();

// One bulk transfer with a time limit in milliseconds; true when all `length` bytes moved. A reply shorter
// than asked is as useless as none: its fields would be stale. A transfer that did not move everything
// empties the pipe (transferFailed) before it returns false. A command is written only once the reply
// endpoint is clear (repliesClear); otherwise nothing is sent and bulkWrite returns false. A command and
// its reply wait the quick look's limit instead of `timeout` while the unit is given one. A command that
// did not go through whole may have reached the unit all the same, and a reply that did not come whole may
// still come: either way the unit owes an answer.
bool bulkWrite(DVInfo* rec, const uint8_t* data, int length, unsigned timeout);
bool bulkReadExact(DVInfo* rec, uint8_t endpoint, uint8_t* data, int length, unsigned timeout);
constexpr unsigned kQuickLookMs = 1000;

// A transfer on `endpoint` of the exchange under way failed with the libusb `result` after moving `moved`
// bytes: when it ran out of time without a byte, the unit left the exchange unanswered. Both IN endpoints
// are then in doubt, their halts are cleared and the data endpoint is drained once (trusted afterwards when
// it proved empty); the reply endpoint is drained before the next command. A failure on the command or the
// reply endpoint leaves an answer owed.
void transferFailed(DVInfo* rec, uint8_t endpoint, int result, int moved);
constexpr unsigned kDrainTimeoutMs = 200;
// The longest a drain goes on: a unit that keeps sending, however slowly, must not hold the caller. A clearing
// of an endpoint drains at most twice that long, once before a reset of the device and once after it.
constexpr long kClearingLimitMs = 2000;

// True when nothing waits on the reply (data) endpoint: at once when it is trusted, otherwise after drains
// that proved it empty, and, when the unit still owed something there or did not stop sending, a reset of
// the device before them. An endpoint that cannot be proven empty stays in doubt, and the caller sends
// nothing.
bool repliesClear(DVInfo* rec);
bool dataClear(DVInfo* rec);
// Before a unit just opened is asked anything: what it still owes on either endpoint is cleared. False when it
// cannot be; the open then fails with refusal().
bool nothingOwed(DVInfo* rec);
// Why the last command write, or the last clearing of the data endpoint, sent nothing: kPipeInDoubt or
// kUnitStuck; 0 when the write failed on the bus instead (or did not fail). A transport answers it in place of
// its failed-transfer reply: the unit was sent nothing.
int16_t refusal(const DVInfo* rec);
// The reply of an exchange whose command or data read did not go out: the refusal, or the transport's reply
// `failed` for a transfer that failed.
int16_t notSent(const DVInfo* rec, int16_t failed);
// An exchange asks the unit for `bytes` on the data endpoint; every byte read there counts against them.
// Whatever is not read when the exchange ends, whichever way, is still owed.
void dataExpected(DVInfo* rec, long bytes);
void dataReceived(DVInfo* rec, long bytes);
// One read of a piece of a data block, as libusb_bulk_transfer: a zero-length packet before the block's first
// byte (`started` false) ends an earlier block and carries no data: it is read past, a few at the most.
int readPiece(DVInfo* rec, uint8_t endpoint, uint8_t* data, int length, int* got, unsigned timeout, bool started);
// A data block of `length` bytes was read whole: true when nothing follows it on the data endpoint, which is
// then proven empty (a zero-length packet that ends the block is no data). Otherwise the data ran behind:
// the block must be refused, and up to a block's worth may still come.
bool nothingBehind(DVInfo* rec, long length);

// The library's clock for the time bounds of its drains, in milliseconds: the system's steady clock, or the
// simulated bus's in the tests.
long nowMs();
void setClock(long (*now)());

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
