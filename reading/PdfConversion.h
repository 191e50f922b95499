#pragma once
// One run of the PDF converter: renders the first pages of a PDF into grey PNG files in a folder of its
// own, private to this user and removed with the object. Nothing another run (or another user) left in
// the shared temporary folder is ever listed, read or deleted.
#include "ChildProcess.h"
#include "reading/pdftopng/ConverterExit.h"

#include <QList>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PdfConversion
{
public:
    // Results of the start itself, beside the converter's own exit codes (converterexit::Code).
    static constexpr int kCrashed = childprocess::kCrashed;
    static constexpr int kNotStarted = childprocess::kNotStarted;
    static constexpr int kTimedOut = childprocess::kTimedOut;
    static constexpr int kCpuLimit = childprocess::kCpuLimit;

    // What one run may use. A bill's PDF takes a fraction of a second and some tens of megabytes; a
    // hostile one (a content stream of gigabytes of blanks packs into a few megabytes) would keep the
    // converter busy for minutes, and the program waits for it. Its processor time is the document's
    // (QrSearch::kDocumentCpuMs), of which the search of its pages gets what it leaves.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kCpuSeconds = 16;
    // AddressSanitizer reserves terabytes of address space as the program starts: a build with it runs its
    // converter without a memory limit.
    static constexpr qint64 kMemoryBytes = 0;
#else
    static constexpr int kCpuSeconds = 4;
    static constexpr qint64 kMemoryBytes = qint64(512) << 20;
#endif

    // The resolution pages are asked for. The converter renders a page with more area than an A3 sheet at
    // a lower one, which its file states.
    static constexpr int kResolution = 200;

    // converter: the program to start; timeoutMs: how long it may run before it is stopped; limits: what it
    // may use meanwhile. The folder is named after this process, so that a later run can tell it is left
    // over.
    PdfConversion(const QString& converter, int timeoutMs,
                  const childprocess::Limits& limits = {kCpuSeconds, kMemoryBytes});

    // Converts pages 1 to 5 of pdf at kResolution. Returns the converter's exit code (converterexit::Code)
    // or one of the results above.
    int run(const QString& pdf);
    // The processor time the converter used, in milliseconds.
    qint64 cpuMs() const
    {
        return d_cpuNs / 1000000;
    }

    // The page files the converter wrote, as absolute paths, last page first.
    QStringList pageFiles() const;
    // The number of the page in one of those files (counted from 1), 0 for any other file.
    int pageOf(const QString& file) const;

    // A page the converter skipped, with its code (converterexit::kPageTooLarge or kPageNotRendered).
    struct SkippedPage
    {
        int page;
        int code;
    };
    // The pages the converter skipped, first page first.
    QList<SkippedPage> skippedPages() const;

    // Removes the page folders that conversions of this user left behind in the temporary folder when their
    // program was ended in the middle (the converter ends with its program): those of processes that no
    // longer run. The folders of a conversion running in another process are left alone.
    static void removeLeftovers();

private:
    // The files of this run whose names the converter gives: the root, a dash, the page number (the
    // match's first group, zero-padded so that the names sort in page order), then suffix.
    QList<QRegularExpressionMatch> converterFiles(const QString& suffix) const;
    // Exactly the names the converter gives its files with that suffix; the page number is group 1.
    QRegularExpression converterName(const QString& suffix) const;

    QString d_converter;
    int d_timeoutMs;
    childprocess::Limits d_limits;
    QTemporaryDir d_dir;
    QString d_root; // file-name root of the pages inside d_dir
    qint64 d_cpuNs = 0;
};
