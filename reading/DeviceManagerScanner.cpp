// The scanner side of the document reader: the 500 ms poll, the slip's road from the scanner library to
// the QR search, and the scanner's errors turned into device messages.
#include "DeviceManager.h"
#include "QrPayload.h"

#include "recognition/ByteImage.h"
#include "services/Settings.h"
#include "scanner/include/ravavive.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <type_traits>

static_assert(std::is_same<DeviceManager::Image::Handle, DV_HIMAGE>::value,
              "an image holder keeps the scanner library's handle as it is");

DeviceManager::Image::~Image()
{
    if (d_handle != 0)
        DVFreeImage(nullptr, &d_handle);
}

namespace {

// Bit of status byte 0: a document lies in the feeder.
constexpr unsigned char kDocumentInFeeder = 0x01;

// Replies that a unit which went away gives: a failed transfer, no unit, a system error of the transport.
bool lostUnitReply(int code)
{
    return code == DV_ERR_TRANSFER || code == DV_ERR_NO_UNIT || code == DV_ERR_HARDWARE;
}

// Replies that may have come after the library waited out a time limit for the unit's answer: those of a
// unit that went away, and an open whose reset went unanswered. The unit's own answers (a jam, a status)
// are not among them, however long feeding the slip took.
bool unansweredReply(int code)
{
    return lostUnitReply(code) || code == DV_RESET_FAILED;
}

// Replies of a call that sent the unit nothing: it still owes data or an answer from before that a reset of
// its USB device has not cleared yet, or will not clear at all.
bool refusedReply(int code)
{
    return code == DV_ERR_PIPE_IN_DOUBT || code == DV_ERR_UNIT_STUCK;
}

// Whether a reset failed. Only errors count: the negative replies and 19 (illegal command). A unit that
// answers the reset busy or with status 25 has taken it; those are conditions, as in every other reply.
bool resetFailed(int reply)
{
    return reply < 0 || reply == DV_ILLEGAL_COMMAND;
}

struct ScanSetup
{
    int16_t libraryMode;
    int dpi;
};

ScanSetup scanSetup(int setting, int16_t model)
{
    const bool zo40 = model == DV_MODEL_ZO40;
    switch (setting) {
    case Settings::Gray16Dpi200:
        return {DV_SCAN_GREY16_200, 200};
    case Settings::Gray256Dpi300:
        return zo40 ? ScanSetup{DV_SCAN_GREY256_300, 300} : ScanSetup{DV_SCAN_GREY256_200, 200};
    case Settings::Gray16Dpi300:
        return zo40 ? ScanSetup{DV_SCAN_GREY16_300, 300} : ScanSetup{DV_SCAN_GREY16_200, 200};
    case Settings::Gray256Dpi200:
    default:
        return {DV_SCAN_GREY256_200, 200};
    }
}

// The scanner's image as a grey image, through a bitmap file in a folder private to this run: a file in
// the shared temporary folder under a fixed name could be replaced by anyone between write and read.
// Returns the library's reply; image stays empty when the file could not be read back.
int imageFromHandle(DV_HIMAGE handle, ByteImage* image)
{
    if (handle == 0)
        return DV_OK;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/dorvex-scan-XXXXXX"));
    if (!dir.isValid()) {
        qCritical().noquote() << "Cannot create a folder for the scanned image:" << dir.errorString();
        return DV_OK;
    }
    const QString path = dir.filePath(QStringLiteral("k250_tmp.bmp"));
    const int reply = DVSaveDIB(nullptr, handle, QFile::encodeName(path).constData());
    if (reply != DV_OK)
        return reply;
    if (!image->loadFromFile(path.toUtf8().constData()))
        qCritical().noquote() << "Cannot load the scanned image" << path;
    QFile::remove(path);
    return DV_OK;
}

} // namespace

bool DeviceManager::initialize()
{
    char version[200] = {};
    DVGetVersion(version, sizeof version);
    qDebug().noquote() << "Using DiViv version" << QString::fromLatin1(version);
    startTimer(500, Qt::CoarseTimer);
    return true;
}

bool DeviceManager::uninitialize()
{
    d_busy = true;
    return true;
}

template <typename Call> int DeviceManager::unitCall(Call call, bool reading)
{
    const qint64 start = d_clock();
    const int reply = call();
    const qint64 held = d_clock() - start;
    d_tick.held += held;
    if (unansweredReply(reply))
        d_tick.unanswered += held;
    if (reading)
        d_tick.reading += held;
    return reply;
}

void DeviceManager::timerEvent(QTimerEvent* event)
{
    Q_UNUSED(event);
    if (d_busy)
        return;
    d_tick = UnitTick();
    if (!d_connected)
        pollDevice();
    else
        pollDocument();
    settleTick();
}

void DeviceManager::pollDevice()
{
    d_busy = true;
    int16_t model = 0;
    int reply = DV_ERR_NO_UNIT;
    bool heldBack = false;
    for (int16_t candidate : {int16_t(DV_MODEL_ZO40), int16_t(DV_MODEL_VA100)}) {
        UnitBackoff& wait = backoff(candidate);
        if (!wait.due(d_clock())) {
            // A unit of this model did not answer lately: it is left alone for now, and one of the other
            // model is looked for as if there were none of this one.
            heldBack = true;
            continue;
        }
        model = candidate;
        reply = unitCall([&] { return DVConnect(nullptr, nullptr, model, &d_connection); });
        // A unit that opens, is gone, or fails otherwise is no longer the one the user was asked about: asked
        // to plug it in anew, the user has done so.
        if (reply != DV_ERR_UNIT_STUCK && d_replugAsked == model)
            d_replugAsked = 0;
        if (reply == DV_ERR_NO_UNIT) {
            wait.clear();
            continue;
        }
        d_tick.model = model;
        if (reply != DV_OK) {
            d_tick.failed = true;
            if (reply != DV_RESET_FAILED && !refusedReply(reply) && !wait.toldLongWait())
                qWarning().noquote() << "Unknown error when connecting to device:" << reply;
        }
        break;
    }

    switch (reply) {
    case DV_OK: {
        d_tick.opened = true;
        d_resetRequested = false;
        d_connected = true;
        d_model = model;
        // Room for any identity text the library may write; the identity is the first 12 bytes. A unit that
        // failed lately and whose open already waited out a time limit is not asked: its identity is only
        // shown, and asking could hold the program for another time limit.
        char identity[64] = {};
        int identified = DV_ERR_TRANSFER;
        if (!UnitBackoff::waitedOut(d_tick.held) || !backoff(model).troubled(d_clock()))
            identified = unitCall([&] {
                return DVUnitIdentify(d_connection, nullptr, nullptr, nullptr, nullptr, nullptr, identity, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            });
        qInfo().noquote() << "Scanner connected:" << (model == DV_MODEL_ZO40 ? "ZO40" : "VA100")
                          << QString::fromLatin1(identity, int(qstrnlen(identity, 12)));
        emit sigDeviceAvailable(true, identified == DV_OK ? QByteArray(identity, 12) : QByteArray());
        break;
    }
    case DV_RESET_FAILED:
        // The unit opened but would not reset. Close it again, so that once the user has reset it the next
        // poll opens it afresh instead of being told for ever that it is already open. Every poll until then
        // gets this reply again: ask once, not with a new message box at every attempt.
        DVDisconnect(d_connection, nullptr);
        if (!d_resetRequested) {
            d_resetRequested = true;
            emit sigCriticalMsg(tr("Suche Gerät"), tr("Bitte betätigen Sie Reset am angeschlossenen Gerät"));
        }
        break;
    case DV_ERR_NO_UNIT:
        // No unit at all: one plugged in later that will not reset is asked about.
        if (!heldBack)
            d_resetRequested = false;
        break;
    case DV_ERR_UNIT_STUCK:
        // The unit does not open while it still owes what no reset of its device clears: it is tried again
        // at every tick, which costs nothing until the next reset is due, and found at once when plugged in
        // anew.
        askToPlugInAnew(model);
        break;
    default:
        break;
    }
    d_busy = false;
}

void DeviceManager::pollDocument()
{
    // A unit that failed lately is asked again once its wait is over; it stays connected meanwhile.
    if (!backoff(d_model).due(d_clock()))
        return;
    d_busy = true;
    d_tick.model = d_model;
    unsigned char senseKey = 0;
    unsigned char status[4] = {};
    const int reply = unitCall([&] { return DVPeripheralStatus(d_connection, nullptr, &senseKey, status); });
    // An empty feeder, a busy unit and device status 25 are states, not faults: no document
    // this time, and no message box twice a second.
    switch (reply) {
    case DV_OK:
        if (status[0] & kDocumentInFeeder)
            processImage();
        break;
    case DV_NO_DOCUMENT:
    case DV_BUSY:
    case DV_STATUS_25:
        break;
    default:
        reportError(reply, "DVPeripheralStatus");
        break;
    }
    d_busy = false;
}

void DeviceManager::processImage()
{
    const bool zo40 = d_model == DV_MODEL_ZO40;
    const ScanSetup setup = scanSetup(d_settings->scanMode(), d_model);
    const char side = zo40 ? 'X' : 'F';

    long nrDoc = 0;
    int reply = unitCall(
        [&] { return DVDocHandle(d_connection, nullptr, 0, 0, 0, side, setup.libraryMode, 0, 1, 'G', 0, &nrDoc, 0, 0); },
        true);
    // A unit that was sent nothing has not drawn the slip in: it waits in the feeder and is read once the
    // unit is usable again.
    if (refusedReply(reply)) {
        reportRefusal(reply);
        return;
    }
    if (reply != DV_OK) {
        reportSlipError(reply, "DVDocHandle");
        return;
    }

    // Declared front first: the rear is given back first.
    Image front;
    Image rear;
    reply = unitCall([&] {
        return zo40 ? DVReadImage(d_connection, nullptr, 1, 'X', 0, 0, front.address(), rear.address(), nullptr,
                                  nullptr)
                    : DVReadImage(d_connection, nullptr, 1, 'F', 0, nrDoc, front.address(), nullptr, nullptr, nullptr);
    }, true);
    if (reply != DV_OK) {
        reportSlipError(reply, "DVReadImage");
        return;
    }

    const bool allFonts = d_settings->allFonts();
    ByteImage image;
    reply = imageFromHandle(front.handle(), &image);
    if (reply != DV_OK) {
        reportError(reply, "DVSaveDIB");
        return;
    }
    // The slip is one document: a bill on either side wins over a parameter code or another code on the
    // other, the front's among equals. A bill on the front ends the search before the rear is looked at.
    QByteArray found = findQrCode(image, setup.dpi);
    if (zo40 && !allFonts && !qrpayload::isBill(found)) {
        ByteImage back;
        reply = imageFromHandle(rear.handle(), &back);
        if (reply != DV_OK) {
            reportError(reply, "DVSaveDIB");
            return;
        }
        const QByteArray onBack = findQrCode(back, setup.dpi);
        if (found.isEmpty() || qrpayload::chosenAnswer({found, onBack}) == 1) {
            found = onBack;
            image = back;
        }
    }
    if (found.isEmpty()) {
        emit sigRecognized(QString(), image.toImage(false, false), NoCode);
        return;
    }
    emit sigRecognized(qrpayload::textOf(found), d_pictures.pictureOf(image), QrCode);
}

void DeviceManager::reportError(int code, const char* where)
{
    if (code == DV_OK)
        return;
    d_tick.failed = true;
    switch (code) {
    case DV_ERR_TRANSFER:
    case DV_ERR_NO_UNIT:
    case DV_ERR_HARDWARE:
        // The unit is gone: the next tick looks for one again.
        disconnectDevice();
        return;
    case DV_ERR_PAPER_JAM:
        emit sigCriticalMsg(tr("Dorvex"), tr("Ein Papierstau ist aufgetreten"));
        resetUnit();
        return;
    case DV_ERR_PIPE_IN_DOUBT:
    case DV_ERR_UNIT_STUCK:
        reportRefusal(code);
        return;
    default:
        reportInternalError(code, where);
        return;
    }
}

// A failure while a slip was drawn in or read back: the slip went through the unit and nothing comes of it,
// so the user is told, with where and code, and scans it again. That holds also when the unit then turns
// out to be gone or to answer no more (a burst of failed transfers looks the same as a pulled cable): the
// reset that follows finds that out, and a unit that does not reset, or that already let a time limit pass,
// is dropped and looked for again.
void DeviceManager::reportSlipError(int code, const char* where)
{
    d_tick.failed = true;
    if (lostUnitReply(code) || refusedReply(code))
        reportInternalError(code, where);
    else
        reportError(code, where);
}

// The unit still owes what it was asked before, and nothing can be sent to it until that is cleared: by a
// reset of its device at the next attempt, or, when those keep failing, only by unplugging the unit or
// switching it off and on, which the user is asked to do. It is dropped meanwhile; the next open finds it
// as soon as it can be used again.
void DeviceManager::reportRefusal(int code)
{
    d_tick.failed = true;
    if (code == DV_ERR_UNIT_STUCK)
        askToPlugInAnew(d_model);
    disconnectDevice();
}

void DeviceManager::askToPlugInAnew(int16_t model)
{
    if (d_replugAsked == model)
        return;
    d_replugAsked = model;
    qWarning().noquote() << "Scanner does not reset: the user is asked to plug it in anew";
    emit sigCriticalMsg(tr("Dorvex"), tr("Das Gerät lässt sich nicht zurücksetzen. Bitte ziehen Sie das USB-Kabel "
                                         "des Geräts aus und stecken Sie es wieder ein, oder schalten Sie das Gerät "
                                         "aus und wieder ein."));
}

void DeviceManager::reportInternalError(int code, const char* where)
{
    QString text = tr("Ein interner Fehler ist aufgetreten.");
    if (where)
        text += QStringLiteral("\nWo: %1 Code: %2").arg(QString::fromLatin1(where)).arg(code);
    emit sigCriticalMsg(tr("Dorvex"), text);
    resetUnit();
}

// The reset after a failure. A unit that was not reset (the reset failed on the bus, the unit refused it,
// or it is gone) may still hold the failed slip in its memory, and the library's account of where the
// documents lie in it may be wrong: the next slip must not be built from either. Such a unit is dropped;
// the next poll opens it afresh, which resets it, or asks the user to, before any slip is read. So is a
// unit that let a time limit run out in this tick already: a reset would most likely wait out another one,
// and no tick should hold the program for more than one.
void DeviceManager::resetUnit()
{
    if (UnitBackoff::waitedOut(d_tick.unanswered)) {
        qWarning().noquote() << "Scanner did not answer in time: it is opened afresh";
        disconnectDevice();
        return;
    }
    const int reply = unitCall([&] { return DVReset(d_connection, nullptr, '0'); });
    if (!resetFailed(reply))
        return;
    if (reply == DV_ERR_UNIT_STUCK)
        askToPlugInAnew(d_model);
    qWarning().noquote() << "Scanner did not reset, reply" << reply << "- it is opened afresh";
    d_tick.failed = true;
    disconnectDevice();
}

// The unit the tick talked to is tried again once its wait is over. The log says it once, when a unit
// first keeps the program waiting.
void DeviceManager::settleTick()
{
    if (d_tick.model == 0)
        return;
    UnitBackoff& wait = backoff(d_tick.model);
    const qint64 now = d_clock();
    if (!d_tick.failed) {
        if (d_tick.opened)
            wait.opened(now, d_tick.held);
        else
            wait.answered(now, d_tick.held - d_tick.reading);
        return;
    }
    const qint64 ms = wait.failed(now, d_tick.held, d_tick.unanswered);
    if (ms >= UnitBackoff::kFirstStepMs && wait.tellLongWait())
        qWarning().noquote() << "Scanner does not answer: tried again in" << (ms + 999) / 1000
                             << "s, then at growing intervals";
}

UnitBackoff& DeviceManager::backoff(int16_t model)
{
    return d_backoff[model == DV_MODEL_ZO40 ? 0 : 1];
}

void DeviceManager::disconnectDevice()
{
    if (!d_connected)
        return;
    emit sigDeviceAvailable(false, QByteArray());
    const int reply = DVDisconnect(d_connection, nullptr);
    if (reply == DV_ERR_NO_UNIT)
        qWarning() << "Device already disconnected";
    else if (reply != DV_OK)
        qWarning().noquote() << "Unknown error when disconnecting from device:" << reply;
    d_connected = false;
    d_connection = -1;
}
