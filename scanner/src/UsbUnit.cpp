#include "UsbUnit.h"

#include "Trace.h"
#include "UnitTable.h"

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

// Reads and drops what waits on the endpoint; true when it proved empty. `owed` are bytes the unit is known
// to still send there (none on the reply endpoint): while any are owed a read that runs out of time proves
// nothing, and a patient drain reads on; `silent` counts such reads in a row, across drains. A drain that
// is not patient stops at the first of them: the caller looks again before it relies on the endpoint.
bool drain(DVInfo* rec, uint8_t endpoint, long* owed, int* silent, bool patient)
{
    std::vector<uint8_t> scratch(kDrainPiece);
    long dropped = 0;
    bool empty = false;
    for (int reads = 0; reads < kDrainReads && dropped < kDrainLimit; ++reads) {
        int got = 0;
        const int rc = libusb_bulk_transfer(rec->udev, endpoint, scratch.data(), kDrainPiece, &got, kDrainTimeoutMs);
        if (got > 0) {
            dropped += got;
            *owed = *owed > got ? *owed - got : 0;
            *silent = 0;
        }
        if (rc == LIBUSB_ERROR_TIMEOUT && got <= 0) {
            if (*owed == 0) {
                empty = true;
                break;
            }
            if (++*silent >= kOwedPatienceReads) {
                TraceText("drain - %ld bytes owed on endpoint %#x never came: given up", *owed, endpoint);
                *owed = 0;
                *silent = 0;
                empty = true;
                break;
            }
            if (!patient)
                break;
            continue;
        }
        // A read that failed proves nothing: what was queued may be there still. Bytes beyond the buffer
        // (an overflow) are dropped with it; a zero-length packet is read past.
        if (rc != 0 && rc != LIBUSB_ERROR_TIMEOUT && rc != LIBUSB_ERROR_OVERFLOW)
            break;
    }
    if (dropped >= kDrainLimit)
        TraceText("drain - the unit does not stop sending on endpoint %#x", endpoint);
    if (dropped > 0)
        TraceText("drain - %ld bytes left on endpoint %#x dropped", dropped, endpoint);
    if (!empty)
        TraceText("drain - endpoint %#x not proven empty", endpoint);
    return empty;
}

// The time limit of a command or its reply: the quick look's while the unit is given one.
unsigned exchangeLimit(const PipeState& pipe, unsigned timeout)
{
    const bool quickLook = pipe.unanswered >= 0 && !pipe.quickLookSpent;
    return quickLook && timeout > kQuickLookMs ? kQuickLookMs : timeout;
}

// Drains an endpoint in doubt, patiently and again after a failed read, until it proved empty.
bool clearEndpoint(DVInfo* rec, uint8_t endpoint, bool* trusted, long* owed, int* silent)
{
    for (int attempt = 0; !*trusted && rec->udev && attempt < kDrainAttempts; ++attempt) {
        clearHalts(rec);
        *trusted = drain(rec, endpoint, owed, silent, true);
    }
    return *trusted;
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
    transferFailed(rec, rc, sent);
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
    transferFailed(rec, rc, got);
    return false;
}

void transferFailed(DVInfo* rec, int result, int moved)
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
    pipe.repliesTrusted = pipe.dataTrusted = false;
    if (!rec->udev)
        return;
    clearHalts(rec);
    pipe.dataTrusted = drain(rec, rec->ep_read2, &pipe.dataOwed, &pipe.silentReads, false);
}

bool repliesClear(DVInfo* rec)
{
    long noneOwed = 0;
    int silent = 0;
    return clearEndpoint(rec, rec->ep_read1, &rec->pipe->repliesTrusted, &noneOwed, &silent);
}

bool dataClear(DVInfo* rec)
{
    PipeState& pipe = *rec->pipe;
    return clearEndpoint(rec, rec->ep_read2, &pipe.dataTrusted, &pipe.dataOwed, &pipe.silentReads);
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
