#pragma once
// Small helpers shared by the tests: where the fixtures, the staged tree and the artifacts are.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

QString sourceDir();    // the repository
QString stageDir();     // the staged installation tree of the build
QString fixturesDir();  // ../shared/fixtures beside the repository
QString artifactsDir(); // build/artifacts: screenshots and other files kept for a person

// The QR-bill corpus: every image or PDF with its exact payload.
struct QrBillFixture
{
    QString file;       // absolute path of the PNG or PDF
    QByteArray payload; // exact bytes of its *.payload.txt
};
QList<QrBillFixture> qrBillCorpus(const QStringList& suffixes = {"png", "pdf"});

QByteArray readFile(const QString& path);

} // namespace testsupport
