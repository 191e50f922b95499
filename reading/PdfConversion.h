#pragma once
// One run of the PDF converter: renders the first pages of a PDF into grey PNG files in a folder of its
// own, private to this user and removed with the object. Nothing another run (or another user) left in
// the shared temporary folder is ever listed, read or deleted.
#include "ChildProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PdfConversion
{
public:
    // The converter's own exit codes beside 0 done, 1 PDF not opened, 2 output not written and
    // 3 PDF permissions.
    static constexpr int kPageTooLarge = 4;
    // It could not run at all: called wrongly (99), or its libraries are missing (127 from the loader).
    static constexpr int kNotRunnable = 99;
    static constexpr int kLibrariesMissing = 127;
    // Results of the start itself.
    static constexpr int kCrashed = childprocess::kCrashed;
    static constexpr int kNotStarted = childprocess::kNotStarted;
    static constexpr int kTimedOut = childprocess::kTimedOut;

    // converter: the program to start; timeoutMs: how long it may run before it is stopped.
    PdfConversion(const QString& converter, int timeoutMs);

    // Converts pages 1 to 5 of pdf at 200 dpi. Returns the converter's exit code or one of the results
    // above.
    int run(const QString& pdf);

    // The page files the converter wrote, as absolute paths, last page first.
    QStringList pageFiles() const;

private:
    QString d_converter;
    int d_timeoutMs;
    QTemporaryDir d_dir;
    QString d_root; // file-name root of the pages inside d_dir
};
