// The grey image: a size and pixel bytes from the input, then the operations the input names, in order.
// Input: width and height (one byte each, up to 255 pixels, so a run stays short), a count of operations
// and their codes with their arguments; the rest are the pixels.
// An input whose first byte is 0xFF is a picture file instead (the rest): the plan of what reading it costs
// (picturefile::plan, the headers of every format) is made for each, and the picture is read only when it is
// small, since decoding a large one takes time that is Qt's and its libraries', not ours.
#include "recognition/ByteImage.h"
#include "FuzzSupport.h"
#include "recognition/PictureFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QRect>

namespace {

// The most pixels of a picture file the target decodes.
constexpr qint64 kMaxDecodedPixels = 1 << 20;

void readPictureFile(const QByteArray& file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const picturefile::Plan plan = picturefile::plan(reader);
    if (plan.verdict != picturefile::Verdict::Read ||
        qint64(plan.decoded.width()) * plan.decoded.height() > kMaxDecodedPixels)
        return;
    ByteImage image;
    int dpi = 0;
    if (image.loadFromData(file, &dpi))
        image.toImage(false, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0 && data[0] == 0xFF) {
        readPictureFile(QByteArray(reinterpret_cast<const char*>(data) + 1, int(size - 1)));
        return 0;
    }
    fuzz::Input in(data, size);
    ByteImage image;
    {
        const int width = in.byte();
        const int height = in.byte();
        const int operations = in.byte() % 16;
        QByteArray ops;
        for (int i = 0; i < operations * 5; ++i)
            ops.append(char(in.byte()));
        image = ByteImage(width, height, in.rest());
        fuzz::Input op(reinterpret_cast<const uint8_t*>(ops.constData()), size_t(ops.size()));
        for (int i = 0; i < operations; ++i) {
            const uint8_t code = op.byte();
            const uint8_t a = op.byte(), b = op.byte(), c = op.byte(), d = op.byte();
            switch (code % 14) {
            case 0:
                image.autoThreshold(a / 64.0, b & 1);
                break;
            case 1:
                image.fixThreshold(a, b & 1);
                break;
            case 2:
                image.binarize(a & 1);
                break;
            case 3:
                image.binarizeAdaptive(a & 1);
                break;
            case 4:
                image.invert();
                break;
            case 5:
                image.crop(a, b, c, d);
                break;
            case 6:
                image = image.subset(QRect(a - 16, b - 16, c, d));
                break;
            case 7:
                image.rotate90(a & 1);
                break;
            case 8:
                image.scaleToHalf();
                break;
            case 9:
                image.setFrame(a);
                break;
            case 10:
                image.appendDownward(ByteImage(a, b));
                break;
            case 11:
                image.toImage(a & 1, b & 1);
                break;
            case 12:
                image.resize(a, b);
                break;
            default:
                image = ByteImage(image.toImage(false, false));
                break;
            }
        }
    }
    image.isBinary();
    image.toImage(true, false);
    return 0;
}
