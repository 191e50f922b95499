#pragma once
// The one source of scan results: polls the desk scanner, reads image and PDF files, looks for the QR
// code of a QR-bill in every page and reports what it found, device changes and device messages through
// its signals. It never shows anything itself; the controller connects the signals directly, so every
// receiver runs inside the call that emits.
#include "PictureShelf.h"
#include "QrSearch.h"
#include "UnitBackoff.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class ByteImage;
class QElapsedTimer;
class QTime;
class Recognizer;
class Settings;
class QTimerEvent;

class DeviceManager : public QObject
{
    Q_OBJECT

public:
    enum ScanKind
    {
        NoCode = 0,
        Codeline = 1,
        QrCode = 2,
        Iban = 4
    };

    // One image handle of the scanner library (the address of the bitmap block it allocated), given back to
    // the library with DVFreeImage when the holder goes. Not copyable: a handle is freed exactly once.
    class Image
    {
    public:
        using Handle = uint64_t;

        Image() = default;
        ~Image();
        Image(const Image&) = delete;
        Image& operator=(const Image&) = delete;

        // Where the library writes the handle (DVReadImage).
        Handle* address() { return &d_handle; }
        Handle handle() const { return d_handle; }

    private:
        Handle d_handle = 0;
    };

    // How long the PDF converter may run before it is stopped: with the pages read after it, no PDF holds
    // the program much longer than a quarter of a minute.
    static constexpr int kPdfTimeoutMs = 12000;

    DeviceManager(Settings* settings, QObject* parent);
    ~DeviceManager() override;

    // Logs the scanner library's version and starts the 500 ms poll. Never fails.
    bool initialize();
    // Stops the poll for good; the scanner stays connected until destruction.
    bool uninitialize();

    // An image or PDF file (the name decides: ".pdf" in any case takes the PDF road). True when a QR code
    // was found and reported.
    bool loadFromFile(const QString& path);
    // Pages 1 to 5 of a PDF, searched from the last to the first, the payment part's window of every page
    // before the whole pages, all of them within the document's bound (QrSearch); a page with more area than
    // an A3 sheet at a lower resolution, so that no page costs more than an A3 page at 200 dpi. True when a
    // QR code was found and reported; every failure is reported through sigCriticalMsg.
    bool readFromPdf(const QString& path);

    // The QR search in one page (findQrCode), reported with the page image; true when a code was reported.
    // With tryCodeline, a page without a QR code is searched for the code line of an older slip (by a fixed
    // window, or by its glyphs with findByComponents) and the line reported, or with strict only a valid line.
    bool readImage(const ByteImage& image, bool tryQr, bool tryCodeline, bool findByComponents, bool strict, int dpi);
    // The scanner library's own code-line reader on the scanner image behind handle; image is the same page
    // as a grey image, reported with the line. True when a line was reported; a reply other than success,
    // or a library without that reader, is handled as the scanner's error replies are. No road calls it.
    bool readOcrB(const Image& handle, const ByteImage& image);

    // The converter program; by default "pdftopng" in the program's folder.
    void setPdfConverter(const QString& program) { d_pdfConverter = program; }
    // The helper the QR search runs its bounded decoders in (QrSearch); by default "qrsearch" in the
    // program's folder.
    void setQrSearchHelper(const QString& program);
    // The processor time a page's search may use in the helpers (QrSearch::kPageCpuMs), and a whole
    // document's search (QrSearch::kDocumentCpuMs).
    void setQrSearchCpuMs(int ms);
    void setQrSearchDocumentCpuMs(int ms);
    void setPdfTimeout(int ms) { d_pdfTimeoutMs = ms; }
    // Milliseconds of a steady clock: the scanner poll measures with it how long a unit that does not
    // answer held the thread, and when to try it again. A monotonic clock unless set.
    void setClock(std::function<qint64()> clock) { d_clock = std::move(clock); }

    const QString& errorText() const { return d_errorText; }

signals:
    void sigScanStartStop(bool running);
    void sigButtonDownUp(bool down);
    void sigBatteryStatus(uchar remainingPercent, bool isCharging);
    void sigCriticalMsg(QString title, QString text);
    void sigDeviceAvailable(bool available, QByteArray serialNr = QByteArray());
    void sigRecognized(QString text, QImage image, int type);

protected:
    // The scanner poll (every tick of the timer that initialize starts).
    void timerEvent(QTimerEvent* event) override;

private:
    // What one tick of the poll did with a unit: which model it talked to, how long the library's calls held
    // the thread (the time a receiver of a signal spends, in a message box, is not counted), how much of it
    // went to calls whose reply says that the unit did not answer and how much to a slip's feeding and
    // reading, and whether an open, a status request, a slip's read or a reset failed.
    struct UnitTick
    {
        int16_t model = 0;
        qint64 held = 0;
        qint64 unanswered = 0;
        qint64 reading = 0;
        bool opened = false;
        bool failed = false;
    };

    // What the QR search of one page found.
    struct PageFinding
    {
        // The first QR-bill found, else the first parameter code, else the first other code; empty when the
        // page holds none, and when its search was given up before it found a bill.
        QByteArray payload;
        // Why the search was given up before it found a bill (QrSearch).
        QrSearch::Failure failure = QrSearch::Failure::None;
    };
    class DocumentRead;
    // The QR code of one page: the payment part's QR window first, then the whole page.
    PageFinding searchPage(const ByteImage& image, int dpi);
    // The code searchPage found, empty when there is none or the search was given up.
    QByteArray findQrCode(const ByteImage& image, int dpi) { return searchPage(image, dpi).payload; }
    void pollDevice();
    void pollDocument();
    void processImage();
    // A scanner library call that talks to the unit, timed into the tick; `reading` when it feeds or reads a
    // slip.
    template <typename Call> int unitCall(Call call, bool reading = false);
    // Hands the tick to the model's back-off.
    void settleTick();
    // The code-line search of readImage (DeviceManagerCodeline.cpp).
    bool readCodeline(const ByteImage& image, bool findByComponents, bool strict, int dpi, const QTime& start,
                      const QElapsedTimer& clock);
    void reportError(int code, const char* where);
    void reportSlipError(int code, const char* where);
    void reportInternalError(int code, const char* where);
    // A unit that was sent nothing: it still owes something that a reset of its device has not cleared.
    void reportRefusal(int code);
    void askToPlugInAnew(int16_t model);
    void resetUnit();
    UnitBackoff& backoff(int16_t model);
    void disconnectDevice();

    QString d_errorText;
    Settings* d_settings;
    Recognizer* d_recognizer;
    // Every page's QR search, bounded: the first decoder runs in d_recognizer, the others in helpers.
    std::unique_ptr<QrSearch> d_search;
    PictureShelf d_pictures;
    int16_t d_connection = -1;
    bool d_connected = false;
    bool d_busy = false;
    // A document is being read (DocumentRead).
    bool d_reading = false;
    int16_t d_model = 0;
    // The user has been asked to reset a unit that would not reset; not asked again until a unit connects
    // or none is found.
    bool d_resetRequested = false;
    // The model of the unit whose device will not reset that the user has been asked to plug in anew, or to
    // switch off and on (0: none); not asked again until an open of that model replies otherwise.
    int16_t d_replugAsked = 0;
    // One per model (ZO40, VA100): a unit that does not answer holds back only the search for its own
    // model, and one of the other model plugged in meanwhile is found at the next tick.
    UnitBackoff d_backoff[2];
    UnitTick d_tick;
    std::function<qint64()> d_clock;

    QString d_pdfConverter;
    int d_pdfTimeoutMs = kPdfTimeoutMs;
};
