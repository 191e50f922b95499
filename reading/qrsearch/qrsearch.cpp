/*
 * qrsearch: the QR decoders of the reader that may take unbounded time on a hostile page, run in a process of
 * their own so that the reader can stop them.
 *
 *   qrsearch     (standard input: a socket to the reader, both ways; descriptor 3: the page)
 *
 * A QR decoder pairs the finder patterns it sees into threes; a picture of a few kilobytes tiled with
 * thousands of them keeps zxing and zbar busy for minutes, and neither can be interrupted inside a process.
 * The reader runs its first decoder itself (its search is bounded by its own limits) and hands each of the
 * others here as a job of its own, one at a time (QrSearchProtocol.h); when a job has used the processor time
 * the reader allows that decoder on a page, the reader kills this process and starts another for the next
 * job. It says when it is ready, with what its start has used, so that the reader bills none of that to a job.
 *
 * Ends with 0 when the reader closes the socket, with 2 on a request it does not understand.
 */
#include "reading/QrPayload.h"
#include "reading/qrsearch/QrSearchProtocol.h"
#include "recognition/ByteImage.h"
#include "recognition/Recognizer.h"

#include <cerrno>
#include <ctime>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qrsearchprotocol;

bool readAll(int fd, void* data, size_t size)
{
    return moveWhole([fd](char* p, size_t n) { return ::read(fd, p, n); }, static_cast<char*>(data), size);
}

bool writeAll(int fd, const void* data, size_t size)
{
    return moveWhole([fd](const char* p, size_t n) { return ::write(fd, p, n); }, static_cast<const char*>(data),
                     size);
}

// The code the job finds in the page, of the highest rank for a document.
QByteArray runJob(Recognizer& recognizer, uint32_t job, const ByteImage& page)
{
    const QrPreference preference = qrpayload::documentPreference();
    switch (job) {
    case kZxing:
        return recognizer.readQrCodeWith(Recognizer::Zxing, page, nullptr, preference);
    case kZbar:
        return recognizer.readQrCodeWith(Recognizer::Zbar, page, nullptr, preference);
    default:
        return recognizer.readQrCodeHard(page, nullptr, preference);
    }
}

} // namespace

int main()
{
    // The decoders take buffers of megabytes for every page. Fresh memory costs a fault per 4 KiB on its
    // first touch: what one page took is kept for the next instead of going back to the system.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    Recognizer recognizer(nullptr, QByteArray(), false);
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    const Ready ready{kReadyMagic, 0, uint64_t(used.tv_sec) * 1000000000u + uint64_t(used.tv_nsec)};
    if (!writeAll(STDIN_FILENO, &ready, sizeof ready))
        return 0;
    for (;;) {
        Request request{};
        if (!readAll(STDIN_FILENO, &request, sizeof request))
            return 0;
        if (request.magic != kRequestMagic ||
            (request.job != kZxing && request.job != kZbar && request.job != kHardRead) || request.width == 0 ||
            request.height == 0 || request.width > kMaxSide || request.height > kMaxSide)
            return 2;
        const size_t size = size_t(request.width) * request.height;
        // A memory file shorter than the page would end the reads past its end with SIGBUS.
        struct stat file;
        if (fstat(kPageDescriptor, &file) != 0 || file.st_size < off_t(size) || size > size_t(ByteImage::kMaxPixels))
            return 2;
        // Mapped with its pages at once: the decoders read every one of them.
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, kPageDescriptor, 0);
        if (mapped == MAP_FAILED)
            return 2;
        QByteArray payload;
        {
            // The page is read where it lies: no decoder writes to it.
            const ByteImage page(ushort(request.width), ushort(request.height),
                                 QByteArray::fromRawData(static_cast<const char*>(mapped), int(size)));
            payload = runJob(recognizer, request.job, page);
        }
        munmap(mapped, size);
        if (uint32_t(payload.size()) > kMaxPayload)
            payload.clear();
        const Reply reply{kReplyMagic, uint32_t(payload.size())};
        // The reply goes back the way the request came: standard output is zbar's, which prints a line for
        // every part of a code it does not take.
        if (!writeAll(STDIN_FILENO, &reply, sizeof reply) ||
            !writeAll(STDIN_FILENO, payload.constData(), size_t(payload.size())))
            return 0;
    }
}
