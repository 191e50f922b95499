#include "DeviceManager.h"

#include "ByteImage.h"
#include "PdfConversion.h"
#include "QrWindow.h"
#include "Recognizer.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QTime>

namespace {

// The decoder's bytes are UTF-8; a zero byte ends the text, as it would in the payment software.
QString payloadText(const QByteArray& payload)
{
    const int end = payload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? payload : payload.left(end));
}

void logElapsed(const char* what, const QTime& start, const QElapsedTimer& clock)
{
    qDebug().noquote() << what << start.toString(QStringLiteral("hh:mm:ss")) << clock.elapsed();
}

} // namespace

DeviceManager::DeviceManager(Settings* settings, QObject* parent)
    : QObject(parent), d_settings(settings), d_recognizer(new Recognizer(this, QByteArray(), true)),
      d_pdfConverter(QCoreApplication::applicationDirPath() + QStringLiteral("/pdftopng"))
{
}

DeviceManager::~DeviceManager()
{
    // The controller may be half destroyed by now: nobody hears the disconnect.
    blockSignals(true);
    disconnectDevice();
}

bool DeviceManager::loadFromFile(const QString& path)
{
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return readFromPdf(path);

    ByteImage image;
    if (!image.loadFromFile(path.toUtf8().constData())) {
        qDebug().noquote() << "DeviceManager::loadFromFile: cannot load" << path;
        return false;
    }
    if (readImage(image, true, false, d_settings->allFonts(), true, 200))
        return true;
    emit sigRecognized(QString(), image.toImage(false, false), NoCode);
    return false;
}

bool DeviceManager::readFromPdf(const QString& path)
{
    const QString title = tr("Read from PDF");
    PdfConversion conversion(d_pdfConverter, d_pdfTimeoutMs);
    const int result = conversion.run(path);
    if (result != 0) {
        QString text;
        switch (result) {
        case 1:
            text = tr("Error opening a PDF file");
            break;
        case 2:
            text = tr("Error opening an output file");
            break;
        case 3:
            text = tr("Error related to PDF permissions");
            break;
        case PdfConversion::kNotStarted:
            text = tr("The PDF reader could not be started");
            break;
        case PdfConversion::kCrashed:
            text = tr("The PDF reader crashed");
            break;
        default:
            text = tr("Unknown error while reading PDF");
            break;
        }
        emit sigCriticalMsg(title, text);
        return false;
    }

    // The last page first: a bill's payment part is usually on the last page. The pages are read as the
    // converter wrote them, without a threshold.
    const QStringList pages = conversion.pageFiles();
    bool found = false;
    for (const QString& page : pages) {
        if (found) {
            QFile::remove(page);
            continue;
        }
        ByteImage image;
        if (!image.loadFromFile(page.toUtf8().constData())) {
            qCritical().noquote() << "Cannot load converted PDF file" << page;
            QFile::remove(page);
            continue;
        }
        QFile::remove(page);
        const QrWindow w = QrWindow::forPage(image.width(), image.height(), 200);
        ByteImage window(image);
        window.crop(w.left, w.top, w.right, w.bottom);

        QByteArray payload = d_recognizer->readQrCode(window, nullptr);
        if (!payload.isEmpty()) {
            emit sigRecognized(payloadText(payload), window.toImage(false, false), QrCode);
            found = true;
            continue;
        }
        payload = d_recognizer->readQrCode(image, nullptr);
        if (!payload.isEmpty()) {
            emit sigRecognized(payloadText(payload), QImage(), QrCode);
            found = true;
        }
    }
    if (!found)
        emit sigCriticalMsg(title, tr("no QR code found in %1 pages of PDF").arg(pages.size()));
    return found;
}

bool DeviceManager::readImage(const ByteImage& image, bool tryQr, bool tryCodeline, bool findByComponents, bool strict,
                              int dpi)
{
    const QTime start = QTime::currentTime();
    QElapsedTimer clock;
    clock.start();
    if (!tryQr)
        return tryCodeline && readCodeline(image, findByComponents, strict, dpi, start, clock);

    ByteImage page(image);
    page.autoThreshold(0.3, false);

    if (dpi > 0) {
        const QrWindow w = QrWindow::forPage(page.width(), page.height(), dpi);
        ByteImage window(page);
        window.crop(w.left, w.top, w.right, w.bottom);
        const QByteArray payload = d_recognizer->readQrCode(window, nullptr);
        if (!payload.isEmpty()) {
            qDebug() << "Found QR code in cropped image";
            logElapsed("readImage Elapsed (ms)", start, clock);
            emit sigRecognized(payloadText(payload), image.toImage(false, false), QrCode);
            return true;
        }
    }

    // A 300-dpi page holds more pixels than the decoders need: two thirds are read faster and as well.
    if (dpi == 300) {
        const QImage smaller = page.toImage(false, false).scaledToWidth(page.width() * 2 / 3, Qt::SmoothTransformation);
        page.fromImg(smaller);
    }
    const QByteArray payload = d_recognizer->readQrCode(page, nullptr);
    if (!payload.isEmpty()) {
        logElapsed("readImage Elapsed (ms)", start, clock);
        emit sigRecognized(payloadText(payload), image.toImage(false, false), QrCode);
        return true;
    }
    return tryCodeline && readCodeline(image, findByComponents, strict, dpi, start, clock);
}
