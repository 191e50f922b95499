/*
 * Two builds of the same interface: with DORVEX_BENCH_READER the reader is a DeviceManager whose
 * settings live in a temporary directory, and a lambda copies each QR report into d_payload;
 * without it every method is a stub that returns empty or false, and built() tells callers which
 * build they have. read and readScan clear d_payload, run the reader and return what was caught
 * during that call.
 */
#include "BenchReader.h"

#ifdef DORVEX_BENCH_READER
#include "reading/DeviceManager.h"
#include "reading/PdfConversion.h"
#include "services/Settings.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
const QString kConverter = QStringLiteral(DORVEX_STAGE_DIR "/bin/pdftopng");
const QString kQrSearchHelper = QStringLiteral(DORVEX_STAGE_DIR "/bin/qrsearch");
}

BenchReader::BenchReader()
{
    // The bench never touches the settings of a person using Dorvex on this machine.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, d_store.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_store.path());
    // Settings is created only after both user-scope paths point into d_store, so any user-scope
    // QSettings it opens lands in the temporary directory, which QTemporaryDir deletes when the
    // reader is destroyed.
    d_settings = std::make_unique<Settings>(nullptr);
    d_reader = std::make_unique<DeviceManager>(d_settings.get(), nullptr);
    d_reader->setPdfConverter(kConverter);
    d_reader->setQrSearchHelper(kQrSearchHelper);
    // With no context object the lambda runs directly inside the emit, so a report counts only if
    // it comes before loadFromFile or readImage returns. Reports of other types are ignored, and a
    // second QR report overwrites the first.
    QObject::connect(d_reader.get(), &DeviceManager::sigRecognized, [this](QString text, QImage, int type) {
        if (type == DeviceManager::QrCode)
            d_payload = text.toUtf8();
    });
}

BenchReader::~BenchReader() = default;

bool BenchReader::built()
{
    return true;
}

QByteArray BenchReader::read(const QString& path)
{
    // Cleared first, so a file without a QR code returns empty rather than the previous file's
    // payload.
    d_payload.clear();
    d_reader->loadFromFile(path);
    return d_payload;
}

QByteArray BenchReader::readScan(const ByteImage& image, int dpi)
{
    d_payload.clear();
    d_reader->readImage(image, true, false, false, true, dpi);
    return d_payload;
}

bool BenchReader::convert(const QString& pdf)
{
    PdfConversion conversion(kConverter, DeviceManager::kPdfTimeoutMs);
    // Success needs both exit status 0 and at least one page file written.
    return conversion.run(pdf) == 0 && !conversion.pageFiles().isEmpty();
}

#else

BenchReader::BenchReader() = default;
BenchReader::~BenchReader() = default;
bool BenchReader::built()
{
    return false;
}
QByteArray BenchReader::read(const QString&)
{
    return {};
}
QByteArray BenchReader::readScan(const ByteImage&, int)
{
    return {};
}
bool BenchReader::convert(const QString&)
{
    return false;
}

#endif
