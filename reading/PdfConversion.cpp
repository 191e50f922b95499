#include "PdfConversion.h"

#include "WhileWaiting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace {

// The page folders: this prefix, the number of the process that made the folder, a dash and QTemporaryDir's
// random letters.
const QString kFolderPrefix = QStringLiteral("dorvex-pdf-");

} // namespace

PdfConversion::PdfConversion(const QString& converter, int timeoutMs, const childprocess::Limits& limits)
    : d_converter(converter), d_timeoutMs(timeoutMs), d_limits(limits),
      d_dir(QDir::tempPath() + QLatin1Char('/') + kFolderPrefix + QString::number(QCoreApplication::applicationPid()) +
            QStringLiteral("-XXXXXX")),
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
    const QStringList arguments{
        QStringLiteral("-r"),    QString::number(kResolution), QStringLiteral("-f"),
        QStringLiteral("1"),     QStringLiteral("-l"),         QStringLiteral("5"),
        QStringLiteral("-gray"), QStringLiteral("-q"),         QFileInfo(pdf).absoluteFilePath(),
        d_dir.filePath(d_root)};
    // A hostile or broken PDF can keep the renderer busy for ever, and the program waits for it with the
    // scanner poll standing still: the converter is stopped when it has used its processor time, or when
    // it has run for the time limit (it may also be waiting, or get little of the processor).
    const int result =
        childprocess::run(d_converter, arguments, d_timeoutMs, d_limits, whilewaiting::serveWindows, &d_cpuNs);
    if (result == kTimedOut)
        qWarning().noquote() << "PDF converter stopped after" << d_timeoutMs << "ms";
    else if (result == kCpuLimit)
        qWarning().noquote() << "PDF converter stopped at its limit of" << d_limits.cpuSeconds
                             << "s of processor time";
    return result;
}

QStringList PdfConversion::pageFiles() const
{
    QStringList pages;
    for (const QRegularExpressionMatch& page : converterFiles(QStringLiteral(".png")))
        pages.prepend(QDir(d_dir.path()).filePath(page.captured(0)));
    return pages;
}

int PdfConversion::pageOf(const QString& file) const
{
    const QRegularExpressionMatch page = converterName(QStringLiteral(".png")).match(QFileInfo(file).fileName());
    return page.hasMatch() ? page.captured(1).toInt() : 0;
}

QList<PdfConversion::SkippedPage> PdfConversion::skippedPages() const
{
    QList<SkippedPage> skipped;
    for (const QRegularExpressionMatch& marker :
         converterFiles(QString::fromLatin1(converterexit::kSkippedSuffix))) {
        QFile file(QDir(d_dir.path()).filePath(marker.captured(0)));
        const int code = file.open(QIODevice::ReadOnly) ? file.read(16).trimmed().toInt() : 0;
        skipped.append({marker.captured(1).toInt(), code});
    }
    return skipped;
}

QList<QRegularExpressionMatch> PdfConversion::converterFiles(const QString& suffix) const
{
    if (!d_dir.isValid())
        return {};
    const QRegularExpression names = converterName(suffix);
    QList<QRegularExpressionMatch> files;
    for (const QString& name : QDir(d_dir.path()).entryList(QDir::Files, QDir::Name)) {
        QRegularExpressionMatch match = names.match(name);
        if (match.hasMatch())
            files << match;
    }
    return files;
}

QRegularExpression PdfConversion::converterName(const QString& suffix) const
{
    // The root, a dash, the page number, the suffix.
    return QRegularExpression(
        QStringLiteral("^%1-([0-9]+)%2$").arg(QRegularExpression::escape(d_root), QRegularExpression::escape(suffix)));
}

void PdfConversion::removeLeftovers()
{
    const QDir temp(QDir::tempPath());
    const QRegularExpression name(QStringLiteral("^%1([0-9]+)-[^/]+$").arg(QRegularExpression::escape(kFolderPrefix)));
    for (const QFileInfo& folder :
         temp.entryInfoList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = name.match(folder.fileName());
        // Another user's folder is not ours to judge, and a link is no folder of a conversion.
        if (!match.hasMatch() || folder.isSymLink() || folder.ownerId() != uint(geteuid()))
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid() || pid > std::numeric_limits<pid_t>::max())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (QDir(folder.absoluteFilePath()).removeRecursively())
            qInfo().noquote() << "Removed the PDF pages a program that ended in the middle left behind:"
                              << folder.absoluteFilePath();
    }
}
