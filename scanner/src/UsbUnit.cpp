#include "UsbUnit.h"

#include "Trace.h"
#include "UnitTable.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <libusb.h>
#include <vector>

namespace usbunit {

namespace {

constexpr int kMinimumEndpoints = 3;
constexpr int kUsbDebugLevel = 3;
// Bytes taken from the pipe in one read while it is emptied, and the most it takes in all: a unit that
// never stops sending must not hold the caller for ever (the largest answer is a ZO40 data block of
// under 9 MB). Zero-length reads count too, up to the same number of reads.
constexpr int kDrainPiece = 0x10000;
constexpr long kDrainLimit = 64L << 20;
constexpr int kDrainReads = int(kDrainLimit / kDrainPiece);
// Drains in one clearing of an endpoint in doubt: a failed read ends a drain, and the next one starts over
// with the halts cleared, so that a short run of failures costs no slip.
constexpr int kDrainAttempts = 8;
// Zero-length packets read past behind a block before the look gives up: a unit ends a block with one.
constexpr int kZeroLengthPackets = 4;

long steadyNow()
{
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
long (*s_now)() = steadyNow;

// The pipes of the two products this library drives, and of any other it is asked to open.
struct ProductPipe
{
    uint16_t product;
    PipeState state;
};
ProductPipe s_pipes[4];

void clearHalts(DVInfo* rec)
{
    // A halted endpoint refuses every transfer until the halt is cleared, so the halt goes first.
    for (uint8_t endpoint : {rec->ep_read1, rec->ep_write, rec->ep_read2})
        libusb_clear_halt(rec->udev, endpoint);
}

enum class Drained
{
    Empty,   // a read waited out its time limit having moved nothing, while nothing was owed
    Owed,    // the same while the unit still owed something there: it may come at any time
    Sending, // the unit did not stop sending within the drain's limits
    Unsure,  // a read failed: what was queued may be there still
    Gone     // the unit is no longer on the bus
};

// What a drain found on the reply endpoint: an answer the unit owed came late.
struct ReplyDrain
{
    bool lateAnswer = false;
};

// Reads and drops what waits on the endpoint until a read waits out its time limit having moved nothing,
// or until `deadline`. `owed` is what the unit is known to still send there: bytes on the data endpoint, one
// answer on the reply endpoint (`reply` set), which whatever comes settles.
Drained drain(DVInfo* rec, uint8_t endpoint, long* owed, long deadline, ReplyDrain* reply)
{
    std::vector<uint8_t> scratch(kDrainPiece);
    long dropped = 0;
    Drained found = Drained::Sending;
    for (int reads = 0; reads < kDrainReads && dropped < kDrainLimit && nowMs() < deadline; ++reads) {
        int got = 0;
        const int rc = libusb_bulk_transfer(rec->udev, endpoint, scratch.data(), kDrainPiece, &got, kDrainTimeoutMs);
        if (got > 0) {
            dropped += got;
            if (reply && *owed > 0)
                reply->lateAnswer = true;
            *owed = reply ? 0 : (*owed > got ? *owed - got : 0);
        }
        if (rc == LIBUSB_ERROR_TIMEOUT && got <= 0) {
            found = *owed == 0 ? Drained::Empty : Drained::Owed;
            break;
        }
        // A read that failed proves nothing: what was queued may be there still. Bytes beyond the buffer
        // (an overflow) are dropped with it; a zero-length packet is read past.
        if (rc != 0 && rc != LIBUSB_ERROR_TIMEOUT && rc != LIBUSB_ERROR_OVERFLOW) {
            found = rc == LIBUSB_ERROR_NO_DEVICE ? Drained::Gone : Drained::Unsure;
            break;
        }
    }
    if (found == Drained::Sending)
        TraceText("drain - the unit does not stop sending on endpoint %#x", endpoint);
    if (found == Drained::Owed)
        TraceText("drain - %ld bytes owed on endpoint %#x not come", *owed, endpoint);
    if (dropped > 0)
        TraceText("drain - %ld bytes left on endpoint %#x dropped", dropped, endpoint);
    if (found != Drained::Empty)
        TraceText("drain - endpoint %#x not proven empty", endpoint);
    return found;
}

// Resets the USB device, which drops whatever the unit queued or had under way on its endpoints: nothing is
// owed afterwards, and what is left to prove is that nothing came since. False when the reset failed, or
// when one failed lately and the next is not due yet: the pipe stays as it was, in doubt. False too when the
// device re-enumerated: it was reset, but its handle is dead and closed, and the record has no device any
// more; the next open finds the unit anew.
bool resetDevice(DVInfo* rec)
{
    PipeState& pipe = *rec->pipe;
    if (pipe.resetsFailed > 0 && nowMs() < pipe.nextResetAt) {
        TraceText("resetDevice - %d resets of the USB device failed: the next one not before %ld", pipe.resetsFailed,
                  pipe.nextResetAt);
        return false;
    }
    const int rc = libusb_reset_device(rec->udev);
    if (rc == LIBUSB_ERROR_NOT_FOUND) {
        TraceText("resetDevice - the USB device was reset and is found anew: its handle is closed");
        libusb_close(rec->udev);
        rec->udev = nullptr;
        pipe = PipeState{};
        return false;
    }
    if (rc != 0) {
        ++pipe.resetsFailed;
        const int doublings = std::min(pipe.resetsFailed - 1, 16);
        pipe.nextResetAt = nowMs() + std::min(kFirstResetWaitMs << doublings, kLongestResetWaitMs);
        TraceText("resetDevice - the reset of the USB device failed: %d (%d in a row)", rc, pipe.resetsFailed);
        return false;
    }
    pipe.repliesTrusted = pipe.dataTrusted = false;
    pipe.answersOwed = pipe.dataOwed = 0;
    pipe.resetsFailed = 0;
    TraceText("resetDevice - the USB device was reset: its pipe cleared");
    return true;
}

// The time limit of a command or its reply: the quick look's while the unit is given one.
unsigned exchangeLimit(const PipeState& pipe, unsigned timeout)
{
    const bool quickLook = pipe.unanswered >= 0 && !pipe.quickLookSpent;
    return quickLook && timeout > kQuickLookMs ? kQuickLookMs : timeout;
}

// Drains an endpoint in doubt until it proved empty: again after a failed read, and, where the unit still
// owes something there or does not stop sending, after a reset of the device, which only then can prove it.
// While a reset that failed lately is not due again, an endpoint where the unit owes something is not even
// drained: only the reset could clear it, and the caller is not held. Whatever is owed and comes meanwhile is
// dropped by the next drain.
bool clearEndpoint(DVInfo* rec, uint8_t endpoint, bool* trusted, long* owed, ReplyDrain* reply)
{
    PipeState& pipe = *rec->pipe;
    pipe.refusal = 0;
    if (*trusted && rec->udev)
        return true;
    const bool resetDue = pipe.resetsFailed == 0 || nowMs() >= pipe.nextResetAt;
    long deadline = nowMs() + kClearingLimitMs;
    bool reset = false;
    for (int attempt = 0;
         !*trusted && rec->udev && (resetDue || *owed == 0) && attempt < kDrainAttempts && nowMs() < deadline;
         ++attempt) {
        clearHalts(rec);
        const Drained found = drain(rec, endpoint, owed, deadline, reply);
        if (found == Drained::Gone) {
            // Nothing to clear on a unit that is gone: the exchange fails as with any unit pulled out.
            TraceText("clearEndpoint - the unit is gone");
            return false;
        }
        if (found == Drained::Empty) {
            *trusted = true;
        } else if (found != Drained::Unsure) {
            if (reset || !resetDevice(rec))
                break;
            reset = true;
            // What is left to prove after the reset gets its own time.
            deadline = nowMs() + kClearingLimitMs;
        }
    }
    if (*trusted && rec->udev) {
        // What needed the resets is cleared once nothing is owed any more, however it went.
        if (pipe.answersOwed == 0 && pipe.dataOwed == 0)
            pipe.resetsFailed = 0;
        return true;
    }
    pipe.refusal = pipe.resetsFailed >= kResetsBeforeStuck ? kUnitStuck : kPipeInDoubt;
    TraceText("clearEndpoint - endpoint %#x in doubt: nothing sent (%d)", endpoint, pipe.refusal);
    return false;
}

} // namespace

PipeState& pipeOf(uint16_t product)
{
    for (ProductPipe& p : s_pipes)
        if (p.product == product)
            return p.state;
    for (ProductPipe& p : s_pipes) {
        if (p.product == 0) {
            p.product = product;
            return p.state;
        }
    }
    // More products than this library drives: the last place serves them all, in doubt as long as any is.
    return s_pipes[sizeof s_pipes / sizeof s_pipes[0] - 1].state;
}

void forgetPipes()
{
    for (ProductPipe& p : s_pipes)
        p = ProductPipe{};
}

bool openUnit(uint16_t vendor, uint16_t product, const char* foundText, DVInfo** rec, uint16_t* slot)
{
    if (CreateLSInfo(rec, slot) != 0) {
        TraceText("USB_Open(1) returns USBLS_SYSTEM_ERR");
        return false;
    }
    (*rec)->pipe = &pipeOf(product);
    TraceText("USB_Open(1)");
    if (libusb_init(nullptr) != 0) {
        TraceText("libusb_init() failed");
        return true;
    }
    (*rec)->holdsUsbContext = true;
    libusb_set_option(nullptr, LIBUSB_OPTION_LOG_LEVEL, kUsbDebugLevel);
    findAndOpen(*rec, vendor, product, foundText);
    return true;
}

void closeUnit(uint16_t slot)
{
    DVInfo* rec = GetLSInfoPointer(slot);
    if (rec && rec->udev)
        libusb_release_interface(rec->udev, 0);
    DestroyLSInfo(slot);
}

void findAndOpen(DVInfo* rec, uint16_t vendor, uint16_t product, const char* foundText)
{
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(nullptr, &list);
    if (count < 0) {
        TraceText("libusb_get_device_list() failed");
        return;
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(list[i], &desc) != 0) {
            TraceText("libusb_get_device_descriptor() failed");
            continue;
        }
        TraceText("desc.idVendor = %#x, desc.idProduct = %#x", desc.idVendor, desc.idProduct);
        if (desc.idVendor != vendor || desc.idProduct != product)
            continue;

        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(list[i], &config) != 0 || !config)
            break;
        bool usable = false;
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
            if (alt.bNumEndpoints >= kMinimumEndpoints) {
                rec->ep_read1 = alt.endpoint[0].bEndpointAddress;
                rec->ep_write = alt.endpoint[1].bEndpointAddress;
                rec->ep_read2 = alt.endpoint[2].bEndpointAddress;
                usable = true;
            }
            TraceText("USB_Open() *-* bNumInterfaces = %d, bNumEndpoints = %d, pipe 1 = %#x, pipe 2 = %#x, pipe 3 = "
                      "%#x",
                      config->bNumInterfaces, alt.bNumEndpoints, rec->ep_read1, rec->ep_write, rec->ep_read2);
        }
        libusb_free_config_descriptor(config);
        if (!usable)
            break;

        if (libusb_open(list[i], &rec->udev) == 0 && rec->udev) {
            if (libusb_claim_interface(rec->udev, 0) != 0)
                TraceText("libusb_claim_interface() failed");
            rec->productId = product;
            TraceText("%s", foundText);
            // A unit at another place than before was plugged in anew, or came back after a reset of its
            // device: it owes nothing.
            const unsigned located =
                1u << 16 | unsigned(libusb_get_bus_number(list[i])) << 8 | unsigned(libusb_get_device_address(list[i]));
            if (rec->pipe && rec->pipe->located != located) {
                if (rec->pipe->located != 0)
                    TraceText("findAndOpen - the unit is found at another place on the bus: it owes nothing");
                *rec->pipe = PipeState{};
                rec->pipe->located = located;
            }
        } else {
            rec->udev = nullptr;
            TraceText("libusb_open() failed");
        }
        break;
    }
    libusb_free_device_list(list, 1);
    // No such unit on the bus: whatever one held went with it, and one plugged in later is not known.
    if (!rec->udev && rec->pipe)
        *rec->pipe = PipeState{};
}

bool bulkWrite(DVInfo* rec, const uint8_t* data, int length, unsigned timeout)
{
    if (!repliesClear(rec)) {
        TraceText("bulkWrite - the reply endpoint is in doubt: nothing sent");
        return false;
    }
    rec->pipe->asked = length > 0 ? data[0] : -1;
    int sent = 0;
    int rc = libusb_bulk_transfer(rec->udev, rec->ep_write, const_cast<uint8_t*>(data), length, &sent,
                                  exchangeLimit(*rec->pipe, timeout));
    if (rc == 0 && sent == length)
        return true;
    transferFailed(rec, rec->ep_write, rc, sent);
    return false;
}

bool bulkReadExact(DVInfo* rec, uint8_t endpoint, uint8_t* data, int length, unsigned timeout)
{
    const bool reply = endpoint == rec->ep_read1;
    int got = 0;
    int rc = libusb_bulk_transfer(rec->udev, endpoint, data, length, &got,
                                  reply ? exchangeLimit(*rec->pipe, timeout) : timeout);
    PipeState& pipe = *rec->pipe;
    if (reply && got > 0 && pipe.asked == pipe.unanswered) {
        // The unit answers again what it left unanswered: it answers in time.
        pipe.unanswered = -1;
        pipe.quickLookSpent = false;
    }
    if (rc == 0 && got == length)
        return true;
    transferFailed(rec, endpoint, rc, got);
    return false;
}

void transferFailed(DVInfo* rec, uint8_t endpoint, int result, int moved)
{
    PipeState& pipe = *rec->pipe;
    if (result == LIBUSB_ERROR_TIMEOUT && moved <= 0) {
        // The quick look, when one was given, is spent; a first command left unanswered earns one.
        if (pipe.unanswered >= 0)
            pipe.quickLookSpent = true;
        pipe.unanswered = pipe.asked;
        TraceText("transferFailed - command %#x unanswered, quick look %s", pipe.asked,
                  pipe.quickLookSpent ? "spent" : "next");
    }
    if (endpoint != rec->ep_read2)
        pipe.answersOwed = 1;
    pipe.repliesTrusted = pipe.dataTrusted = false;
    if (!rec->udev)
        return;
    clearHalts(rec);
    if (drain(rec, rec->ep_read2, &pipe.dataOwed, nowMs() + kClearingLimitMs, nullptr) == Drained::Empty)
        pipe.dataTrusted = true;
}

bool repliesClear(DVInfo* rec)
{
    PipeState& pipe = *rec->pipe;
    ReplyDrain reply;
    const bool clear = clearEndpoint(rec, rec->ep_read1, &pipe.repliesTrusted, &pipe.answersOwed, &reply);
    if (reply.lateAnswer && pipe.unanswered >= 0) {
        // The unit sent what it owed, only late: it answers, if slowly, and gets its whole time limits.
        TraceText("repliesClear - command %#x answered late: no quick look", pipe.unanswered);
        pipe.unanswered = -1;
        pipe.quickLookSpent = false;
    }
    return clear;
}

bool dataClear(DVInfo* rec)
{
    PipeState& pipe = *rec->pipe;
    return clearEndpoint(rec, rec->ep_read2, &pipe.dataTrusted, &pipe.dataOwed, nullptr);
}

bool nothingOwed(DVInfo* rec)
{
    const PipeState& pipe = *rec->pipe;
    return (pipe.answersOwed == 0 || repliesClear(rec)) && (pipe.dataOwed == 0 || dataClear(rec));
}

int16_t refusal(const DVInfo* rec)
{
    return rec->pipe->refusal;
}

int16_t notSent(const DVInfo* rec, int16_t failed)
{
    return rec->pipe->refusal != 0 ? rec->pipe->refusal : failed;
}

void dataExpected(DVInfo* rec, long bytes)
{
    rec->pipe->dataOwed += bytes;
}

void dataReceived(DVInfo* rec, long bytes)
{
    PipeState& pipe = *rec->pipe;
    pipe.dataOwed = pipe.dataOwed > bytes ? pipe.dataOwed - bytes : 0;
}

int readPiece(DVInfo* rec, uint8_t endpoint, uint8_t* data, int length, int* got, unsigned timeout, bool started)
{
    int rc = 0;
    for (int zeroLength = 0; zeroLength <= kZeroLengthPackets; ++zeroLength) {
        *got = 0;
        rc = libusb_bulk_transfer(rec->udev, endpoint, data, length, got, timeout);
        if (started || rc != 0 || *got != 0)
            break;
        TraceText("readPiece - a zero-length packet on endpoint %#x, read past", endpoint);
    }
    return rc;
}

bool nothingBehind(DVInfo* rec, long length)
{
    PipeState& pipe = *rec->pipe;
    std::vector<uint8_t> scratch(kDrainPiece);
    int got = 0;
    // A block that fills its last packet may end with a zero-length packet: it carries no data, and the
    // look goes on behind it, as before a block's first byte. A unit that sends nothing else for ever proves
    // nothing.
    const int rc = readPiece(rec, rec->ep_read2, scratch.data(), kDrainPiece, &got, kDrainTimeoutMs, false);
    if (rc == LIBUSB_ERROR_TIMEOUT && got <= 0 && pipe.dataOwed == 0) {
        pipe.dataTrusted = true;
        return true;
    }
    TraceText("nothingBehind - %d bytes behind a block of %ld on endpoint %#x (%d): the data ran behind", got, length,
              rec->ep_read2, rc);
    pipe.dataOwed = std::max(pipe.dataOwed, length);
    pipe.dataTrusted = false;
    return false;
}

long nowMs()
{
    return s_now();
}

void setClock(long (*now)())
{
    s_now = now ? now : steadyNow;
}

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void putLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void takeText(char* field, size_t fieldSize, const uint8_t* text, size_t width)
{
    memset(field, 0, fieldSize);
    if (text[0] == 0 || text[0] == ' ')
        return;
    memcpy(field, text, width);
}

} // namespace usbunit
