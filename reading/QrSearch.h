#pragma once
// The QR search of a document within a bound of processor time. The first decoder (quirc, whose search is
// bounded by its own limits) runs in this process; the decoders after it and the last attempt on the page as
// loaded run in helper processes ("qrsearch", beside the program), which are stopped when a job has used the
// processor time it may use. A decoder pairs the finder patterns it sees into threes, and a picture of a few
// kilobytes tiled with thousands of them keeps zxing and zbar busy for minutes; neither can be stopped inside
// this process, and the program has only the one thread that everything waits on.
//
// Each decoder may use a bound of its own on a page, and all the pages of a document together (a PDF's, or
// the one page of a picture or of a slip's side) a bound of their own, this process's time, the helpers' (their
// starts too) and a PDF's converter's together: pages that each take every decoder's bound add up. A helper's
// own start is not billed to its job.
// While the reader waits on a helper, every helper at work is watched, and the program's windows are kept
// painted (WhileWaiting.h).
//
// A page whose search was stopped, or could not run, is given up: it may hold a code nobody saw.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <memory>

class ByteImage;
class Recognizer;

class QrSearch
{
public:
    // The processor time each decoder in a helper may use on a page (the payment part's window and the whole
    // page share it), and the last attempt too. A bill's page takes each of them tens of milliseconds, the
    // largest page a bill comes on a few hundred. The sanitizers slow the decoders down several times.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kPageCpuMs = 4000;
    static constexpr qint64 kHelperMemoryBytes = 0; // the sanitizer reserves terabytes of address space
#else
    static constexpr int kPageCpuMs = 1000;
    static constexpr qint64 kHelperMemoryBytes = qint64(1) << 30;
#endif
    // The processor time reading a whole document may use, in this process, its helpers and a PDF's converter
    // together. A bill's document takes tens of milliseconds a page; five pages tiled with finder patterns would
    // each take every decoder's bound, more than ten seconds in all.
    static constexpr int kDocumentCpuMs = 4 * kPageCpuMs;
    // What each decoder in a helper may use on a page's payment-part window, a tenth of the page's bound: a
    // bill's window takes a few milliseconds, and a look at the windows of every page of a document leaves most
    // of its time for the whole pages. The whole page holds the window: a window given up is read there.
    static constexpr int kWindowShare = 10;
    // A helper that has not said it is ready after this much time is taken for one that cannot start.
    static constexpr int kStartMs = 10000;

    // Why a read did not go through; the later one says more about what went wrong.
    enum class Failure
    {
        None,
        Stopped,   // a job used up its time, or the document its own
        Failed,    // a helper ended or answered nonsense in the middle of a job
        NotStarted // no helper could be started
    };
    // The one of two failures to tell the user.
    static Failure worse(Failure a, Failure b)
    {
        return int(a) > int(b) ? a : b;
    }

    struct Answer
    {
        // The code found of the highest rank for a document (qrpayload::documentPreference), empty for none.
        QByteArray payload;
        // Why a read was given up before it found a bill: the page may hold a code that was not seen.
        Failure failure = Failure::None;
        bool givenUp() const { return failure != Failure::None; }
    };

    // Where on a page a read looks: its payment part's window, or the whole page.
    enum class Area
    {
        Window,
        WholePage
    };

    // What each decoder in a helper may still use on one page; its window and the whole page share it.
    class Page
    {
        friend class QrSearch;
        qint64 d_zxingLeftMs = 0;
        qint64 d_zbarLeftMs = 0;
        qint64 d_hardLeftMs = 0;
    };

    // first: the recogniser the first decoder runs in, in this process. helper: the helper program.
    QrSearch(Recognizer& first, const QString& helper);
    ~QrSearch();
    QrSearch(const QrSearch&) = delete;
    QrSearch& operator=(const QrSearch&) = delete;

    void setHelper(const QString& program);
    void setPageCpuMs(int ms)
    {
        d_pageCpuMs = ms;
    }
    void setDocumentCpuMs(int ms)
    {
        d_documentCpuMs = ms;
    }

    // A new document: its processor time starts afresh, from now on, with what reading it took before (usedMs:
    // converting its pages, say).
    void beginDocument(qint64 usedMs = 0);
    // The processor time the document has used so far, in this process and its helpers.
    qint64 documentCpuMs() const;
    // A new page of the document, with every decoder's bound.
    Page beginPage();

    // The codes of the area of a page (image) through every decoder in turn, as Recognizer::readQrCode with the
    // document's preference finds them; a bill found ends the read. A decoder stopped at its bound hands on to
    // the next.
    Answer read(Page& page, const ByteImage& image, Area area);
    // The last attempt on image, a whole page (Recognizer::readQrCodeHard), started now in a helper of its own,
    // so that it runs while this process reads on; finishHardRead gives its answer. Only one at a time; page
    // must outlive it.
    void startHardRead(Page& page, const ByteImage& image);
    Answer finishHardRead();

private:
    class Helper;

    // The document's time left, and whether its wall-clock time is out.
    qint64 documentLeftMs() const;
    bool documentOut() const;
    // Runs job on image in helper within *leftMs of processor time, capped at capMs, and takes what it used
    // from *leftMs.
    Failure runJob(Helper& helper, uint32_t job, const ByteImage& image, qint64* leftMs, qint64 capMs,
                   QByteArray* found);
    // Waits until helper's job is done, watching every helper at work meanwhile.
    void waitFor(Helper& helper);

    Recognizer& d_first;
    std::unique_ptr<Helper> d_decoders;
    std::unique_ptr<Helper> d_hard;
    int d_pageCpuMs = kPageCpuMs;
    int d_documentCpuMs = kDocumentCpuMs;
    // The document: the reader thread's processor time at its start (less what reading it used before), what
    // the helpers had spent then, and its wall-clock time.
    qint64 d_documentStartNs = 0;
    qint64 d_helpersStartNs = 0;
    QElapsedTimer d_documentWall;
    Page* d_hardPage = nullptr;
    Failure d_hardFailure = Failure::None;
    // A helper could not be started for this document: none is tried again for it.
    bool d_helperNotStarted = false;
};
