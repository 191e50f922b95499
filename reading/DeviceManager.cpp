#include "DeviceManager.h"

#include "recognition/ByteImage.h"
#include "PdfConversion.h"
#include "QrPayload.h"
#include "QrSearch.h"
#include "QrWindow.h"
#include "recognition/Recognizer.h"
#include "services/Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QTime>
#include <sys/stat.h>

namespace {

using qrpayload::documentPreference;
using qrpayload::textOf;

void logElapsed(const char* what, const QTime& start, const QElapsedTimer& clock)
{
    qDebug().noquote() << what << start.toString(QStringLiteral("hh:mm:ss")) << clock.elapsed();
}

// Only a regular file is opened: a FIFO (or a device) would block the open, and with it the program,
// until someone writes to it.
bool isRegularFile(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// What a PDF gave: the code to report with its picture, or the message that says why there is none.
struct PdfFinding
{
    bool found = false;
    QString text;
    QImage image;
    QString failure;
    int rank = qrpayload::Other;
    // The page's search was stopped at its bound before it found a bill.
    bool givenUp = false;
};

PdfFinding pdfFailure(const QString& text)
{
    return {false, QString(), QImage(), text, qrpayload::Other, false};
}

// The text the user gets for a converter that did not go through the document.
QString converterFailure(int result)
{
    switch (result) {
    case converterexit::kPdfNotOpened:
        return DeviceManager::tr("Error opening a PDF file");
    case converterexit::kOutputNotWritten:
        return DeviceManager::tr("Error opening an output file");
    case converterexit::kPermissions:
        return DeviceManager::tr("Error related to PDF permissions");
    case converterexit::kPageTooLarge:
        return DeviceManager::tr("A page of the PDF is too large to be read");
    case converterexit::kPageNotRendered:
        return DeviceManager::tr("A page of the PDF could not be read");
    case PdfConversion::kNotStarted:
    case converterexit::kNotRunnable:
    case converterexit::kLibrariesMissing:
        return DeviceManager::tr("The PDF reader could not be started");
    case PdfConversion::kCrashed:
        return DeviceManager::tr("The PDF reader crashed");
    case PdfConversion::kTimedOut:
    case PdfConversion::kCpuLimit:
        return DeviceManager::tr("The PDF reader took too long and was stopped");
    default:
        return DeviceManager::tr("Unknown error while reading PDF");
    }
}

// The QR code of one converted page: the payment part's window first, then the whole page, both as the
// converter wrote them, without a threshold. A bill in the window ends the search at once.
PdfFinding readPdfPage(const ByteImage& page, int dpi, QrSearch& search)
{
    search.beginPage();
    const QrWindow w = QrWindow::forPage(page.width(), page.height(), dpi);
    ByteImage window(page);
    window.crop(w.left, w.top, w.right, w.bottom);
    const QrSearch::Answer inWindow = search.read(window);
    if (qrpayload::isBill(inWindow.payload))
        return {true, textOf(inWindow.payload), window.toImage(false, false), QString(), qrpayload::Bill, false};
    const QrSearch::Answer inPage = search.read(page);
    const bool givenUp = inWindow.givenUp || inPage.givenUp;
    PdfFinding finding;
    switch (qrpayload::chosenAnswer({inWindow.payload, inPage.payload})) {
    case 0:
        finding = {true, textOf(inWindow.payload), window.toImage(false, false), QString(),
                   qrpayload::rankOf(inWindow.payload), givenUp};
        break;
    case 1:
        finding = {true, textOf(inPage.payload), QImage(), QString(), qrpayload::rankOf(inPage.payload), givenUp};
        break;
    default:
        finding.givenUp = givenUp;
        break;
    }
    if (finding.rank == qrpayload::Bill)
        finding.givenUp = false;
    return finding;
}

// Pages 1 to 5 of the PDF, from the last to the first (a bill's payment part is usually on the last
// page). The document is one: its first bill is the answer, and a page with one ends the search; a
// parameter code only when no page holds a bill, another code (a web address) only when no page holds
// either. Every page file is gone when this returns.
PdfFinding findInPdf(const QString& path, const QString& converter, int timeoutMs, QrSearch& search)
{
    if (!isRegularFile(path)) {
        qDebug().noquote() << "DeviceManager::readFromPdf: not a regular file:" << path;
        return pdfFailure(converterFailure(converterexit::kPdfNotOpened));
    }
    PdfConversion conversion(converter, timeoutMs);
    const int result = conversion.run(path);
    if (!converterexit::pagesWritten(result))
        return pdfFailure(converterFailure(result));
    for (const PdfConversion::SkippedPage& skipped : conversion.skippedPages()) {
        qWarning().noquote() << "PDF page" << skipped.page << "skipped:"
                             << (skipped.code == converterexit::kPageTooLarge ? "too large to render"
                                                                              : "could not be rendered");
    }

    const QStringList pages = conversion.pageFiles();
    PdfFinding best;
    bool givenUp = false;
    for (const QString& file : pages) {
        ByteImage page;
        int dpi = 0;
        const bool loaded = page.loadFromFile(file.toUtf8().constData(), &dpi);
        QFile::remove(file);
        if (!loaded) {
            qCritical().noquote() << "Cannot load converted PDF file" << file;
            continue;
        }
        // The converter renders a page larger than a bill page needs at a lower resolution, and says so in
        // the file.
        if (dpi <= 0)
            dpi = PdfConversion::kResolution;
        if (dpi < PdfConversion::kResolution)
            qInfo().noquote() << "PDF page" << conversion.pageOf(file) << "is larger than a bill page needs: read at"
                              << dpi << "dpi," << page.width() << "x" << page.height() << "pixels";
        PdfFinding found = readPdfPage(page, dpi, search);
        if (found.givenUp) {
            qWarning().noquote() << "PDF page" << conversion.pageOf(file) << "given up: its QR search was stopped";
            givenUp = true;
        }
        if (!found.found)
            continue;
        if (found.rank == qrpayload::Bill)
            return found;
        if (!best.found || found.rank > best.rank)
            best = std::move(found);
    }
    // A page that was skipped, or whose search was given up, may have held the bill: nothing else from the
    // document is acted on, and the user hears why it was not read.
    if (result != converterexit::kDone)
        return pdfFailure(converterFailure(result));
    if (givenUp)
        return pdfFailure(DeviceManager::tr("Searching a page of the PDF for a QR code took too long and was stopped"));
    if (best.found)
        return best;
    return pdfFailure(DeviceManager::tr("no QR code found in %1 pages of PDF").arg(pages.size()));
}

} // namespace

DeviceManager::DeviceManager(Settings* settings, QObject* parent)
    : QObject(parent), d_settings(settings), d_recognizer(new Recognizer(this, QByteArray(), true)),
      d_search(std::make_unique<QrSearch>(*d_recognizer,
                                          QCoreApplication::applicationDirPath() + QStringLiteral("/qrsearch"))),
      d_pdfConverter(QCoreApplication::applicationDirPath() + QStringLiteral("/pdftopng"))
{
    QElapsedTimer steady;
    steady.start();
    d_clock = [steady] { return steady.elapsed(); };
    // A program ended in the middle of a conversion left its pages behind.
    PdfConversion::removeLeftovers();
}

DeviceManager::~DeviceManager()
{
    // The controller may be half destroyed by now: nobody hears the disconnect.
    blockSignals(true);
    disconnectDevice();
}

void DeviceManager::setQrSearchHelper(const QString& program)
{
    d_search->setHelper(program);
}

void DeviceManager::setQrSearchCpuMs(int ms)
{
    d_search->setPageCpuMs(ms);
}

bool DeviceManager::loadFromFile(const QString& path)
{
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return readFromPdf(path);

    ByteImage image;
    int statedDpi = 0;
    if (!isRegularFile(path) || !image.loadFromFile(path.toUtf8().constData(), &statedDpi)) {
        qDebug().noquote() << "DeviceManager::loadFromFile: cannot load" << path;
        // The user named the file, from the picker or on the command line, and may think it holds a bill: told
        // why nothing comes of it, as a PDF that cannot be read is.
        const picturefile::Verdict verdict =
            isRegularFile(path) ? picturefile::verdictOf(path) : picturefile::Verdict::NotAPicture;
        if (verdict == picturefile::Verdict::TooLarge)
            emit sigCriticalMsg(tr("Read from file"), tr("The picture is too large to be read"));
        else if (verdict == picturefile::Verdict::OtherFormat)
            emit sigCriticalMsg(tr("Read from file"), tr("Only PNG, JPEG and BMP pictures can be read"));
        else
            emit sigCriticalMsg(tr("Read from file"), tr("The file could not be read"));
        return false;
    }
    // The payment part's window is placed for the picture's real resolution, so a 300-dpi file is read
    // in its window too.
    const int dpi = QrWindow::resolutionOf(image.width(), image.height(), statedDpi);
    const PageFinding found = searchPage(image, dpi);
    if (!found.payload.isEmpty()) {
        emit sigRecognized(textOf(found.payload), d_pictures.pictureOf(image), QrCode);
        return true;
    }
    // The picture may hold the bill: the user hears that it was not read, rather than nothing.
    if (found.givenUp) {
        emit sigCriticalMsg(tr("Read from file"),
                            tr("Searching the picture for a QR code took too long and was stopped"));
        return false;
    }
    emit sigRecognized(QString(), d_pictures.pictureOf(image), NoCode);
    return false;
}

bool DeviceManager::readFromPdf(const QString& path)
{
    // The search returns once every page file is gone: a receiver may keep a box open for as long as the
    // user likes, and the program may be ended meanwhile.
    const PdfFinding finding = findInPdf(path, d_pdfConverter, d_pdfTimeoutMs, *d_search);
    if (!finding.found) {
        emit sigCriticalMsg(tr("Read from PDF"), finding.failure);
        return false;
    }
    emit sigRecognized(finding.text, finding.image, QrCode);
    return true;
}

bool DeviceManager::readImage(const ByteImage& image, bool tryQr, bool tryCodeline, bool findByComponents, bool strict,
                              int dpi)
{
    if (tryQr) {
        const QByteArray found = findQrCode(image, dpi);
        if (!found.isEmpty()) {
            emit sigRecognized(textOf(found), d_pictures.pictureOf(image), QrCode);
            return true;
        }
    }
    if (!tryCodeline)
        return false;
    const QTime start = QTime::currentTime();
    QElapsedTimer clock;
    clock.start();
    return readCodeline(image, findByComponents, strict, dpi, start, clock);
}

DeviceManager::PageFinding DeviceManager::searchPage(const ByteImage& image, int dpi)
{
    const QTime start = QTime::currentTime();
    QElapsedTimer clock;
    clock.start();
    d_search->beginPage();

    // The threshold is one value for the whole page, so the window is cut from the page as it is and
    // thresholded alone: the same bytes as a window of the thresholded page, without thresholding a copy of
    // the whole page when the code is in the window.
    const unsigned char threshold = image.autoThresholdValue(0.3);

    // A bill in the window ends the search; any other code found there is kept: the bill may stand
    // elsewhere on the page.
    QrSearch::Answer inWindow;
    if (dpi > 0) {
        const QrWindow w = QrWindow::forPage(image.width(), image.height(), dpi);
        ByteImage window(image);
        window.crop(w.left, w.top, w.right, w.bottom);
        window.fixThreshold(threshold, false);
        inWindow = d_search->read(window);
        if (qrpayload::isBill(inWindow.payload)) {
            qDebug() << "Found QR code in cropped image";
            logElapsed("readImage Elapsed (ms)", start, clock);
            return {inWindow.payload, false};
        }
    }

    // The threshold at 30 % of the mean grey turns the noise of a poor scan into black modules before
    // any decoder sees it: a last attempt reads the page as loaded with a local threshold. It needs
    // nothing from the thresholded search, so it runs beside it; its answer counts only when the thresholded
    // page gives no better one.
    d_search->startHardRead(image);

    // A 300-dpi page holds more pixels than the decoders need: two thirds are read faster and as well.
    // Thresholded on the way, without a thresholded copy at full size.
    ByteImage page = dpi == 300 ? image.thresholdedAndScaledDown(threshold, image.width() * 2 / 3) : image;
    if (dpi != 300)
        page.fixThreshold(threshold, false);
    const QrSearch::Answer inPage = d_search->read(page);
    // Waited for even when the thresholded page gave the code.
    const QrSearch::Answer inHardRead = d_search->finishHardRead();
    const QList<QByteArray> answers{inWindow.payload, inPage.payload, inHardRead.payload};
    const int chosen = qrpayload::chosenAnswer(answers);
    // A page whose search was stopped may hold a bill that was not seen: nothing else found on it is acted on.
    const bool givenUp = inWindow.givenUp || inPage.givenUp || inHardRead.givenUp;
    if (chosen < 0 || (givenUp && !qrpayload::isBill(answers[chosen])))
        return {QByteArray(), givenUp};
    logElapsed("readImage Elapsed (ms)", start, clock);
    return {answers[chosen], false};
}
