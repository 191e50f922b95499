#pragma once
// Small helpers shared by the tests: where the fixtures, the staged tree and the artifacts are.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

QString sourceDir();    // the repository
QString stageDir();     // the staged installation tree of the build
QString fixturesDir();  // ../shared/fixtures beside the repository
QString artifactsDir(); // build/artifacts: screenshots and other files kept for a person

// The path of one fixture file, `relative` to fixturesDir(). Without it the calling test fails with the
// file's path, so that a missing fixtures folder is told and not taken for a fault of the code under test.
QString fixture(const QString& relative);

// The QR-bill corpus: every image or PDF with its exact payload. Without the corpus folder the calling
// test fails with the folder's name and gets an empty list.
struct QrBillFixture
{
    QString file;       // absolute path of the PNG or PDF
    QByteArray payload; // exact bytes of its *.payload.txt
};
QList<QrBillFixture> qrBillCorpus(const QStringList& suffixes = {"png", "pdf"});

QByteArray readFile(const QString& path);

// Collects every line written to Qt's message log while it lives, in place of the handler before it.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const;

private:
    QtMessageHandler d_previous;
};

} // namespace testsupport
