#include "SavedScan.h"

#include <QDir>
#include <algorithm>
#include <limits>

namespace savedscan {

namespace {

const QString kTextSuffix = QStringLiteral("txt");

} // namespace

int numberOf(const QString& fileName, const QString& baseName, const QString& suffix)
{
    const QString tail = QLatin1Char('.') + suffix;
    // Folder listings ignore case, as the file system of many users does: "Beleg3.JPG" is in use too.
    if (!fileName.startsWith(baseName, Qt::CaseInsensitive) || !fileName.endsWith(tail, Qt::CaseInsensitive) ||
        fileName.size() <= baseName.size() + tail.size())
        return 0;
    const QString number = fileName.mid(baseName.size(), fileName.size() - baseName.size() - tail.size());
    bool ok = false;
    const uint used = number.toUInt(&ok);
    if (!ok || used >= uint(std::numeric_limits<int>::max()))
        return 0;
    return int(used);
}

int nextNumber(const QStringList& fileNames, const QString& baseName, const QString& extension)
{
    // Image files and text files both count: a text saved without its image (the PDF road may have no
    // picture to save) must not be overwritten by the next scan.
    int n = 1;
    for (const QString& name : fileNames)
        for (const QString& suffix : {extension, kTextSuffix})
            n = std::max(n, numberOf(name, baseName, suffix) + 1);
    return n;
}

int nextScanNumber(const QString& folder, const QString& baseName, const QString& extension)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return nextNumber(names, baseName, extension);
}

} // namespace savedscan
