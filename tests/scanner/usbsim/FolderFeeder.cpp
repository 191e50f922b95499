// The simulated scanner inside the drop-in test variant of libravavive.so.
//
// While the environment variable RAVAVIVE_SIM_FEEDER names a folder, a simulated ZO40 sits on the bus (a
// simulated VA100 instead when RAVAVIVE_SIM_MODEL is "VA100"), and that folder is its feeder: every PNG, PGM or JPEG
// file in it, in name order, is a page waiting to be drawn in (BMP files are left alone, so the scans a test saves
// there stay put). Status polls report a document while one is there; a scan takes the first one, reads it as 300-dpi
// grey pixels (see zo40ScanPage; the VA100 takes it at 200 dpi, see va100StorePage) and removes the file. Without the
// variable the bus is empty: no scanner is attached. A page whose file name holds ".timeout." is a slip whose data the
// unit does not send in time: the first data transfer of its scan runs out of time, the data still in the unit. One
// whose name holds ".burst." meets four failed transfers in a row right after the unit drew it in. One whose name holds
// ".draincut." has its image read fail on the data endpoint, and the next two transfers there fail too, so that what is
// left of its data cannot be drained at once. One whose name holds ".late." is a slip whose image data come 8 s after
// the unit was asked for them: long after the read gave up. One whose name holds ".cut." has its data stop part-way,
// the rest never sent. The bus runs on the real clock here, so that late data come while the program goes on. Further
// markers in a VA100 page's name script the unit's faults for that slip (kVa100Markers below); a name may hold
// several. While a file named "silent" lies in the folder the unit stays on the bus but answers nothing; while one
// named "resetunanswered" lies there it carries out every reset but its answer never comes (so every open ends in a
// reset that failed). Under either file every read waits out its whole time limit, as on a real unit. Files for what
// the unit does as USB hardware: "zerolength", it ends its data blocks with a zero-length packet; "reenumerate", a
// reset of its USB device makes it re-enumerate and come back two seconds later; "usbresetsfail", every reset of its
// USB device fails.
#include "Va100Model.h"
#include "Zo40Model.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdlib>
#include <libusb.h>
#include <limits>

namespace {

// The pages waiting in a feeder folder, in name order.
QStringList pagesIn(const QString& folder)
{
    return QDir(folder).entryList({"*.png", "*.pgm", "*.jpg", "*.jpeg"}, QDir::Files, QDir::Name);
}

// Takes the first page out of the folder as a grey image, and its file name; a null image when there is none.
QImage takePage(const QString& folder, QString* name = nullptr)
{
    QStringList waiting = pagesIn(folder);
    if (waiting.isEmpty())
        return QImage();
    if (name)
        *name = waiting.first();
    QString path = QDir(folder).filePath(waiting.first());
    QImage image(path);
    QFile::remove(path);
    if (waiting.first().contains(QStringLiteral(".timeout.")))
        usbsim::Bus::instance().injectFault(1, usbsim::FaultKind::Error, LIBUSB_ERROR_TIMEOUT,
                                            usbsim::Zo40Model::kRead2);
    if (waiting.first().contains(QStringLiteral(".burst.")))
        for (int n = 1; n <= 4; ++n)
            usbsim::Bus::instance().injectFault(n, usbsim::FaultKind::Error, LIBUSB_ERROR_IO);
    if (waiting.first().contains(QStringLiteral(".draincut.")))
        for (int n = 1; n <= 3; ++n)
            usbsim::Bus::instance().injectFault(n, usbsim::FaultKind::Error, LIBUSB_ERROR_IO,
                                                usbsim::Zo40Model::kRead2);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_Grayscale8);
}

// The faults of the slip `name` that its unit itself carries out.
void scriptSlip(const QString& name, usbsim::Device& unit)
{
    constexpr long kLateDataMs = 8000;
    if (name.contains(QStringLiteral(".late.")))
        unit.delayAnswers(usbsim::Zo40Model::kRead2, kLateDataMs);
}

// What the unit does as USB hardware, as the files in its feeder folder say now.
void behaveAsTheFolderSays(const QDir& dir, usbsim::Device& unit)
{
    constexpr long kReturnMs = 2000;
    unit.zeroLengthPackets = QFile::exists(dir.filePath(QStringLiteral("zerolength")));
    unit.reenumerates = QFile::exists(dir.filePath(QStringLiteral("reenumerate")));
    unit.returnMs = kReturnMs;
    unit.failingUsbResets =
        QFile::exists(dir.filePath(QStringLiteral("usbresetsfail"))) ? usbsim::Device::kEveryReset : 0;
}

// Whether the unit takes the command just written, as the files in its feeder folder say now. A unit that
// leaves answers out keeps the reads waiting for their whole time limits, as a real unit does.
template <typename Model> bool takesCommand(const QString& folder, Model& unit)
{
    static const unsigned quickWaits = usbsim::Bus::instance().waitCapMs;
    const QDir dir(folder);
    const bool silent = QFile::exists(dir.filePath(QStringLiteral("silent")));
    unit.loseResetAnswers = QFile::exists(dir.filePath(QStringLiteral("resetunanswered")));
    behaveAsTheFolderSays(dir, unit);
    usbsim::Bus::instance().waitCapMs =
        silent || unit.loseResetAnswers ? std::numeric_limits<unsigned>::max() : quickWaits;
    return !silent;
}

class FolderZo40 : public usbsim::Zo40Model
{
public:
    explicit FolderZo40(QString folder) : d_folder(std::move(folder)) {}

    size_t documentsWaiting() const override { return pagesIn(d_folder).isEmpty() ? 0 : 1; }
    void received(uint8_t endpoint, const std::vector<uint8_t>& data) override
    {
        if (takesCommand(d_folder, *this))
            usbsim::Zo40Model::received(endpoint, data);
    }

protected:
    bool takeDocument(Document* document) override
    {
        QString name;
        const QImage grey = takePage(d_folder, &name);
        if (grey.isNull())
            return false;
        scriptSlip(name, *this);
        if (name.contains(QStringLiteral(".cut."))) {
            stopAfter = 100000;
            script(Fault::DataStopsPartWay);
        }
        usbsim::ScanLines scan =
            usbsim::zo40ScanPage(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine());
        document->data = usbsim::zo40RawData(scan);
        document->reportedLength = -1;
        return true;
    }

private:
    QString d_folder;
};

using Va100Fault = usbsim::Va100Model::Fault;
using Va100Sends = usbsim::Va100Model::Sends;

// Faults of a VA100 slip, by a marker in its file name.
const struct
{
    const char* marker;
    void (*script)(usbsim::Va100Model& unit);
} kVa100Markers[] = {
    // The answer to the scan command is lost on the bus after the unit has drawn the slip in and stored it.
    {".scanfail.",
     [](usbsim::Va100Model&) {
         usbsim::Bus::instance().injectFault(1, usbsim::FaultKind::Error, LIBUSB_ERROR_TIMEOUT,
                                             usbsim::Va100Model::kRead1);
     }},
    // The next reset after this slip is refused, or carried out with its answer lost on the bus.
    {".resetrefused.", [](usbsim::Va100Model& unit) { unit.script(Va100Fault::RefuseReset); }},
    {".resetlost.", [](usbsim::Va100Model& unit) { unit.script(Va100Fault::ResetAnswerLost); }},
    // The slip is scanned under status 25, or reports no data at all.
    {".scan25.", [](usbsim::Va100Model& unit) { unit.script(Va100Fault::Status25AtScan); }},
    {".silent.", [](usbsim::Va100Model& unit) { unit.script(Va100Fault::SilentScan); }},
    // Its image read is answered with status 25 or busy, and sends the image all the same, half of it, nothing,
    // or all of it too late.
    {".read25.", [](usbsim::Va100Model& unit) { unit.answerRead(25, Va100Sends::Whole); }},
    {".readbusy.", [](usbsim::Va100Model& unit) { unit.answerRead(2, Va100Sends::Whole); }},
    {".readhalf.", [](usbsim::Va100Model& unit) { unit.answerRead(2, Va100Sends::Half); }},
    {".readnothing.", [](usbsim::Va100Model& unit) { unit.answerRead(25, Va100Sends::Nothing); }},
    {".readlate.", [](usbsim::Va100Model& unit) { unit.answerRead(2, Va100Sends::Late); }},
    // Its image read sends half of the image, and the rest never comes.
    {".cut.", [](usbsim::Va100Model& unit) { unit.answerRead(0, Va100Sends::Half); }},
};

// The VA100 scans at 200 dpi: the page, taken as 300-dpi pixels like the ZO40's, is scaled to 200 dpi.
class FolderVa100 : public usbsim::Va100Model
{
public:
    explicit FolderVa100(QString folder) : d_folder(std::move(folder)) {}

    size_t documentsWaiting() const override { return pagesIn(d_folder).isEmpty() ? 0 : 1; }
    void received(uint8_t endpoint, const std::vector<uint8_t>& data) override
    {
        if (takesCommand(d_folder, *this))
            usbsim::Va100Model::received(endpoint, data);
    }

protected:
    bool takeDocument(Document* document) override
    {
        QString name;
        QImage grey = takePage(d_folder, &name);
        if (grey.isNull())
            return false;
        scriptSlip(name, *this);
        for (const auto& m : kVa100Markers)
            if (name.contains(QLatin1String(m.marker)))
                m.script(*this);
        grey = grey.scaled(grey.width() * 2 / 3, grey.height() * 2 / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Grayscale8);
        document->front = usbsim::va100StorePage(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine());
        document->rear.clear();
        return true;
    }

private:
    QString d_folder;
};

// The variable is read whenever the library enumerates the bus or talks to the unit: setting it plugs the
// unit in, clearing it (or naming another folder) pulls it out, so a test can do either at any time.
class Socket
{
public:
    Socket()
    {
        usbsim::Bus::instance().useRealClock();
        usbsim::Bus::instance().onActivity([this] { sync(); });
    }

private:
    void sync()
    {
        const char* value = getenv("RAVAVIVE_SIM_FEEDER");
        QString folder = value ? QString::fromLocal8Bit(value) : QString();
        const char* model = getenv("RAVAVIVE_SIM_MODEL");
        const bool va100 = model && QByteArray(model) == "VA100";
        // A unit that re-enumerates is away for a moment, and comes back by itself.
        usbsim::Bus& bus = usbsim::Bus::instance();
        const bool there = d_unit && (d_unit->plugged() || bus.returning(d_unit.get()));
        if (there && folder == d_folder && va100 == d_va100)
            return;
        if (there)
            bus.unplug(d_unit.get());
        d_unit.reset();
        d_folder = folder;
        d_va100 = va100;
        if (!folder.isEmpty()) {
            if (va100)
                d_unit = std::make_shared<FolderVa100>(folder);
            else
                d_unit = std::make_shared<FolderZo40>(folder);
            usbsim::Bus::instance().plug(d_unit);
        }
    }

    std::shared_ptr<usbsim::Device> d_unit;
    QString d_folder;
    bool d_va100 = false;
};

const Socket s_socket;

} // namespace
