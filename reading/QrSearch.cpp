#include "QrSearch.h"

#include "ChildProcess.h"
#include "QrPayload.h"
#include "qrsearch/QrSearchProtocol.h"
#include "recognition/ByteImage.h"
#include "recognition/Recognizer.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qrsearchprotocol;

// How often a job's processor time is looked at while the reader waits for its answer.
constexpr int kLookEveryMs = 20;
// A job may take this much more wall-clock time than processor time (on a busy machine) before it is
// stopped all the same: the program waits for it.
constexpr int kWallFactor = 3;
constexpr int kWallExtraMs = 2000;
// How long a helper whose socket was closed may take to end before it is killed.
constexpr int kEndMs = 1000;

bool receiveAll(int fd, void* data, size_t size)
{
    return moveWhole([fd](char* p, size_t n) { return ::recv(fd, p, n, 0); }, static_cast<char*>(data), size);
}

} // namespace

// One helper process: started when a job comes and none runs, kept for the next job, stopped when a job
// takes too long (the next job starts a fresh one).
class QrSearch::Helper
{
public:
    explicit Helper(const QString& program) : d_program(program) {}
    ~Helper()
    {
        end(true);
        unmap();
        if (d_page >= 0)
            ::close(d_page);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    void setProgram(const QString& program)
    {
        if (program == d_program)
            return;
        end(true);
        d_program = program;
    }

    // Hands page to the helper for job. False when no helper could take it.
    bool submit(uint32_t job, const ByteImage& page)
    {
        if (!holds(page) && !write(page))
            return false;
        const Request request{kRequestMagic, job, page.width(), page.height()};
        // A helper that ended since its last job (it may have crashed on it) gives way to a fresh one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ensureRunning())
                return false;
            if (::send(d_socket, &request, sizeof request, MSG_NOSIGNAL) == ssize_t(sizeof request)) {
                d_jobStartNs = cpuNs();
                d_wall.start();
                return true;
            }
            end(false);
        }
        return false;
    }

    // The answer to the job submitted. The helper is stopped when it has used budgetMs of processor time on
    // the job (or far more time on the wall-clock); false then, and when it ended without answering.
    // usedMs receives the processor time it used.
    bool collect(qint64 budgetMs, QByteArray* payload, qint64* usedMs)
    {
        payload->clear();
        const bool answered = waitForAnswer(budgetMs, payload);
        const qint64 used = cpuNs() - d_jobStartNs;
        *usedMs = used > 0 ? used / 1000000 : 0;
        if (!answered)
            end(false);
        return answered;
    }

    // Lets go of the page last handed over: the next job brings its own.
    void forgetPage() { d_written = ByteImage(); }

private:
    // Whether the memory file holds page already (another job on the same page). The copy kept of the last
    // page handed over shares its buffer, so that buffer can neither go nor change meanwhile.
    bool holds(const ByteImage& page) const
    {
        return !d_written.isEmpty() && d_written.width() == page.width() && d_written.height() == page.height() &&
               d_written.bytes().constData() == page.bytes().constData();
    }

    // Puts page at the start of the memory file. The file only grows, and stays mapped here, so that the
    // memory of the largest page is taken once and not again for every page (the helper reads only as much
    // as the page takes).
    bool write(const ByteImage& page)
    {
        d_written = ByteImage();
        const size_t size = size_t(page.width()) * page.height();
        if (size > d_fileSize && !grow(size)) {
            qCritical().noquote() << "Cannot hand a page to the QR search helper:" << qt_error_string(errno);
            return false;
        }
        std::memcpy(d_mapped, page.bytes().constData(), size);
        d_written = page;
        return true;
    }

    bool grow(size_t size)
    {
        if (d_page < 0)
            d_page = memfd_create("dorvex-qr-page", MFD_CLOEXEC);
        if (d_page < 0 || ::ftruncate(d_page, off_t(size)) != 0)
            return false;
        unmap();
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, d_page, 0);
        if (mapped == MAP_FAILED)
            return false;
        d_mapped = static_cast<uchar*>(mapped);
        d_fileSize = size;
        return true;
    }

    void unmap()
    {
        if (d_mapped)
            ::munmap(d_mapped, d_fileSize);
        d_mapped = nullptr;
        d_fileSize = 0;
    }

    bool ensureRunning()
    {
        if (d_pid > 0)
            return true;
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return false;
        d_pid = childprocess::start(d_program, {}, {0, kHelperMemoryBytes}, {pair[1], -1, d_page});
        ::close(pair[1]);
        if (d_pid < 0) {
            ::close(pair[0]);
            qCritical().noquote() << "The QR search helper could not be started:" << d_program;
            return false;
        }
        d_socket = pair[0];
        d_haveClock = ::clock_getcpuclockid(d_pid, &d_clock) == 0;
        return true;
    }

    bool waitForAnswer(qint64 budgetMs, QByteArray* payload)
    {
        const qint64 budgetNs = budgetMs * 1000000;
        const qint64 wallMs = budgetMs * kWallFactor + kWallExtraMs;
        for (;;) {
            pollfd ready{d_socket, POLLIN, 0};
            const int n = ::poll(&ready, 1, kLookEveryMs);
            if (n > 0)
                return receiveAnswer(payload);
            if (n < 0 && errno != EINTR)
                return false;
            if (cpuNs() - d_jobStartNs > budgetNs || d_wall.elapsed() > wallMs) {
                qWarning().noquote() << "QR search stopped after" << (cpuNs() - d_jobStartNs) / 1000000
                                     << "ms of processor time," << d_wall.elapsed() << "ms in all";
                return false;
            }
        }
    }

    bool receiveAnswer(QByteArray* payload)
    {
        Reply reply{};
        if (!receiveAll(d_socket, &reply, sizeof reply) || reply.magic != kReplyMagic || reply.size > kMaxPayload) {
            qWarning().noquote() << "The QR search helper ended without an answer";
            return false;
        }
        payload->resize(int(reply.size));
        return receiveAll(d_socket, payload->data(), reply.size);
    }

    // The processor time the helper has used so far, in nanoseconds; 0 when it cannot be had.
    qint64 cpuNs() const
    {
        timespec t{};
        if (!d_haveClock || ::clock_gettime(d_clock, &t) != 0)
            return 0;
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    // Ends the helper. One that answered its last job (idle) ends itself once its socket is closed, and is
    // given a moment to; any other is killed at once.
    void end(bool idle)
    {
        if (d_socket >= 0)
            ::close(d_socket);
        d_socket = -1;
        if (d_pid <= 0)
            return;
        QElapsedTimer waited;
        waited.start();
        bool ended = false;
        while (idle && !ended && waited.elapsed() < kEndMs) {
            ended = ::waitpid(d_pid, nullptr, WNOHANG) == d_pid;
            if (!ended)
                ::usleep(1000);
        }
        if (!ended)
            childprocess::stop(d_pid);
        d_pid = -1;
        d_haveClock = false;
    }

    QString d_program;
    pid_t d_pid = -1;
    int d_socket = -1;
    int d_page = -1; // the memory file that holds the page of a job
    uchar* d_mapped = nullptr; // the memory file, mapped here
    size_t d_fileSize = 0;
    ByteImage d_written; // the page in it
    clockid_t d_clock{};
    bool d_haveClock = false;
    qint64 d_jobStartNs = 0;
    QElapsedTimer d_wall;
};

QrSearch::QrSearch(Recognizer& first, const QString& helper)
    : d_first(first), d_decoders(std::make_unique<Helper>(helper)), d_hard(std::make_unique<Helper>(helper))
{
}

QrSearch::~QrSearch() = default;

void QrSearch::setHelper(const QString& program)
{
    d_decoders->setProgram(program);
    d_hard->setProgram(program);
}

void QrSearch::beginPage()
{
    d_decoders->forgetPage();
    d_hard->forgetPage();
    d_zxingLeftMs = d_pageCpuMs;
    d_zbarLeftMs = d_pageCpuMs;
    d_hardLeftMs = d_pageCpuMs;
}

bool QrSearch::runJob(Helper& helper, uint32_t job, const ByteImage& image, qint64* leftMs, QByteArray* found)
{
    found->clear();
    if (*leftMs <= 0 || !helper.submit(job, image))
        return false;
    qint64 used = 0;
    const bool done = helper.collect(*leftMs, found, &used);
    *leftMs -= used;
    return done;
}

QrSearch::Answer QrSearch::read(const ByteImage& image)
{
    QrPick pick(qrpayload::documentPreference());
    pick.offer(d_first.readQrCodeWith(Recognizer::Quirc, image, nullptr, qrpayload::documentPreference()));
    bool givenUp = false;
    const struct
    {
        uint32_t job;
        qint64* leftMs;
    } decoders[] = {{kZxing, &d_zxingLeftMs}, {kZbar, &d_zbarLeftMs}};
    for (const auto& decoder : decoders) {
        if (pick.done() || image.isEmpty())
            break;
        QByteArray found;
        givenUp = !runJob(*d_decoders, decoder.job, image, decoder.leftMs, &found) || givenUp;
        pick.offer(found);
    }
    return {pick.payload(), givenUp && !pick.done()};
}

void QrSearch::startHardRead(const ByteImage& image)
{
    d_hardRunning = !image.isEmpty() && d_hardLeftMs > 0 && d_hard->submit(kHardRead, image);
    d_hardGivenUp = !image.isEmpty() && !d_hardRunning;
}

QrSearch::Answer QrSearch::finishHardRead()
{
    if (!d_hardRunning)
        return {QByteArray(), d_hardGivenUp};
    d_hardRunning = false;
    Answer answer;
    qint64 used = 0;
    answer.givenUp = !d_hard->collect(d_hardLeftMs, &answer.payload, &used);
    d_hardLeftMs -= used;
    return answer;
}
