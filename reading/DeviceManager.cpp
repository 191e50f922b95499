#include "DeviceManager.h"

#include "PdfConversion.h"
#include "QrPayload.h"
#include "QrSearch.h"
#include "QrWindow.h"
#include "recognition/ByteImage.h"
#include "recognition/Recognizer.h"
#include "services/Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QTime>
#include <optional>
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
};

PdfFinding pdfFailure(const QString& text)
{
    return {false, QString(), QImage(), text};
}

// The text the user gets for a search that was given up, of a picture or of a PDF's page.
QString searchFailure(QrSearch::Failure failure, bool pdf)
{
    switch (failure) {
    case QrSearch::Failure::NotStarted:
        return DeviceManager::tr("The QR code search could not be started");
    case QrSearch::Failure::Failed:
        return pdf ? DeviceManager::tr("Searching a page of the PDF for a QR code failed")
                   : DeviceManager::tr("Searching the picture for a QR code failed");
    default:
        return pdf ? DeviceManager::tr("Searching a page of the PDF for a QR code took too long and was stopped")
                   : DeviceManager::tr("Searching the picture for a QR code took too long and was stopped");
    }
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

// One converted page of a PDF and what its search found: in its payment part's window, and in the whole page,
// both as the converter wrote them, without a threshold.
struct PdfPage
{
    int number = 0;
    ByteImage image;
    int dpi = 0;
    QrSearch::Page bounds;
    QrSearch::Answer inWindow;
    QrSearch::Answer inPage;
    bool pageSearched = false;

    ByteImage window() const
    {
        const QrWindow w = QrWindow::forPage(image.width(), image.height(), dpi);
        ByteImage cut(image);
        cut.crop(w.left, w.top, w.right, w.bottom);
        return cut;
    }

    // Why the page may hold a code that was not seen; the whole page holds the window.
    QrSearch::Failure failure() const
    {
        if (pageSearched && !inPage.givenUp())
            return QrSearch::Failure::None;
        return QrSearch::worse(inWindow.failure, pageSearched ? inPage.failure : QrSearch::Failure::Stopped);
    }
};

// The page in one of the converter's files, which is gone when this returns. False when it cannot be loaded.
bool loadPage(const PdfConversion& conversion, const QString& file, QrSearch& search, PdfPage* page)
{
    page->number = conversion.pageOf(file);
    const bool loaded = page->image.loadFromFile(file.toUtf8().constData(), &page->dpi);
    QFile::remove(file);
    if (!loaded) {
        qCritical().noquote() << "Cannot load converted PDF file" << file;
        return false;
    }
    // The converter renders a page larger than a bill page needs at a lower resolution, and says so in the file.
    if (page->dpi <= 0)
        page->dpi = PdfConversion::kResolution;
    if (page->dpi < PdfConversion::kResolution)
        qInfo().noquote() << "PDF page" << page->number << "is larger than a bill page needs: read at" << page->dpi
                          << "dpi," << page->image.width() << "x" << page->image.height() << "pixels";
    page->bounds = search.beginPage();
    return true;
}

// Pages 1 to 5 of the PDF, from the last to the first (a bill's payment part is usually on the last page),
// each in its payment part's window, then as a whole. The document is one: its first bill in that order is
// the answer; a parameter code only when no page holds a bill, another code (a web address) only when no page
// holds either. All its pages share the document's bound (QrSearch), so the quick look at every page's
// window comes first: a bill there is found even when the pages before it in that order use up the
// document's time; and those pages are still searched whole, since a bill on one of them would come first.
// Every page file is gone when this returns.
PdfFinding findInPdf(const QString& path, const QString& converter, int timeoutMs, QrSearch& search)
{
    if (!isRegularFile(path)) {
        qDebug().noquote() << "DeviceManager::readFromPdf: not a regular file:" << path;
        return pdfFailure(converterFailure(converterexit::kPdfNotOpened));
    }
    PdfConversion conversion(converter, timeoutMs);
    const int result = conversion.run(path);
    // The converter's time is the document's too.
    static_assert(PdfConversion::kCpuSeconds * 1000 == QrSearch::kDocumentCpuMs,
                  "the converter may use the document's time");
    search.beginDocument(conversion.cpuMs());
    if (!converterexit::pagesWritten(result))
        return pdfFailure(converterFailure(result));
    for (const PdfConversion::SkippedPage& skipped : conversion.skippedPages()) {
        qWarning().noquote() << "PDF page" << skipped.page << "skipped:"
                             << (skipped.code == converterexit::kPageTooLarge ? "too large to render"
                                                                              : "could not be rendered");
    }

    const QStringList files = conversion.pageFiles();
    QList<PdfPage> pages;
    int windowBill = -1;
    for (const QString& file : files) {
        PdfPage page;
        if (!loadPage(conversion, file, search, &page))
            continue;
        page.inWindow = search.read(page.bounds, page.window(), QrSearch::Area::Window);
        pages.append(std::move(page));
        if (qrpayload::isBill(pages.last().inWindow.payload)) {
            windowBill = pages.size() - 1;
            break;
        }
    }
    // The pages after it in that order are not read: their files go with the conversion's folder.
    if (windowBill < 0)
        windowBill = pages.size();
    for (int i = 0; i < windowBill; ++i) {
        PdfPage& page = pages[i];
        page.inPage = search.read(page.bounds, page.image, QrSearch::Area::WholePage);
        page.pageSearched = true;
        if (qrpayload::isBill(page.inPage.payload))
            return {true, textOf(page.inPage.payload), QImage(), QString()};
        if (page.failure() != QrSearch::Failure::None)
            qWarning().noquote() << "PDF page" << page.number << "given up: its QR search did not go through";
    }
    if (windowBill < pages.size()) {
        const PdfPage& page = pages[windowBill];
        return {true, textOf(page.inWindow.payload), page.window().toImage(false, false), QString()};
    }

    // A page that was skipped, or whose search was given up, may have held the bill: nothing else from the
    // document is acted on, and the user hears why it was not read.
    if (result != converterexit::kDone)
        return pdfFailure(converterFailure(result));
    QrSearch::Failure failure = QrSearch::Failure::None;
    QList<QByteArray> answers;
    for (const PdfPage& page : pages) {
        failure = QrSearch::worse(failure, page.failure());
        answers << page.inWindow.payload << page.inPage.payload;
    }
    if (failure != QrSearch::Failure::None)
        return pdfFailure(searchFailure(failure, true));
    const int chosen = qrpayload::chosenAnswer(answers);
    if (chosen >= 0) {
        const PdfPage& page = pages[chosen / 2];
        const bool inWindow = chosen % 2 == 0;
        return {true, textOf(answers[chosen]), inWindow ? page.window().toImage(false, false) : QImage(), QString()};
    }
    return pdfFailure(DeviceManager::tr("no QR code found in %1 pages of PDF").arg(files.size()));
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

void DeviceManager::setQrSearchDocumentCpuMs(int ms)
{
    d_search->setDocumentCpuMs(ms);
}

// A document being read: the scanner's ticks wait, no other read starts in the middle of it (the reader serves
// the event loop while it waits on its helpers), and the document's bound of processor time starts.
class DeviceManager::DocumentRead
{
public:
    explicit DocumentRead(DeviceManager& reader) : d_reader(reader), d_wasBusy(reader.d_busy)
    {
        d_reader.d_busy = true;
        d_reader.d_reading = true;
        d_reader.d_search->beginDocument();
    }
    ~DocumentRead()
    {
        qDebug().noquote() << "Document read with" << d_reader.d_search->documentCpuMs() << "ms of processor time";
        d_reader.d_reading = false;
        d_reader.d_busy = d_wasBusy;
    }
    DocumentRead(const DocumentRead&) = delete;
    DocumentRead& operator=(const DocumentRead&) = delete;

    // A read asked for while another runs (from something the event loop served meanwhile) is refused.
    static bool refused(const DeviceManager& reader, const QString& what)
    {
        if (reader.d_reading)
            qWarning().noquote() << "Not read while another document is being read:" << what;
        return reader.d_reading;
    }

private:
    DeviceManager& d_reader;
    bool d_wasBusy;
};

bool DeviceManager::loadFromFile(const QString& path)
{
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return readFromPdf(path);
    if (DocumentRead::refused(*this, path))
        return false;
    ByteImage image;
    bool loaded = false;
    PageFinding found;
    {
        // Every receiver runs once the read is done: a box or dialog it opens runs a loop of its own, in which
        // the scanner is polled again.
        DocumentRead reading(*this);
        int statedDpi = 0;
        loaded = isRegularFile(path) && image.loadFromFile(path.toUtf8().constData(), &statedDpi);
        // The payment part's window is placed for the picture's real resolution, so a 300-dpi file is read
        // in its window too.
        if (loaded)
            found = searchPage(image, QrWindow::resolutionOf(image.width(), image.height(), statedDpi));
    }
    if (!loaded) {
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
    if (!found.payload.isEmpty()) {
        emit sigRecognized(textOf(found.payload), d_pictures.pictureOf(image), QrCode);
        return true;
    }
    // The picture may hold the bill: the user hears that it was not read, rather than nothing.
    if (found.failure != QrSearch::Failure::None) {
        emit sigCriticalMsg(tr("Read from file"), searchFailure(found.failure, false));
        return false;
    }
    emit sigRecognized(QString(), d_pictures.pictureOf(image), NoCode);
    return false;
}

bool DeviceManager::readFromPdf(const QString& path)
{
    if (DocumentRead::refused(*this, path))
        return false;
    PdfFinding finding;
    {
        // The search returns once every page file is gone, and every receiver runs once the read is done: a
        // receiver may keep a box open for as long as the user likes, and the program may be ended meanwhile.
        DocumentRead reading(*this);
        finding = findInPdf(path, d_pdfConverter, d_pdfTimeoutMs, *d_search);
    }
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
    if (DocumentRead::refused(*this, QStringLiteral("a page")))
        return false;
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
    // A page read on its own (a slip's side) is a document of its own.
    std::optional<DocumentRead> reading;
    if (!d_reading)
        reading.emplace(*this);
    const QTime start = QTime::currentTime();
    QElapsedTimer clock;
    clock.start();
    QrSearch::Page bounds = d_search->beginPage();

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
        inWindow = d_search->read(bounds, window, QrSearch::Area::Window);
        if (qrpayload::isBill(inWindow.payload)) {
            qDebug() << "Found QR code in cropped image";
            logElapsed("readImage Elapsed (ms)", start, clock);
            return {inWindow.payload, QrSearch::Failure::None};
        }
    }

    // The threshold at 30 % of the mean grey turns the noise of a poor scan into black modules before
    // any decoder sees it: a last attempt reads the page as loaded with a local threshold. It needs
    // nothing from the thresholded search, so it runs beside it; its answer counts only when the thresholded
    // page gives no better one.
    d_search->startHardRead(bounds, image);

    // A 300-dpi page holds more pixels than the decoders need: two thirds are read faster and as well.
    // Thresholded on the way, without a thresholded copy at full size.
    ByteImage page = dpi == 300 ? image.thresholdedAndScaledDown(threshold, image.width() * 2 / 3) : image;
    if (dpi != 300)
        page.fixThreshold(threshold, false);
    const QrSearch::Answer inPage = d_search->read(bounds, page, QrSearch::Area::WholePage);
    // Waited for even when the thresholded page gave the code.
    const QrSearch::Answer inHardRead = d_search->finishHardRead();
    const QList<QByteArray> answers{inWindow.payload, inPage.payload, inHardRead.payload};
    const int chosen = qrpayload::chosenAnswer(answers);
    // A page whose search was stopped may hold a bill that was not seen: nothing else found on it is acted on.
    // The whole page holds the window: a window given up counts only when the page was given up too.
    QrSearch::Failure failure = QrSearch::worse(inPage.failure, inHardRead.failure);
    if (failure != QrSearch::Failure::None)
        failure = QrSearch::worse(failure, inWindow.failure);
    if (chosen < 0 || (failure != QrSearch::Failure::None && !qrpayload::isBill(answers[chosen])))
        return {QByteArray(), failure};
    logElapsed("readImage Elapsed (ms)", start, clock);
    return {answers[chosen], QrSearch::Failure::None};
}
