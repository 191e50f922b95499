#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace testsupport {

QString sourceDir()
{
    return QStringLiteral(DORVEX_SOURCE_DIR);
}
QString stageDir()
{
    return QStringLiteral(DORVEX_STAGE_DIR);
}
QString fixturesDir()
{
    return QDir::cleanPath(QStringLiteral(DORVEX_FIXTURES_DIR));
}

QString artifactsDir()
{
    const QString dir = QStringLiteral(DORVEX_ARTIFACTS_DIR);
    QDir().mkpath(dir);
    return dir;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {
// Said with every missing fixture: the folder is no part of the repository.
const char kWhereFixturesLive[] = " (the tests take the real bills from ../shared/fixtures beside the repository)";
} // namespace

QString fixture(const QString& relative)
{
    const QString path = fixturesDir() + relative;
    if (!QFileInfo::exists(path))
        ADD_FAILURE() << "a test fixture is missing: " << path.toStdString() << kWhereFixturesLive;
    return path;
}

QList<QrBillFixture> qrBillCorpus(const QStringList& suffixes)
{
    QList<QrBillFixture> corpus;
    const QDir root(fixturesDir() + QStringLiteral("/qrbills"));
    // The corpus is not part of the repository: a test without it fails and says where it looked.
    if (!root.exists()) {
        ADD_FAILURE() << "the QR-bill corpus is missing: " << root.path().toStdString() << kWhereFixturesLive;
        return corpus;
    }
    for (const QString& set : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(set));
        for (const QFileInfo& fi : dir.entryInfoList(QDir::Files, QDir::Name)) {
            if (!suffixes.contains(fi.suffix().toLower()))
                continue;
            // A file "x.png" carries its payload in "x-png.payload.txt" or, failing that, "x.payload.txt".
            QString payload = dir.filePath(fi.completeBaseName() + "-" + fi.suffix() + ".payload.txt");
            if (!QFileInfo::exists(payload))
                payload = dir.filePath(fi.completeBaseName() + ".payload.txt");
            if (!QFileInfo::exists(payload))
                continue; // a document without a QR code
            corpus.append({fi.absoluteFilePath(), readFile(payload)});
        }
    }
    return corpus;
}

namespace {

QStringList s_capturedLines;

void captureLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    s_capturedLines.append(text);
}

} // namespace

LogCapture::LogCapture()
{
    s_capturedLines.clear();
    d_previous = qInstallMessageHandler(&captureLine);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(d_previous);
}

const QStringList& LogCapture::lines() const
{
    return s_capturedLines;
}

} // namespace testsupport
