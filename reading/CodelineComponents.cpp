#include "CodelineComponents.h"

#include "recognition/ByteImage.h"

#include <leptonica/allheaders.h>

namespace {

// The size of a code-line character at 200 dpi, noise and merged glyphs left out.
constexpr int kMinWidth = 7;
constexpr int kMaxWidth = 19;
constexpr int kMinHeight = 11;
constexpr int kMaxHeight = 29;
// A box belongs to the line when its centre lies this close to the line's.
constexpr int kLineTolerance = 11;
// No code line has more characters (53, the longest layout, less one).
constexpr int kMaxLineBoxes = 53;
// Every this many boxes the line's centre follows the boxes, so a slightly tilted line stays one.
constexpr int kRecentreEvery = 20;
// Lines only this far (a tenth of the page width) above the lowest are candidates.
constexpr int kCandidateDivisor = 10;

int centre(const QRect& box)
{
    return box.top() + box.height() / 2;
}

QList<QRect> characterBoxes(const ByteImage& page)
{
    QList<QRect> boxes;
    const int width = page.width();
    const int height = page.height();
    Pix* bits = pixCreate(width, height, 1);
    if (!bits)
        return boxes;
    const auto* pixels = reinterpret_cast<const unsigned char*>(page.bytes().constData());
    l_uint32* data = pixGetData(bits);
    const int wpl = pixGetWpl(bits);
    for (int y = 0; y < height; ++y) {
        l_uint32* line = data + y * wpl;
        for (int x = 0; x < width; ++x) {
            if (pixels[y * width + x] == 0)
                SET_DATA_BIT(line, x);
        }
    }
    Boxa* found = pixConnComp(bits, nullptr, 8);
    pixDestroy(&bits);
    if (!found)
        return boxes;
    const int count = boxaGetCount(found);
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(found, i, &x, &y, &w, &h);
        if (w >= kMinWidth && w <= kMaxWidth && h >= kMinHeight && h <= kMaxHeight)
            boxes.append(QRect(x, y, w, h));
    }
    boxaDestroy(&found);
    return boxes;
}

} // namespace

CodelineComponents CodelineComponents::find(const ByteImage& page)
{
    CodelineComponents result;
    result.boxes = characterBoxes(page);

    QList<QRect> current;
    int reference = 0;
    for (int k = result.boxes.size() - 1; k >= 0; --k) {
        const QRect& box = result.boxes[k];
        const bool joins = !current.isEmpty() && qAbs(centre(box) - reference) < kLineTolerance &&
                           current.size() < kMaxLineBoxes;
        if (!joins) {
            if (!current.isEmpty())
                result.lines.append(current);
            current.clear();
            reference = centre(box);
        }
        if ((k - 1) % kRecentreEvery == 0)
            reference = centre(box);
        current.append(box);
    }
    if (!current.isEmpty())
        result.lines.append(current);

    if (!result.lines.isEmpty()) {
        const int lowestTop = result.lines.first().first().top();
        const int reach = page.width() / kCandidateDivisor;
        result.chosen = 0;
        for (int i = 1; i < result.lines.size() && lowestTop - result.lines[i].first().top() <= reach; ++i) {
            if (result.lines[i].size() > result.lines[result.chosen].size())
                result.chosen = i;
        }
    }
    return result;
}

QRect CodelineComponents::bounds(const QList<QRect>& line)
{
    QRect r;
    for (const QRect& box : line)
        r = r.united(box);
    return r;
}

QRect CodelineComponents::readArea(int pageWidth, int pageHeight) const
{
    if (chosen < 0)
        return QRect();
    const QRect r = bounds(lines[chosen]);
    const int half = r.height() / 2;
    return r.adjusted(-half, -half, 2 * half, half).intersected(QRect(0, 0, pageWidth, pageHeight));
}
