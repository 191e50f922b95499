#pragma once
// The QR search of one page within a bound of processor time. The first decoder (quirc, whose search is
// bounded by its own limits) runs in this process; the decoders after it and the last attempt on the page as
// loaded run in helper processes ("qrsearch", beside the program), which are stopped when a page's search
// has used the processor time it may use. A decoder pairs the finder patterns it sees into threes, and a
// picture of a few kilobytes tiled with thousands of them keeps zxing and zbar busy for minutes; neither can
// be stopped inside this process, and the program has only the one thread that everything waits on.
//
// A page whose search was stopped, or could not run, is given up: it may hold a code nobody saw.
#include <QByteArray>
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
    // largest page a bill comes on a few hundred; a page given up still costs a PDF no more than a few
    // seconds, so that five of them leave its answer within a quarter of a minute. The sanitizers slow the
    // decoders down several times.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kPageCpuMs = 4000;
    static constexpr qint64 kHelperMemoryBytes = 0; // the sanitizer reserves terabytes of address space
#else
    static constexpr int kPageCpuMs = 1000;
    static constexpr qint64 kHelperMemoryBytes = qint64(1) << 30;
#endif

    struct Answer
    {
        // The code found of the highest rank for a document (qrpayload::documentPreference), empty for none.
        QByteArray payload;
        // A read was stopped at the bound, or could not run: the page may hold a code that was not seen.
        bool givenUp = false;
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

    // A new page: its processor time starts afresh.
    void beginPage();
    // The codes of image through every decoder in turn, as Recognizer::readQrCode with the document's
    // preference finds them; a bill found ends the read. A decoder stopped at its bound hands on to the next.
    Answer read(const ByteImage& image);
    // The last attempt on image (Recognizer::readQrCodeHard), started now in a helper of its own, so that it
    // runs while this process reads on; finishHardRead gives its answer. Only one at a time.
    void startHardRead(const ByteImage& image);
    Answer finishHardRead();

private:
    class Helper;

    // Runs job on image in helper within *leftMs of processor time, which it takes what it used from. False
    // when the job was stopped or could not run.
    static bool runJob(Helper& helper, uint32_t job, const ByteImage& image, qint64* leftMs, QByteArray* found);

    Recognizer& d_first;
    std::unique_ptr<Helper> d_decoders;
    std::unique_ptr<Helper> d_hard;
    int d_pageCpuMs = kPageCpuMs;
    // What each job may still use on this page.
    qint64 d_zxingLeftMs = kPageCpuMs;
    qint64 d_zbarLeftMs = kPageCpuMs;
    qint64 d_hardLeftMs = kPageCpuMs;
    bool d_hardRunning = false;
    bool d_hardGivenUp = false;
};
