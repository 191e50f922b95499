// The scanner side of the document reader: the 500 ms poll, the slip's road from the scanner library to
// the QR search, and the scanner's errors turned into device messages.
#include "DeviceManager.h"

#include "ByteImage.h"
#include "Settings.h"
#include "ravavive.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimerEvent>

namespace {

// One image handle of the scanner library, given back exactly once.
class ScannerImage
{
public:
    ScannerImage() = default;
    ~ScannerImage() { release(); }
    ScannerImage(const ScannerImage&) = delete;
    ScannerImage& operator=(const ScannerImage&) = delete;

    DV_HIMAGE* address() { return &d_handle; }
    DV_HIMAGE handle() const { return d_handle; }
    void release()
    {
        if (d_handle != 0)
            DVFreeImage(nullptr, &d_handle);
        d_handle = 0;
    }

private:
    DV_HIMAGE d_handle = 0;
};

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
        return {3, 200};
    case Settings::Gray256Dpi300:
        return zo40 ? ScanSetup{21, 300} : ScanSetup{5, 200};
    case Settings::Gray16Dpi300:
        return zo40 ? ScanSetup{20, 300} : ScanSetup{3, 200};
    case Settings::Gray256Dpi200:
    default:
        return {5, 200};
    }
}

// The scanner's image as a grey image, through a bitmap file in a folder private to this run: a file in
// the shared temporary folder under a fixed name could be replaced by anyone between write and read.
// Returns the library's reply; image stays empty when the file could not be read back.
int imageFromHandle(DV_HIMAGE handle, ByteImage* image)
{
    if (handle == 0)
        return 0;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/dorvex-scan-XXXXXX"));
    if (!dir.isValid()) {
        qCritical().noquote() << "Cannot create a folder for the scanned image:" << dir.errorString();
        return 0;
    }
    const QString path = dir.filePath(QStringLiteral("k250_tmp.bmp"));
    const int reply = DVSaveDIB(nullptr, handle, QFile::encodeName(path).constData());
    if (reply != 0)
        return reply;
    if (!image->loadFromFile(path.toUtf8().constData()))
        qCritical().noquote() << "Cannot load the scanned image" << path;
    QFile::remove(path);
    return 0;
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

void DeviceManager::timerEvent(QTimerEvent* event)
{
    Q_UNUSED(event);
    if (d_busy)
        return;
    if (!d_connected) {
        pollDevice();
        return;
    }
    pollDocument();
}

void DeviceManager::pollDevice()
{
    d_busy = true;
    int16_t model = DV_MODEL_ZO40;
    int reply = DVConnect(nullptr, nullptr, model, &d_connection);
    if (reply == -3) {
        model = DV_MODEL_VA100;
        reply = DVConnect(nullptr, nullptr, model, &d_connection);
    }

    if (reply == 0) {
        d_resetRequested = false;
        d_connected = true;
        d_model = model;
        // Room for any identity text the library may write; the identity is the first 12 bytes.
        char identity[64] = {};
        const int identified = DVUnitIdentify(d_connection, nullptr, nullptr, nullptr, nullptr, nullptr, identity,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        qInfo().noquote() << "Scanner connected:" << (model == DV_MODEL_ZO40 ? "ZO40" : "VA100")
                          << QString::fromLatin1(identity, int(qstrnlen(identity, 12)));
        emit sigDeviceAvailable(true, identified == 0 ? QByteArray(identity, 12) : QByteArray());
    } else if (reply == 14) {
        // The unit opened but would not reset. Close it again, so that once the user has reset it the next
        // poll opens it afresh instead of being told for ever that it is already open. Every poll until then
        // gets this reply again: ask once, not with a new message box twice a second.
        DVDisconnect(d_connection, nullptr);
        if (!d_resetRequested) {
            d_resetRequested = true;
            emit sigCriticalMsg(tr("Suche Gerät"), tr("Bitte betätigen Sie Reset am angeschlossenen Gerät"));
        }
    } else if (reply == -3) {
        d_resetRequested = false; // no unit at all: one plugged in later that will not reset is asked about
    } else {
        qWarning().noquote() << "Unknown error when connecting to device:" << reply;
    }
    d_busy = false;
}

void DeviceManager::pollDocument()
{
    d_busy = true;
    unsigned char senseKey = 0;
    unsigned char status[4] = {};
    const int reply = DVPeripheralStatus(d_connection, nullptr, &senseKey, status);
    // An empty feeder (1), a busy unit (6) and device status 25 (7) are states, not faults: no document
    // this time, and no message box twice a second.
    const bool noDocument = reply == 1 || reply == 6 || reply == 7;
    if (reply == 0 && (status[0] & 0x01))
        processImage();
    else if (reply != 0 && !noDocument)
        reportError(reply, "DVPeripheralStatus");
    d_busy = false;
}

void DeviceManager::processImage()
{
    const bool zo40 = d_model == DV_MODEL_ZO40;
    const ScanSetup setup = scanSetup(d_settings->scanMode(), d_model);
    const char side = zo40 ? 'X' : 'F';

    long nrDoc = 0;
    int reply = DVDocHandle(d_connection, nullptr, 0, 0, 0, side, setup.libraryMode, 0, 1, 'G', 0, &nrDoc, 0, 0);
    if (reply != 0) {
        reportError(reply, "DVDocHandle");
        return;
    }

    // Declared front first: the rear is given back first.
    ScannerImage front;
    ScannerImage rear;
    reply = zo40 ? DVReadImage(d_connection, nullptr, 1, 'X', 0, 0, front.address(), rear.address(), nullptr, nullptr)
                 : DVReadImage(d_connection, nullptr, 1, 'F', 0, nrDoc, front.address(), nullptr, nullptr, nullptr);
    if (reply != 0) {
        reportError(reply, "DVReadImage");
        return;
    }

    const bool allFonts = d_settings->allFonts();
    ByteImage image;
    reply = imageFromHandle(front.handle(), &image);
    if (reply != 0) {
        reportError(reply, "DVSaveDIB");
        return;
    }
    if (readImage(image, true, false, allFonts, zo40 ? !allFonts : false, setup.dpi))
        return;

    if (zo40 && !allFonts) {
        ByteImage back;
        reply = imageFromHandle(rear.handle(), &back);
        if (reply != 0) {
            reportError(reply, "DVSaveDIB");
            return;
        }
        if (readImage(back, true, false, allFonts, false, setup.dpi))
            return;
        image = back;
    }
    emit sigRecognized(QString(), image.toImage(false, false), NoCode);
}

void DeviceManager::reportError(int code, const char* where)
{
    switch (code) {
    case 0:
        return;
    case -2:
    case -3:
    case -4:
        // The unit is gone: the next tick looks for one again.
        disconnectDevice();
        return;
    case -7:
        emit sigCriticalMsg(tr("Dorvex"), tr("Ein Papierstau ist aufgetreten"));
        break;
    default: {
        QString text = tr("Ein interner Fehler ist aufgetreten.");
        if (where)
            text += QStringLiteral("\nWo: %1 Code: %2").arg(QString::fromLatin1(where)).arg(code);
        emit sigCriticalMsg(tr("Dorvex"), text);
        break;
    }
    }
    DVReset(d_connection, nullptr, '0');
}

void DeviceManager::disconnectDevice()
{
    if (!d_connected)
        return;
    emit sigDeviceAvailable(false, QByteArray());
    const int reply = DVDisconnect(d_connection, nullptr);
    if (reply == -3)
        qWarning() << "Device already disconnected";
    else if (reply != 0)
        qWarning().noquote() << "Unknown error when disconnecting from device:" << reply;
    d_connected = false;
    d_connection = -1;
}
