#include "QrSearch.h"

#include "ChildProcess.h"
#include "QrPayload.h"
#include "WhileWaiting.h"
#include "qrsearch/QrSearchProtocol.h"
#include "recognition/ByteImage.h"
#include "recognition/Recognizer.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace qrsearchprotocol;

// How often the helpers at work are looked at while the reader waits.
constexpr int kLookEveryMs = 20;
// A job may take this much more wall-clock time than processor time (on a busy machine) before it is
// stopped all the same: the program waits for it. The same holds for a document.
constexpr int kWallFactor = 3;
constexpr int kWallExtraMs = 2000;
// How long a helper whose socket was closed may take to end before it is killed.
constexpr int kEndMs = 1000;

// Processor time of the reader's thread, in nanoseconds: the program reads on that one, and its other
// threads (the window system's, the sound's) read nothing.
qint64 ownCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

// One helper process: started when a job comes and none runs, kept for the next job, stopped when a job
// takes too long or fails (the next job starts a fresh one). A job's processor time is counted from the
// helper's ready word on a fresh helper, else from its handing over; its wall-clock time likewise.
class QrSearch::Helper
{
public:
    explicit Helper(const QString& program) : d_program(program) {}
    ~Helper()
    {
        end(d_state == State::Idle);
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
        end(d_state == State::Idle);
        d_program = program;
    }

    // Hands page to the helper for job, which may use budgetMs of the helper's processor time; a helper is
    // started when none runs. Failure::None when the job is under way.
    Failure submit(uint32_t job, const ByteImage& page, qint64 budgetMs)
    {
        // One job at a time: one whose answer nobody waited for is abandoned.
        if (busy())
            stop(Failure::Stopped);
        d_payload.clear();
        d_jobNs = 0;
        d_outcome = Failure::None;
        if (!holds(page) && !write(page))
            return Failure::Failed;
        const Request request{kRequestMagic, job, page.width(), page.height()};
        // A helper that ended since its last job (it may have crashed on it) gives way to a fresh one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (d_state == State::Off && !start())
                return Failure::NotStarted;
            if (::send(d_socket, &request, sizeof request, MSG_NOSIGNAL) == ssize_t(sizeof request)) {
                d_budgetNs = budgetMs * 1000000;
                if (d_state == State::Idle)
                    beginJob(cpuNs());
                return Failure::None;
            }
            end(false);
        }
        return Failure::Failed;
    }

    // A job handed over and not done yet.
    bool busy() const { return d_state == State::Starting || d_state == State::Working; }
    int socket() const { return d_socket; }

    // Takes what the helper sent and looks at the job's bounds: a job ends here, answered or stopped.
    void look()
    {
        if (!busy())
            return;
        const bool ended = !receive();
        if (d_state == State::Starting && d_inbox.size() >= int(sizeof(Ready))) {
            Ready ready{};
            std::memcpy(&ready, d_inbox.constData(), sizeof ready);
            d_inbox.remove(0, sizeof ready);
            if (ready.magic != kReadyMagic) {
                qWarning().noquote() << "The QR search helper said something else than that it is ready:" << d_program;
                return stop(Failure::Failed);
            }
            beginJob(qint64(ready.cpuNs));
        }
        if (d_state == State::Working && d_inbox.size() >= int(sizeof(Reply))) {
            Reply reply{};
            std::memcpy(&reply, d_inbox.constData(), sizeof reply);
            if (reply.magic != kReplyMagic || reply.size > kMaxPayload) {
                qWarning().noquote() << "The QR search helper answered something else than a code";
                return stop(Failure::Failed);
            }
            if (d_inbox.size() >= int(sizeof reply + reply.size)) {
                measure();
                d_payload = d_inbox.mid(sizeof reply, int(reply.size));
                d_inbox.clear();
                d_state = State::Idle;
                return;
            }
        }
        if (ended) {
            if (d_state == State::Starting)
                qWarning().noquote() << "The QR search helper ended before it was ready:" << d_program;
            else
                qWarning().noquote() << "The QR search helper ended without an answer";
            return stop(Failure::Failed);
        }
        measure();
        if (d_state == State::Starting) {
            if (d_wall.elapsed() > kStartMs) {
                qWarning().noquote() << "The QR search helper was not ready after" << d_wall.elapsed()
                                     << "ms:" << d_program;
                stop(Failure::Failed);
            }
            return;
        }
        if (d_jobNs > d_budgetNs || d_wall.elapsed() > d_budgetNs / 1000000 * kWallFactor + kWallExtraMs) {
            qWarning().noquote() << "QR search stopped after" << d_jobNs / 1000000 << "ms of processor time,"
                                 << d_wall.elapsed() << "ms in all";
            stop(Failure::Stopped);
        }
    }

    // Stops the job under way, for why: the helper is killed. One that was not ready yet could not start.
    void stop(Failure why)
    {
        measure();
        const bool starting = d_state == State::Starting;
        end(false);
        d_outcome = starting ? Failure::NotStarted : why;
    }

    // The job's outcome once it is done, its code, and the processor time it used.
    Failure outcome() const { return d_outcome; }
    const QByteArray& payload() const { return d_payload; }
    qint64 jobMs() const { return d_jobNs / 1000000; }
    // The processor time the helpers of this kind have used so far, every start, job and end.
    qint64 spentNs() const { return d_endedNs + (d_pid > 0 ? std::max(cpuNs(), d_seenNs) : 0); }

    // Lets go of the page last handed over: the next job brings its own.
    void forgetPage() { d_written = ByteImage(); }

private:
    enum class State
    {
        Off,      // no process
        Starting, // started with a job handed over, not ready yet
        Working,  // at a job
        Idle      // waiting for a job
    };

    // The job's processor time counts from startNs of the helper's, the start before it was the helper's own.
    void beginJob(qint64 startNs)
    {
        d_jobStartNs = startNs;
        d_jobNs = 0;
        d_wall.start();
        d_state = State::Working;
    }

    // The processor time the helper and its job have used so far; kept when the helper can no longer be asked.
    void measure()
    {
        const qint64 now = cpuNs();
        if (now <= 0)
            return;
        d_seenNs = now;
        if (d_state == State::Working)
            d_jobNs = std::max<qint64>(0, now - d_jobStartNs);
    }

    // Takes in what the helper sent. False once its end of the socket is closed.
    bool receive()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(d_socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                d_inbox.append(buffer, int(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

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

    // Starts a helper, which says when it is ready.
    bool start()
    {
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
        // Only this end waits for nothing: the helper reads its jobs as they come.
        ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
        d_socket = pair[0];
        d_haveClock = ::clock_getcpuclockid(d_pid, &d_clock) == 0;
        d_inbox.clear();
        d_seenNs = 0;
        d_wall.start();
        d_state = State::Starting;
        return true;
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
    // given a moment to; any other is killed at once. What it used in all, its end included, is counted.
    void end(bool idle)
    {
        if (d_socket >= 0)
            ::close(d_socket);
        d_socket = -1;
        d_state = State::Off;
        if (d_pid <= 0)
            return;
        const qint64 used = childprocess::end(d_pid, idle ? kEndMs : 0);
        d_endedNs += std::max(used, d_seenNs);
        d_pid = -1;
        d_seenNs = 0;
        d_haveClock = false;
    }

    QString d_program;
    State d_state = State::Off;
    pid_t d_pid = -1;
    int d_socket = -1;
    QByteArray d_inbox;        // what the helper sent and was not taken yet
    int d_page = -1;           // the memory file that holds the page of a job
    uchar* d_mapped = nullptr; // the memory file, mapped here
    size_t d_fileSize = 0;
    ByteImage d_written; // the page in it
    clockid_t d_clock{};
    bool d_haveClock = false;
    QElapsedTimer d_wall; // since the start (Starting), since the job began (Working)
    qint64 d_budgetNs = 0;
    qint64 d_jobStartNs = 0;
    qint64 d_jobNs = 0;
    qint64 d_seenNs = 0;  // what the helper had used when last looked at
    qint64 d_endedNs = 0; // what the helpers that ended used in all
    QByteArray d_payload;
    Failure d_outcome = Failure::None;
};

QrSearch::QrSearch(Recognizer& first, const QString& helper)
    : d_first(first), d_decoders(std::make_unique<Helper>(helper)), d_hard(std::make_unique<Helper>(helper))
{
    beginDocument();
}

QrSearch::~QrSearch() = default;

void QrSearch::setHelper(const QString& program)
{
    d_decoders->setProgram(program);
    d_hard->setProgram(program);
}

void QrSearch::beginDocument(qint64 usedMs)
{
    d_documentStartNs = ownCpuNs() - usedMs * 1000000;
    d_helpersStartNs = d_decoders->spentNs() + d_hard->spentNs();
    d_documentWall.start();
    d_helperNotStarted = false;
}

qint64 QrSearch::documentCpuMs() const
{
    const qint64 helpers = d_decoders->spentNs() + d_hard->spentNs() - d_helpersStartNs;
    return (ownCpuNs() - d_documentStartNs + helpers) / 1000000;
}

qint64 QrSearch::documentLeftMs() const
{
    return d_documentCpuMs - documentCpuMs();
}

bool QrSearch::documentOut() const
{
    return documentLeftMs() <= 0 || d_documentWall.elapsed() > qint64(d_documentCpuMs) * kWallFactor + kWallExtraMs;
}

QrSearch::Page QrSearch::beginPage()
{
    d_decoders->forgetPage();
    d_hard->forgetPage();
    Page page;
    page.d_zxingLeftMs = d_pageCpuMs;
    page.d_zbarLeftMs = d_pageCpuMs;
    page.d_hardLeftMs = d_pageCpuMs;
    return page;
}

void QrSearch::waitFor(Helper& helper)
{
    Helper* const helpers[] = {d_decoders.get(), d_hard.get()};
    for (;;) {
        for (Helper* h : helpers)
            h->look();
        if (documentOut()) {
            for (Helper* h : helpers) {
                if (h->busy()) {
                    qWarning().noquote() << "QR search of the document stopped after" << documentCpuMs()
                                         << "ms of processor time," << d_documentWall.elapsed() << "ms in all";
                    h->stop(Failure::Stopped);
                }
            }
        }
        if (!helper.busy())
            return;
        pollfd ready[2];
        nfds_t count = 0;
        for (Helper* h : helpers) {
            if (h->busy())
                ready[count++] = {h->socket(), POLLIN, 0};
        }
        ::poll(ready, count, kLookEveryMs);
        whilewaiting::serveWindows();
    }
}

QrSearch::Failure QrSearch::runJob(Helper& helper, uint32_t job, const ByteImage& image, qint64* leftMs, qint64 capMs,
                                   QByteArray* found)
{
    found->clear();
    if (d_helperNotStarted)
        return Failure::NotStarted;
    const qint64 budgetMs = std::min({*leftMs, capMs, documentLeftMs()});
    if (budgetMs <= 0 || documentOut())
        return Failure::Stopped;
    const Failure submitted = helper.submit(job, image, budgetMs);
    d_helperNotStarted = submitted == Failure::NotStarted;
    if (submitted != Failure::None)
        return submitted;
    waitFor(helper);
    d_helperNotStarted = helper.outcome() == Failure::NotStarted;
    *leftMs -= helper.jobMs();
    *found = helper.payload();
    return helper.outcome();
}

QrSearch::Answer QrSearch::read(Page& page, const ByteImage& image, Area area)
{
    if (image.isEmpty())
        return {};
    // The first decoder cannot be stopped once it runs: it does not start once the document's time is out.
    if (documentOut())
        return {QByteArray(), Failure::Stopped};
    QrPick pick(qrpayload::documentPreference());
    pick.offer(d_first.readQrCodeWith(Recognizer::Quirc, image, nullptr, qrpayload::documentPreference()));
    const qint64 capMs = area == Area::Window ? d_pageCpuMs / kWindowShare : d_pageCpuMs;
    Failure failure = Failure::None;
    const struct
    {
        uint32_t job;
        qint64* leftMs;
    } decoders[] = {{kZxing, &page.d_zxingLeftMs}, {kZbar, &page.d_zbarLeftMs}};
    for (const auto& decoder : decoders) {
        if (pick.done())
            break;
        QByteArray found;
        failure = worse(failure, runJob(*d_decoders, decoder.job, image, decoder.leftMs, capMs, &found));
        pick.offer(found);
    }
    return {pick.payload(), pick.done() ? Failure::None : failure};
}

void QrSearch::startHardRead(Page& page, const ByteImage& image)
{
    d_hardPage = nullptr;
    d_hardFailure = Failure::None;
    if (image.isEmpty())
        return;
    if (d_helperNotStarted) {
        d_hardFailure = Failure::NotStarted;
        return;
    }
    const qint64 budgetMs = std::min(page.d_hardLeftMs, documentLeftMs());
    if (budgetMs <= 0 || documentOut()) {
        d_hardFailure = Failure::Stopped;
        return;
    }
    d_hardFailure = d_hard->submit(kHardRead, image, budgetMs);
    d_helperNotStarted = d_hardFailure == Failure::NotStarted;
    if (d_hardFailure == Failure::None)
        d_hardPage = &page;
}

QrSearch::Answer QrSearch::finishHardRead()
{
    if (!d_hardPage)
        return {QByteArray(), d_hardFailure};
    waitFor(*d_hard);
    d_helperNotStarted = d_helperNotStarted || d_hard->outcome() == Failure::NotStarted;
    d_hardPage->d_hardLeftMs -= d_hard->jobMs();
    d_hardPage = nullptr;
    return {d_hard->payload(), d_hard->outcome()};
}
