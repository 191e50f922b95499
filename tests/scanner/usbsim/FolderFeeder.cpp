// The simulated scanner inside the drop-in test variant of libravavive.so.
//
// While the environment variable RAVAVIVE_SIM_FEEDER names a folder, a simulated ZO40 sits on the bus,
// and that folder is its feeder: every PNG, PGM or JPEG file in it, in name order, is a page waiting to
// be drawn in (BMP files are left alone, so the scans a test saves there stay put). Status polls report a
// document while one is there; a scan takes the first one, reads it as 300-dpi grey pixels (see
// zo40ScanPage) and removes the file. Without the variable the bus is empty: no scanner is attached.
#include "Zo40Model.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdlib>

namespace {

class FolderZo40 : public usbsim::Zo40Model
{
public:
    explicit FolderZo40(QString folder) : d_folder(std::move(folder)) {}

    size_t documentsWaiting() const override { return pages().isEmpty() ? 0 : 1; }

protected:
    bool takeDocument(Document* document) override
    {
        QStringList waiting = pages();
        if (waiting.isEmpty())
            return false;
        QString path = QDir(d_folder).filePath(waiting.first());
        QImage image(path);
        QFile::remove(path);
        if (image.isNull())
            return false;
        QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        usbsim::ScanLines scan =
            usbsim::zo40ScanPage(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine());
        document->data = usbsim::zo40RawData(scan);
        document->reportedLength = -1;
        return true;
    }

private:
    QStringList pages() const
    {
        return QDir(d_folder).entryList({"*.png", "*.pgm", "*.jpg", "*.jpeg"}, QDir::Files, QDir::Name);
    }

    QString d_folder;
};

// The variable is read whenever the library enumerates the bus or talks to the unit: setting it plugs the
// unit in, clearing it (or naming another folder) pulls it out, so a test can do either at any time.
class Socket
{
public:
    Socket()
    {
        usbsim::Bus::instance().onActivity([this] { sync(); });
    }

private:
    void sync()
    {
        const char* value = getenv("RAVAVIVE_SIM_FEEDER");
        QString folder = value ? QString::fromLocal8Bit(value) : QString();
        if (d_unit && d_unit->plugged() && folder == d_folder)
            return;
        if (d_unit && d_unit->plugged())
            usbsim::Bus::instance().unplug(d_unit.get());
        d_unit.reset();
        d_folder = folder;
        if (!folder.isEmpty()) {
            d_unit = std::make_shared<FolderZo40>(folder);
            usbsim::Bus::instance().plug(d_unit);
        }
    }

    std::shared_ptr<FolderZo40> d_unit;
    QString d_folder;
};

const Socket s_socket;

} // namespace
