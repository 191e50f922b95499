#include "PdfConversion.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>

PdfConversion::PdfConversion(const QString& converter, int timeoutMs)
    : d_converter(converter), d_timeoutMs(timeoutMs), d_dir(QDir::tempPath() + QStringLiteral("/dorvex-pdf-XXXXXX")),
      d_root(QStringLiteral("vistaro-%1").arg(std::rand()))
{
}

int PdfConversion::run(const QString& pdf)
{
    if (!d_dir.isValid()) {
        qCritical().noquote() << "Cannot create a folder for the converted PDF pages:" << d_dir.errorString();
        return 2;
    }

    // An argument list, no shell: nothing in the file name can change what runs. The absolute path keeps a
    // name that begins with "-" from being taken for an option.
    const QStringList arguments{QStringLiteral("-r"),    QStringLiteral("200"), QStringLiteral("-f"),
                                QStringLiteral("1"),     QStringLiteral("-l"),  QStringLiteral("5"),
                                QStringLiteral("-gray"), QStringLiteral("-q"),  QFileInfo(pdf).absoluteFilePath(),
                                d_dir.filePath(d_root)};
    // A hostile or broken PDF can keep the renderer busy for ever, and the program waits for it with the
    // scanner poll standing still: it is stopped after a generous limit.
    const int result = childprocess::run(d_converter, arguments, d_timeoutMs);
    if (result == kTimedOut)
        qWarning().noquote() << "PDF converter stopped after" << d_timeoutMs << "ms";
    return result;
}

QStringList PdfConversion::pageFiles() const
{
    if (!d_dir.isValid())
        return {};
    // Exactly the names the converter gives its pages: the root, a dash, the page number.
    const QRegularExpression pageName(QStringLiteral("^%1-[0-9]+\\.png$").arg(QRegularExpression::escape(d_root)));
    const QDir dir(d_dir.path());
    QStringList pages;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::Reversed)) {
        if (pageName.match(name).hasMatch())
            pages << dir.filePath(name);
    }
    return pages;
}
