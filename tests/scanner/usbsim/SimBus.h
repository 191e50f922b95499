#pragma once
// A simulated USB bus behind our own implementation of the libusb calls that the scanner transports use.
// Devices are scripted objects; every bulk transfer is kept in a transcript, and faults can be injected
// per transfer. A read with nothing to read waits for its time limit and then fails with a time-out, as on a
// real unit (the wait is cut to waitCapMs so that the tests stay quick); one without a time limit would
// block for ever: it is counted and fails at once instead of hanging the test. Like a real unit, a device
// keeps what the host did not read: a read that fails or times out leaves the answer queued for the next
// read of that endpoint, and clearing an endpoint's halt drops nothing. A reset of the USB device drops
// everything the device queued on its endpoints, answers still on their way included, and nothing else: the
// unit behind (its feeder, its memory, the slip it drew in, how slowly it answers) stays as it was. A device
// may keep its late answers across a reset, though.
// Packets are 512 bytes: a device may end a block that fills its last packet with a zero-length packet,
// which ends a read that asked for more, and is read on its own (no bytes, no error) by one that asked for
// exactly the block.
// A device gets a new address every time it is plugged in, and a handle opened before is dead for ever: every
// call on it fails as on a device that is gone.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace usbsim {

class Device
{
public:
    Device(uint16_t vendor, uint16_t product, std::vector<uint8_t> endpoints = {0x81, 0x02, 0x83});
    virtual ~Device() = default;

    uint16_t vendor() const { return d_vendor; }
    uint16_t product() const { return d_product; }
    const std::vector<uint8_t>& endpoints() const { return d_endpoints; }
    bool plugged() const { return d_plugged; }
    // Its address on the bus, new at every plug.
    uint8_t address() const { return d_address; }

    // A device the host cannot open (libusb_open fails), or whose configuration cannot be read.
    bool openable = true;
    bool configReadable = true;
    // How long the device takes to answer: what it queues can be read only this much simulated time later.
    long answerDelayMs = 0;
    // Answers that come late on one endpoint: after `skip` answers there, the next `count` come `delayMs`
    // late (on an OUT endpoint: the next commands are taken that late, or not at all when the host gives up
    // first). Answers queued meanwhile on that endpoint wait behind them.
    void delayAnswers(uint8_t endpoint, long delayMs, int count = 1, int skip = 0);
    void clearAnswerDelays() { d_delays.clear(); }
    // Resets of the USB device that fail (with an I/O error, clearing nothing) before one goes through.
    int failingUsbResets = 0;
    static constexpr int kEveryReset = 1 << 30;
    // A reset of the USB device that goes through and makes the device re-enumerate: the reset answers
    // LIBUSB_ERROR_NOT_FOUND, the device leaves the bus and comes back `returnMs` later as a new device.
    bool reenumerates = false;
    long returnMs = 0;
    // Answers still on their way when the device is reset (late ones, not yet sent) survive the reset and
    // come all the same, as from a unit that does not drop what it prepares.
    bool lateAnswersSurviveReset = false;

    // Bytes the host wrote to an OUT endpoint.
    virtual void received(uint8_t endpoint, const std::vector<uint8_t>& data) { (void)endpoint, (void)data; }
    // The USB device was reset: the bus has dropped its queues (but what survives the reset); what else the
    // device had under way on its endpoints goes too.
    virtual void usbReset() {}

    // Queues a reply on an IN endpoint. A stream may be read in several transfers; a message longer than
    // the host asks for overflows. An error chunk makes the read that reaches it fail with that error.
    void queue(uint8_t endpoint, std::vector<uint8_t> bytes, bool stream = false);
    // Queues a data block as a stream; with zeroLengthPackets a block that fills its last packet is followed
    // by a zero-length packet, sent with it.
    void queueBlock(uint8_t endpoint, std::vector<uint8_t> bytes);
    bool zeroLengthPackets = false;
    static constexpr size_t kPacketSize = 512;
    void queueError(uint8_t endpoint, int libusbError);
    // Queues a stream that comes slowly: `piece` bytes every `intervalMs`, the first after one interval.
    void queueSlowly(uint8_t endpoint, const std::vector<uint8_t>& bytes, size_t piece, long intervalMs);
    size_t queued(uint8_t endpoint) const;
    void clearQueues() { d_queues.clear(); }

    // An endpoint halts with a Stall fault and refuses every transfer until the host clears the halt.
    bool halted(uint8_t endpoint) const
    {
        auto it = d_halted.find(endpoint);
        return it != d_halted.end() && it->second;
    }
    // How often the host cleared the halt of the endpoint (halted or not).
    int haltsCleared(uint8_t endpoint) const
    {
        auto it = d_haltsCleared.find(endpoint);
        return it == d_haltsCleared.end() ? 0 : it->second;
    }

private:
    friend class Bus;
    struct Chunk
    {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
        bool stream = false;
        int error = 0;
        bool zeroLength = false; // a zero-length packet that ends a block
        long readyAt = 0;        // on the bus's clock
    };
    struct Delay
    {
        long ms;
        int count;
        int skip;
    };
    // The delay of the next answer on the endpoint, and that answer counted.
    long nextAnswerDelay(uint8_t endpoint);
    std::map<uint8_t, Delay> d_delays;
    uint16_t d_vendor, d_product;
    std::vector<uint8_t> d_endpoints;
    bool d_plugged = false;
    uint8_t d_address = 0;
    std::map<uint8_t, std::deque<Chunk>> d_queues;
    std::map<uint8_t, bool> d_halted;
    std::map<uint8_t, int> d_haltsCleared;
};

struct Transfer
{
    uint8_t endpoint = 0;
    bool in = false;
    int asked = 0;             // bytes the host asked for (IN) or sent (OUT)
    int transferred = 0;       // bytes that moved
    int result = 0;            // the libusb result code
    unsigned timeout = 0;      // milliseconds; 0 is no limit
    long held = 0;             // milliseconds it would have held the caller on a real unit
    std::vector<uint8_t> data; // OUT: everything sent; IN: the first 64 bytes received
};

enum class FaultKind
{
    Error,    // the transfer fails with `value` (a libusb error code), nothing moves; LIBUSB_ERROR_TIMEOUT
              // first waits for the time limit, as a unit that does not answer in time
    Short,    // the transfer moves at most `value` bytes (0: a zero-length read)
    Overflow, // the reply is longer than asked: the buffer fills and the transfer reports an overflow
    Unplug,   // the device is unplugged before the transfer
    Stall     // the endpoint halts: this transfer and every later one on it fail until the halt is cleared
};

class Bus
{
public:
    static Bus& instance();

    // Empties the bus: devices, transcript, faults and counters.
    void reset();

    void plug(std::shared_ptr<Device> device);
    // Pulls the device out; one that was to come back (unplugFor) stays out.
    void unplug(Device* device);
    // Unplugs the device and plugs it in again `ms` later on the bus's clock, as a user does, or as a device
    // that re-enumerates; it comes back at the first enumeration or transfer from then on.
    void unplugFor(Device* device, long ms);
    bool returning(const Device* device) const;
    // When the device last came back after unplugFor; -1 when it never did.
    long returnedAt(const Device* device) const;
    const std::vector<std::shared_ptr<Device>>& devices() const { return d_devices; }

    // Fault on the n-th transfer (1 = the next one) that matches the endpoint (0 = any endpoint).
    void injectFault(int nth, FaultKind kind, int value = 0, uint8_t endpoint = 0);
    // Drops the faults that are not yet due.
    void clearFaults() { d_faults.clear(); }
    // Unplugs the device once this many more bytes have moved to or from it; the transfer that crosses the
    // limit moves the bytes up to it and fails with "no device".
    void unplugAfterBytes(Device* device, long bytes);

    const std::vector<Transfer>& transcript() const { return d_transcript; }
    size_t transferCount() const { return d_transcript.size(); }
    // The bus's clock: milliseconds all transfers and resets so far would have held the caller on a real unit
    // (the time limits of those that ran out of time and the waits for a slow device's answers; the bus itself
    // waits at most waitCapMs of each), and the time a test lets pass between them. On the real clock it is
    // the time since the bus was made instead, and a late answer is waited for in real time.
    long now() const;
    void passTimeUntil(long ms) { d_now = std::max(d_now, ms); }
    void useRealClock() { d_realClock = true; }
    // What a reset of a USB device holds the caller.
    static constexpr long kUsbResetMs = 100;
    // Resets of a USB device that went through (those that re-enumerated the device included), and when
    // every reset was asked for, whether it went through or not.
    int usbResets() const { return d_usbResets; }
    const std::vector<long>& usbResetsAsked() const { return d_usbResetsAsked; }
    void clearTranscript() { d_transcript.clear(); }

    // Reads that found nothing to read and no time limit: a real unit would have hung the caller there.
    int blockedReads() const { return d_blockedReads; }
    // Longest real wait of a read that finds nothing to read before its time limit passes.
    unsigned waitCapMs = 20;
    // Called on every blocked read (tests add a failure there); none by default.
    void onBlockedRead(std::function<void(const Transfer&)> handler) { d_blockedHandler = std::move(handler); }

    // Called before every enumeration and every transfer; lets a device come and go by outside events.
    void onActivity(std::function<void()> watcher) { d_watcher = std::move(watcher); }
    void activity()
    {
        bringBack();
        if (d_watcher)
            d_watcher();
    }

    // Balance of the library's libusb_init / libusb_exit calls and of open device handles.
    int contextReferences() const { return d_contexts; }
    int openHandles() const { return d_openHandles; }
    int logLevel() const { return d_logLevel; }

    // Entry points of the libusb implementation, for a handle opened on the device at `address`.
    int bulk(Device* device, uint8_t address, uint8_t endpoint, uint8_t* data, int length, int* transferred,
             unsigned timeout);
    int clearHalt(Device* device, uint8_t address, uint8_t endpoint);
    int resetDevice(Device* device, uint8_t address);
    void contextUp() { ++d_contexts; }
    void contextDown() { --d_contexts; }
    void handleOpened() { ++d_openHandles; }
    void handleClosed() { --d_openHandles; }
    void setLogLevel(int level) { d_logLevel = level; }

private:
    struct Fault
    {
        int countdown;
        FaultKind kind;
        int value;
        uint8_t endpoint;
    };
    struct Return
    {
        std::shared_ptr<Device> device;
        long at;
    };
    // Plugs in the devices whose time to come back has come.
    void bringBack();
    std::vector<std::shared_ptr<Device>> d_devices;
    std::vector<Return> d_returning;
    std::map<const Device*, long> d_returned;
    std::vector<long> d_usbResetsAsked;
    uint8_t d_lastAddress = 0;
    std::vector<Transfer> d_transcript;
    std::vector<Fault> d_faults;
    std::map<Device*, long> d_byteBudget;
    std::function<void(const Transfer&)> d_blockedHandler;
    std::function<void()> d_watcher;
    int d_blockedReads = 0;
    int d_usbResets = 0;
    long d_now = 0;
    bool d_realClock = false;
    int d_contexts = 0;
    int d_openHandles = 0;
    int d_logLevel = -1;
};

// A device of another kind that only sits on the bus.
class OtherDevice : public Device
{
public:
    OtherDevice(uint16_t vendor, uint16_t product) : Device(vendor, product) {}
};

} // namespace usbsim
