// The code-line search of the reader: where the OCR-B code line of an older inpayment slip lies on a
// page, read by the code-line engine and searched for a valid line.
#include "DeviceManager.h"

#include "recognition/ByteImage.h"
#include "CodelineComponents.h"
#include "Linvaro/EsrBeleg.h"
#include "recognition/Recognizer.h"
#include "services/Settings.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QTime>
#include <algorithm>

namespace {

// The strip of a slip that carries the code line, for a page of unstated resolution: as wide as a
// slip is (1.412 times the page height) at the right, from 78 % of the height to 14 % above the bottom.
constexpr double kSlipAspect = 1.412;
constexpr double kUnstatedTop = 0.78;
constexpr double kUnstatedBottom = 0.14;
// At a known resolution: the bottom inch of a slip 5.9 inches wide, less one 59th of its width at each
// side, from half a sixth of an inch below its top to two and a half sixths above its bottom.
constexpr double kSlipWidthInches = 5.9;
constexpr double kSideFraction = 59.0;
constexpr double kTopSixths = 0.5;
constexpr double kBottomSixths = 2.5;
// Where a 300-dpi page is read at 200 dpi.
constexpr int kScaledDpi = 200;
constexpr int kHighDpi = 300;

struct Margins
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

void cropBy(ByteImage& image, const Margins& m)
{
    auto clamp = [](int v) { return static_cast<unsigned short>(std::clamp(v, 0, 65535)); };
    image.crop(clamp(m.left), clamp(m.top), clamp(m.right), clamp(m.bottom));
}

void logElapsed(const char* what, const QTime& start, const QElapsedTimer& clock)
{
    qDebug().noquote() << what << start.toString(QStringLiteral("hh:mm:ss")) << clock.elapsed();
}

QString boxedPicturePath(const Settings& settings)
{
    return QFileInfo(settings.imagePath()).absoluteDir().filePath(QStringLiteral("boxed.jpg"));
}

} // namespace

bool DeviceManager::readCodeline(const ByteImage& image, bool findByComponents, bool strict, int dpi,
                                 const QTime& start, const QElapsedTimer& clock)
{
    ByteImage page(image);
    if (dpi == kHighDpi && findByComponents) {
        const QImage smaller = page.toImage(false, false).scaledToWidth(page.width() * 2 / 3, Qt::SmoothTransformation);
        page.fromImg(smaller);
        dpi = kScaledDpi;
    }
    page.binarize(false);
    const int W = page.width();
    const int H = page.height();

    ByteImage region;
    QImage boxed;
    const bool drawBoxes = d_settings->saveImage();
    if (!findByComponents) {
        region = page;
        Margins m;
        if (dpi == 0) {
            const int x = std::max(0, int(W - kSlipAspect * H));
            const int side = int((W - x) * 1.5 / kSideFraction);
            m = {x + side, int(kUnstatedTop * H), side, int(kUnstatedBottom * H)};
            cropBy(region, m);
        } else if (dpi > 0) {
            const int w = int(dpi * kSlipWidthInches + 0.5);
            const int h = int(dpi + 0.5);
            const int x = std::max(0, W - w);
            const int y = std::max(0, H - h);
            const int side = int(w / kSideFraction + 0.5);
            m = {x + side, y + int(h * kTopSixths / 6.0 + 0.5), side, int(h * kBottomSixths / 6.0 + 0.5)};
            cropBy(region, m);
            if (drawBoxes) {
                boxed = image.toImage(false, false).convertToFormat(QImage::Format_RGB32);
                QPainter painter(&boxed);
                painter.setPen(Qt::green);
                painter.drawRect(x, y, w, h);
                painter.setPen(Qt::red);
                painter.drawRect(QRect(QPoint(m.left, m.top), QPoint(W - 1 - m.right, H - 1 - m.bottom)));
                painter.setPen(Qt::yellow);
                painter.drawRect(int(W - (dpi * 5.6 - 0.5)), int(H - (dpi * 0.8333333333333334 - 0.5)),
                                 int(dpi * 5.3 + 1.5), int(dpi * 0.16666666666666666 + 1.5));
            }
        }
    } else {
        const CodelineComponents components = CodelineComponents::find(page);
        const QRect area = components.readArea(W, H);
        if (!area.isNull()) {
            region = page;
            cropBy(region, {area.left(), area.top(), W - 1 - area.right(), H - 1 - area.bottom()});
        }
        if (drawBoxes) {
            boxed = image.toImage(false, false).convertToFormat(QImage::Format_RGB32);
            QPainter painter(&boxed);
            painter.setPen(Qt::yellow);
            for (const QRect& box : components.boxes)
                painter.drawRect(box);
            painter.setPen(Qt::darkGreen);
            for (const QList<QRect>& line : components.lines) {
                const QRect r = CodelineComponents::bounds(line);
                painter.drawRect(r);
                painter.drawText(r.topLeft(), QString::number(line.size()));
            }
            if (components.chosen >= 0) {
                painter.setPen(Qt::red);
                painter.drawRect(CodelineComponents::bounds(components.lines[components.chosen]));
            }
        }
    }
    if (!boxed.isNull())
        boxed.save(boxedPicturePath(*d_settings));

    bool found = false;
    auto search = [&](bool withTextEngine) {
        const QByteArray text = d_recognizer->readCodeLine(region, false, withTextEngine);
        return EsrBeleg::kodierzeileFinden(EsrBeleg::findLongestCodeline(text), &found);
    };
    QByteArray text = search(false);
    if (!found && d_settings->allFonts()) {
        qDebug() << "readImage try with all fonts";
        text = search(true);
    }

    if (found || !strict) {
        logElapsed("readImage elapsed (ms)", start, clock);
        emit sigRecognized(QString::fromUtf8(text), image.toImage(false, false), Codeline);
        return true;
    }
    logElapsed("readImage fail elapsed (ms)", start, clock);
    return false;
}
