#pragma once
// What the reader and its QR search helper (qrsearch) say to each other over the socket that is the
// helper's standard input, both ways. The page itself lies in a memory file that is the helper's descriptor
// 3: its width × height grey bytes, row by row.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace qrsearchprotocol {

// The helper's descriptor that holds the page.
constexpr int kPageDescriptor = 3;

enum Job : uint32_t
{
    kZxing = 1,   // the second decoder of the reader's chain (Recognizer::readQrCodeZxing)
    kZbar = 2,    // the third (Recognizer::readQrCodeZbar)
    kHardRead = 3 // the last attempt on a page as loaded (Recognizer::readQrCodeHard)
};

constexpr uint32_t kRequestMagic = 0x44515231; // "DQR1"
constexpr uint32_t kReplyMagic = 0x44515241;   // "DQRA"
constexpr uint32_t kReadyMagic = 0x44515252;   // "DQRR"

// A side of a page the helper takes: what a grey image can hold.
constexpr uint32_t kMaxSide = 65535;
// The longest payload a reply carries: a QR code holds at most a few kilobytes.
constexpr uint32_t kMaxPayload = 1 << 16;

// The helper's first word, once its decoders are set up and it waits for its first job: the processor time it
// has used so far, in nanoseconds. Its start-up is its own: the reader bills a job only what the helper uses
// after it.
struct Ready
{
    uint32_t magic;
    uint32_t reserved;
    uint64_t cpuNs;
};

// One job: the reader sends it once the page is in the memory file, and waits for the reply.
struct Request
{
    uint32_t magic;
    uint32_t job;
    uint32_t width;
    uint32_t height;
};

// The code the job found, of the highest rank for a document (qrpayload::documentPreference): the size of
// its payload, whose bytes follow; 0 when it found none.
struct Reply
{
    uint32_t magic;
    uint32_t size;
};

// Moves a whole buffer with a read or write call: call(data, size) moves at most size bytes and returns how
// many, 0 or less at the end of the stream or on an error (an interrupted call is made again). False when the
// buffer could not be moved whole.
template <typename Call, typename Byte> bool moveWhole(Call call, Byte* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = call(data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace qrsearchprotocol
