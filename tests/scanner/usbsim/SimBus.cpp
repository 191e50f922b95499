/*
 * Implements the simulated bus declared in the header. A device's replies are chunks in
 * per-endpoint deques, each stamped with a readyAt time on the bus clock, and a read only ever
 * looks at the front chunk. Bus::bulk runs its checks in a fixed order: due faults, plug state and
 * address, halt, injected error, endpoint list, byte budget. It then moves bytes out of or into
 * the device, and every call ends with one transcript entry that advances the simulated clock by
 * the time it held the caller. Each of bulk, resetDevice and clearHalt first calls activity(), so
 * devices whose return time has come are back on the bus before the call is checked.
 */
#include "SimBus.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <libusb.h>
#include <thread>

namespace usbsim {

Device::Device(uint16_t vendor, uint16_t product, std::vector<uint8_t> endpoints)
    : d_vendor(vendor), d_product(product), d_endpoints(std::move(endpoints))
{
}

void Device::queue(uint8_t endpoint, std::vector<uint8_t> bytes, bool stream)
{
    Chunk c;
    c.bytes = std::move(bytes);
    c.stream = stream;
    // nextAnswerDelay is consulted on every queue, so a scripted delay is used up even when
    // answerDelayMs is larger. With answerDelayMs 50 and a 200 ms scripted delay, the chunk is
    // ready 200 ms from now. A chunk queued after a late one still waits behind it, because reads
    // look only at the front.
    c.readyAt = Bus::instance().now() + std::max(answerDelayMs, nextAnswerDelay(endpoint));
    d_queues[endpoint].push_back(std::move(c));
}

void Device::queueBlock(uint8_t endpoint, std::vector<uint8_t> bytes)
{
    // A 1024-byte block fills two 512-byte packets and gets a zero-length packet; a 1000-byte or
    // empty block does not.
    const bool fillsItsLastPacket = !bytes.empty() && bytes.size() % kPacketSize == 0;
    queue(endpoint, std::move(bytes), true);
    if (!zeroLengthPackets || !fillsItsLastPacket)
        return;
    Chunk end;
    end.zeroLength = true;
    // The zero-length packet takes the readyAt of the block that queue just pushed, so both become
    // readable together.
    end.readyAt = d_queues[endpoint].back().readyAt;
    d_queues[endpoint].push_back(std::move(end));
}

void Device::delayAnswers(uint8_t endpoint, long delayMs, int count, int skip)
{
    d_delays[endpoint] = {delayMs, count, skip};
}

// Skips come first, then count delayed answers, and the entry is erased after the last of them.
// With delayAnswers(ep, 300, 2, 1), successive calls return 0, 300, 300, then 0.
long Device::nextAnswerDelay(uint8_t endpoint)
{
    auto it = d_delays.find(endpoint);
    if (it == d_delays.end())
        return 0;
    Delay& d = it->second;
    if (d.skip > 0) {
        --d.skip;
        return 0;
    }
    const long ms = d.ms;
    if (--d.count <= 0)
        d_delays.erase(it);
    return ms;
}

// Piece k (from 1) is ready k intervals after now. For example, 1000 bytes with piece 400 and
// interval 10 become chunks of 400, 400 and 200 bytes, ready at +10, +20 and +30. Empty bytes
// queue nothing.
void Device::queueSlowly(uint8_t endpoint, const std::vector<uint8_t>& bytes, size_t piece, long intervalMs)
{
    long at = Bus::instance().now();
    for (size_t from = 0; from < bytes.size(); from += piece) {
        Chunk c;
        c.bytes.assign(bytes.begin() + long(from), bytes.begin() + long(std::min(bytes.size(), from + piece)));
        c.stream = true;
        c.readyAt = at += intervalMs;
        d_queues[endpoint].push_back(std::move(c));
    }
}

// An error chunk has readyAt 0, so it fails the read as soon as it reaches the front of the queue.
void Device::queueError(uint8_t endpoint, int libusbError)
{
    Chunk c;
    c.error = libusbError;
    d_queues[endpoint].push_back(std::move(c));
}

// Counts chunks, not bytes; a pending zero-length packet or error chunk counts as one.
size_t Device::queued(uint8_t endpoint) const
{
    auto it = d_queues.find(endpoint);
    return it == d_queues.end() ? 0 : it->second.size();
}

Bus& Bus::instance()
{
    // One bus per process, shared by every device and by the libusb entry points.
    static Bus bus;
    return bus;
}

long Bus::now() const
{
    if (!d_realClock)
        return d_now;
    // The real-clock origin is taken on the first call made with the real clock on.
    static const auto start = std::chrono::steady_clock::now();
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void Bus::reset()
{
    // Devices still held by a test see plugged() turn false. The clock, the last address, the
    // context and handle balances and the activity watcher are left as they were, and devices
    // waiting to return never come back.
    for (auto& d : d_devices)
        d->d_plugged = false;
    d_devices.clear();
    d_returning.clear();
    d_returned.clear();
    d_usbResetsAsked.clear();
    d_transcript.clear();
    d_faults.clear();
    d_byteBudget.clear();
    d_blockedHandler = nullptr;
    d_blockedReads = 0;
    d_usbResets = 0;
    d_logLevel = -1;
}

void Bus::plug(std::shared_ptr<Device> device)
{
    device->d_plugged = true;
    // Addresses 1 to 127, a new one at every plug, as a host hands them out.
    d_lastAddress = static_cast<uint8_t>(d_lastAddress % 127 + 1);
    device->d_address = d_lastAddress;
    d_devices.push_back(std::move(device));
}

void Bus::unplugFor(Device* device, long ms)
{
    auto it = std::find_if(d_devices.begin(), d_devices.end(),
                           [device](const std::shared_ptr<Device>& d) { return d.get() == device; });
    if (it == d_devices.end())
        return;
    // Holds a reference, because unplug removes the bus's own shared_ptr.
    const std::shared_ptr<Device> kept = *it;
    unplug(device);
    // Pushed after unplug, which would otherwise erase this entry as a device pulled out for good.
    d_returning.push_back({kept, now() + ms});
}

bool Bus::returning(const Device* device) const
{
    return std::any_of(d_returning.begin(), d_returning.end(),
                       [device](const Return& r) { return r.device.get() == device; });
}

long Bus::returnedAt(const Device* device) const
{
    auto it = d_returned.find(device);
    return it == d_returned.end() ? -1 : it->second;
}

// A device comes back with a new address, so handles opened before still fail. Its return time is
// recorded as the scheduled time, not the current time.
void Bus::bringBack()
{
    const long t = now();
    for (auto it = d_returning.begin(); it != d_returning.end();) {
        if (it->at > t) {
            ++it;
            continue;
        }
        d_returned[it->device.get()] = it->at;
        plug(it->device);
        it = d_returning.erase(it);
    }
}

void Bus::unplug(Device* device)
{
    // Pulled out for good: one that was to come back stays out.
    d_returning.erase(std::remove_if(d_returning.begin(), d_returning.end(),
                                     [device](const Return& r) { return r.device.get() == device; }),
                      d_returning.end());
    device->d_plugged = false;
    // Queued answers are dropped, so a device that comes back has nothing left to read.
    device->d_queues.clear();
    d_devices.erase(std::remove_if(d_devices.begin(), d_devices.end(),
                                   [device](const std::shared_ptr<Device>& d) { return d.get() == device; }),
                    d_devices.end());
}

void Bus::injectFault(int nth, FaultKind kind, int value, uint8_t endpoint)
{
    // nth becomes a countdown that each matching transfer decrements. With nth 1 the fault fires
    // on the next match; with nth 0 or below the countdown passes zero without firing.
    d_faults.push_back({nth, kind, value, endpoint});
}

void Bus::unplugAfterBytes(Device* device, long bytes)
{
    d_byteBudget[device] = bytes;
}

int Bus::bulk(Device* device, uint8_t address, uint8_t endpoint, uint8_t* data, int length, int* transferred,
              unsigned timeout)
{
    activity();
    Transfer t;
    t.endpoint = endpoint;
    // Bit 7 of a USB endpoint address marks the IN direction.
    t.in = (endpoint & 0x80) != 0;
    t.asked = length;
    t.timeout = timeout;
    *transferred = 0;

    // Faults that are due on this transfer.
    bool fire = false;
    Fault due{};
    // Every fault that watches this endpoint counts the transfer; the first one due fires.
    for (auto& f : d_faults)
        if (f.endpoint == 0 || f.endpoint == endpoint)
            --f.countdown;
    // Only the first due fault fires and is removed.
    for (auto it = d_faults.begin(); it != d_faults.end(); ++it) {
        if (it->countdown == 0) {
            fire = true;
            due = *it;
            d_faults.erase(it);
            break;
        }
    }
    // Done before the plug check, so this transfer itself fails with LIBUSB_ERROR_NO_DEVICE.
    if (fire && due.kind == FaultKind::Unplug)
        unplug(device);

    // Every exit records the transfer. A time-out holds the caller for its full limit, and the
    // clock advances by the held time. An IN entry keeps at most 64 received bytes.
    auto finish = [&](int result) {
        t.result = result;
        if (result == LIBUSB_ERROR_TIMEOUT)
            t.held = long(timeout);
        d_now += t.held;
        t.transferred = *transferred;
        if (!t.in)
            t.data.assign(data, data + length);
        else
            t.data.assign(data, data + std::min(*transferred, 64));
        d_transcript.push_back(t);
        return result;
    };

    // A handle opened before a replug carries the old address and fails here.
    if (!device->plugged() || device->address() != address)
        return finish(LIBUSB_ERROR_NO_DEVICE);
    if (fire && due.kind == FaultKind::Stall)
        device->d_halted[endpoint] = true;
    if (device->halted(endpoint))
        return finish(LIBUSB_ERROR_PIPE);
    if (fire && due.kind == FaultKind::Error) {
        if (due.value == LIBUSB_ERROR_TIMEOUT)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout, waitCapMs)));
        return finish(due.value);
    }
    const auto& eps = device->endpoints();
    if (std::find(eps.begin(), eps.end(), endpoint) == eps.end())
        return finish(LIBUSB_ERROR_IO);

    // -1 means no byte budget. With a budget of 100 and a 512-byte transfer, limit becomes 100 and
    // cut is set. With a budget equal to the limit the transfer completes, and the next non-empty
    // one is cut at 0.
    long budget = -1;
    auto b = d_byteBudget.find(device);
    if (b != d_byteBudget.end())
        budget = b->second;
    int limit = length;
    if (fire && due.kind == FaultKind::Short)
        limit = std::min(limit, due.value);
    bool cut = false;
    if (budget >= 0 && budget < limit) {
        limit = static_cast<int>(budget);
        cut = true;
    }

    int result = 0;
    if (!t.in) {
        // A command taken late: the host waits for it, or gives up first and the device never takes it.
        const long wait = device->nextAnswerDelay(endpoint);
        if (wait > 0 && timeout != 0 && wait > long(timeout)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout, waitCapMs)));
            return finish(LIBUSB_ERROR_TIMEOUT);
        }
        if (wait > 0 && d_realClock)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        t.held = wait;
        *transferred = limit;
        // A transfer cut by the budget reports its bytes as moved, but the device never sees them.
        if (!cut) {
            std::vector<uint8_t> bytes(data, data + length);
            device->received(endpoint, bytes);
        }
    } else {
        auto& q = device->d_queues[endpoint];
        // A slow device's answer: waited for until it comes, or until the time limit runs out first.
        if (!q.empty() && q.front().readyAt > now()) {
            const long wait = q.front().readyAt - now();
            if (timeout != 0 && wait > long(timeout)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout, waitCapMs)));
                return finish(LIBUSB_ERROR_TIMEOUT);
            }
            if (d_realClock)
                std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            t.held = wait;
        }
        if (q.empty()) {
            // The queue is empty and the budget is used up, so the code falls through with nothing
            // moved to the unplug below.
            if (cut) {
                // The unplug comes first.
            } else if (timeout == 0) {
                ++d_blockedReads;
                // The transfer is recorded first, so the handler gets this transfer as the
                // transcript's last entry.
                finish(LIBUSB_ERROR_TIMEOUT);
                if (d_blockedHandler)
                    d_blockedHandler(d_transcript.back());
                return LIBUSB_ERROR_TIMEOUT;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout, waitCapMs)));
                return finish(LIBUSB_ERROR_TIMEOUT);
            }
        } else if (q.front().error != 0) {
            result = q.front().error;
            q.pop_front();
        } else {
            Device::Chunk& c = q.front();
            size_t left = c.bytes.size() - c.offset;
            // A Short fault or byte budget can make limit smaller than length.
            size_t n = std::min(left, static_cast<size_t>(limit));
            if (n > 0) // an empty answer has no bytes to copy, and no storage to copy them from
                memcpy(data, c.bytes.data() + c.offset, n);
            *transferred = static_cast<int>(n);
            // A message overflows when it is longer than the buffer. For example, a 100-byte
            // message read with 64 bytes moves 64, fails, and loses the remaining 36.
            bool overflow =
                (fire && due.kind == FaultKind::Overflow) || (!c.stream && left > static_cast<size_t>(length));
            c.offset += n;
            if (overflow) {
                // If the reply actually fits, a forced overflow pads the buffer with 0xEE so it
                // reports a full buffer.
                if (fire && due.kind == FaultKind::Overflow && left <= static_cast<size_t>(length)) {
                    memset(data + n, 0xEE, static_cast<size_t>(length) - n);
                    *transferred = length;
                }
                result = LIBUSB_ERROR_OVERFLOW;
                q.pop_front();
            } else if (c.offset >= c.bytes.size() || !c.stream) {
                // A message is gone once read, even when a fault cut it short.
                const bool streamEnded = c.stream && n < static_cast<size_t>(limit);
                q.pop_front();
                // A block's zero-length packet ends the read that asked for more than the block.
                if (streamEnded && !q.empty() && q.front().zeroLength && q.front().readyAt <= now())
                    q.pop_front();
            }
        }
    }
    // Bytes moved count against the budget. A cut transfer unplugs the device and reports no
    // device whatever result it had.
    if (budget >= 0) {
        b->second -= *transferred;
        if (cut) {
            unplug(device);
            result = LIBUSB_ERROR_NO_DEVICE;
        }
    }
    return finish(result);
}

int Bus::resetDevice(Device* device, uint8_t address)
{
    activity();
    // Every request is recorded and holds the clock for kUsbResetMs, even when it fails.
    d_usbResetsAsked.push_back(now());
    d_now += kUsbResetMs;
    if (!device->plugged() || device->address() != address)
        return LIBUSB_ERROR_NOT_FOUND;
    // A failed reset returns before anything is cleared.
    if (device->failingUsbResets > 0) {
        --device->failingUsbResets;
        return LIBUSB_ERROR_IO;
    }
    const long t = now();
    for (auto& q : device->d_queues) {
        // Without the flag, every chunk goes. With it, only chunks already readable at t are
        // dropped and those still on their way stay.
        if (!device->lateAnswersSurviveReset) {
            q.second.clear();
            continue;
        }
        q.second.erase(
            std::remove_if(q.second.begin(), q.second.end(), [t](const Device::Chunk& c) { return c.readyAt <= t; }),
            q.second.end());
    }
    device->d_halted.clear();
    // The device's hook runs after the bus has cleared queues and halts.
    device->usbReset();
    ++d_usbResets;
    // The reset counts as done, yet the caller sees LIBUSB_ERROR_NOT_FOUND while the device is
    // away.
    if (device->reenumerates) {
        unplugFor(device, device->returnMs);
        return LIBUSB_ERROR_NOT_FOUND;
    }
    return 0;
}

int Bus::clearHalt(Device* device, uint8_t address, uint8_t endpoint)
{
    activity();
    if (!device->plugged() || device->address() != address)
        return LIBUSB_ERROR_NO_DEVICE;
    const auto& eps = device->endpoints();
    if (std::find(eps.begin(), eps.end(), endpoint) == eps.end())
        return LIBUSB_ERROR_NOT_FOUND;
    // Clearing the halt leaves queued data in place. The count goes up whether or not the endpoint
    // was halted.
    device->d_halted[endpoint] = false;
    ++device->d_haltsCleared[endpoint];
    return 0;
}

} // namespace usbsim
