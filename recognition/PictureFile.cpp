#include "PictureFile.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QPixelFormat>
#include <algorithm>
#include <cmath>
#include <vector>

namespace picturefile {

namespace {

// The headers of a JPEG that decide what its decoder keeps: its frame, and whether the whole picture's
// coefficients are held (a progressive picture, or one whose first scan does not hold every component).
struct JpegFrame
{
    int width = 0;
    int height = 0;
    int components = 0;
    int hSampling[4] = {};
    int vSampling[4] = {};
    bool buffered = false;
    int scans = 0;
};

// Restores a device's position when it goes.
class KeepPosition
{
public:
    explicit KeepPosition(QIODevice* device) : d_device(device), d_position(device->pos()) {}
    ~KeepPosition() { d_device->seek(d_position); }

private:
    QIODevice* d_device;
    qint64 d_position;
};

bool readBytes(QIODevice* device, char* data, qint64 size)
{
    return device->read(data, size) == size;
}

int bigEndian16(const char* p)
{
    return (uchar(p[0]) << 8) | uchar(p[1]);
}

quint32 bigEndian32(const char* p)
{
    return (quint32(uchar(p[0])) << 24) | (quint32(uchar(p[1])) << 16) | (quint32(uchar(p[2])) << 8) | uchar(p[3]);
}

// A device read byte by byte through a buffer, with skips that seek past what the buffer holds.
class Bytes
{
public:
    explicit Bytes(QIODevice* device) : d_device(device), d_buffer(1 << 16) {}

    bool next(uchar* byte)
    {
        if (d_at == d_size) {
            d_size = d_device->read(d_buffer.data(), qint64(d_buffer.size()));
            d_at = 0;
            if (d_size <= 0)
                return false;
        }
        *byte = uchar(d_buffer[size_t(d_at++)]);
        return true;
    }

    bool skip(qint64 count)
    {
        if (count <= d_size - d_at) {
            d_at += count;
            return true;
        }
        count -= d_size - d_at;
        d_at = d_size = 0;
        return d_device->seek(d_device->pos() + count);
    }

private:
    QIODevice* d_device;
    std::vector<char> d_buffer;
    qint64 d_size = 0;
    qint64 d_at = 0;
};

// Counts the scans of a JPEG from the device's position, which lies in the entropy-coded data of its first
// scan, up to the end of the picture or one scan too many.
void countJpegScans(QIODevice* device, JpegFrame* frame)
{
    Bytes bytes(device);
    bool marker = false; // the byte before was 0xFF
    uchar byte = 0;
    while (bytes.next(&byte)) {
        if (!marker) {
            marker = byte == 0xFF;
            continue;
        }
        // A stuffed 0xFF, fill bytes and restart markers belong to the data.
        if (byte == 0x00 || byte == 0xFF || (byte >= 0xD0 && byte <= 0xD7)) {
            marker = byte == 0xFF;
            continue;
        }
        marker = false;
        if (byte == 0xD9 || (byte == 0xDA && ++frame->scans > kMaxJpegScans))
            return;
        // Every other marker here heads a segment; its length leads past it.
        uchar high = 0;
        uchar low = 0;
        if (!bytes.next(&high) || !bytes.next(&low) || !bytes.skip(std::max(0, ((high << 8) | low) - 2)))
            return;
    }
}

// The frame of the JPEG that starts at the device's position, from its markers up to the first scan, and
// the number of its scans.
bool readJpegFrame(QIODevice* device, JpegFrame* frame)
{
    char head[2];
    if (!readBytes(device, head, 2) || uchar(head[0]) != 0xFF || uchar(head[1]) != 0xD8)
        return false;
    bool haveFrame = false;
    // Every marker segment says how long it is; a picture has a few dozen before its first scan.
    for (int segments = 0; segments < 4096; ++segments) {
        char byte = 0;
        if (!readBytes(device, &byte, 1) || uchar(byte) != 0xFF)
            return false;
        while (uchar(byte) == 0xFF) {
            if (!readBytes(device, &byte, 1))
                return false;
        }
        const int marker = uchar(byte);
        // Markers that stand alone.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9)
            return false;
        char lengthBytes[2];
        if (!readBytes(device, lengthBytes, 2))
            return false;
        const int length = bigEndian16(lengthBytes) - 2;
        if (length < 0)
            return false;
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame || marker == 0xDA) {
            QByteArray data(length, '\0');
            if (!readBytes(device, data.data(), length))
                return false;
            if (startOfFrame) {
                if (length < 6)
                    return false;
                frame->height = bigEndian16(data.constData() + 1);
                frame->width = bigEndian16(data.constData() + 3);
                frame->components = uchar(data[5]);
                if (frame->components < 1 || frame->components > 4 || length < 6 + 3 * frame->components)
                    return false;
                for (int c = 0; c < frame->components; ++c) {
                    const int sampling = uchar(data[7 + 3 * c]);
                    frame->hSampling[c] = std::max(1, sampling >> 4);
                    frame->vSampling[c] = std::max(1, sampling & 15);
                }
                // Progressive frames, with Huffman or arithmetic coding.
                frame->buffered = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
                haveFrame = true;
            } else {
                if (!haveFrame || length < 1)
                    return false;
                frame->buffered = frame->buffered || uchar(data[0]) < frame->components;
                frame->scans = 1;
                countJpegScans(device, frame);
                return frame->width > 0 && frame->height > 0;
            }
        } else if (!device->seek(device->pos() + length)) {
            return false;
        }
    }
    return false;
}

// The bytes a JPEG decoder keeps of the whole picture's coefficients: every component's blocks of 64
// coefficients of two bytes, at full size whatever the output's scale.
qint64 jpegCoefficientBytes(const JpegFrame& frame)
{
    if (!frame.buffered)
        return 0;
    const int hMax = *std::max_element(frame.hSampling, frame.hSampling + frame.components);
    const int vMax = *std::max_element(frame.vSampling, frame.vSampling + frame.components);
    qint64 blocks = 0;
    for (int c = 0; c < frame.components; ++c) {
        const qint64 across = (qint64(frame.width) * frame.hSampling[c] + 8 * hMax - 1) / (8 * hMax);
        const qint64 down = (qint64(frame.height) * frame.vSampling[c] + 8 * vMax - 1) / (8 * vMax);
        const auto roundUp = [](qint64 v, int to) { return (v + to - 1) / to * to; };
        blocks += roundUp(across, frame.hSampling[c]) * roundUp(down, frame.vSampling[c]);
    }
    return blocks * 64 * 2;
}

// The number of a PNG's chunks that hold packed text: compressed text, international text marked
// compressed, and the colour profile; counted up to the end of the picture, or of the file before it, or up
// to one too many.
int countPackedPngText(QIODevice* device)
{
    char signature[8];
    if (!readBytes(device, signature, 8))
        return 0;
    int packed = 0;
    for (;;) {
        char head[8];
        if (!readBytes(device, head, 8))
            return packed;
        const quint32 length = bigEndian32(head);
        const QByteArray type(head + 4, 4);
        if (type == "IEND")
            return packed;
        qint64 rest = qint64(length) + 4; // the data and the checksum
        if (type == "zTXt" || type == "iCCP") {
            ++packed;
        } else if (type == "iTXt") {
            // The keyword (up to 79 bytes), its end, then the compression flag.
            const QByteArray start = device->read(std::min<qint64>(length, 81));
            const int end = start.indexOf('\0');
            if (end >= 0 && end + 1 < start.size() && start[end + 1] != '\0')
                ++packed;
            rest -= start.size();
        }
        if (packed > kMaxPackedTextChunks || !device->seek(device->pos() + rest))
            return packed;
    }
}

qint64 pictureBytes(const QSize& size, int bitsPerPixel)
{
    // QImage's lines are whole 32-bit words.
    return qint64((qint64(size.width()) * bitsPerPixel + 31) / 32) * 4 * size.height();
}

// The smallest whole number by which a picture width × height is divided on both sides to have no more
// pixels than a page is read at.
int reductionFor(const QSize& size)
{
    int reduce = 1;
    while (qint64((size.width() + reduce - 1) / reduce) * ((size.height() + reduce - 1) / reduce) > kMaxReadPixels)
        ++reduce;
    return reduce;
}

} // namespace

Plan plan(QImageReader& reader)
{
    Plan p;
    reader.setDecideFormatFromContent(true);
    p.format = reader.format();
    QIODevice* device = reader.device();
    if (p.format.isEmpty() || !device)
        return p;
    // Where the picture starts: its handler has only looked at it so far, but reads its headers below.
    const qint64 start = device->pos();
    if (p.format != "png" && p.format != "jpeg" && p.format != "bmp") {
        p.verdict = Verdict::OtherFormat;
        return p;
    }
    p.verdict = Verdict::TooLarge;
    if (device->isSequential())
        return p;
    // The PNG decoder unpacks every chunk of packed text before the picture, already when it is asked for
    // the picture's size: they are counted first.
    if (p.format == "png") {
        KeepPosition keep(device);
        if (!device->seek(start) || countPackedPngText(device) > kMaxPackedTextChunks)
            return p;
    }
    p.size = reader.size();
    // A BMP stored from its top row down says so by a negative height.
    if (p.format == "bmp" && p.size.height() < 0 && p.size.height() > -kMaxSide - 1)
        p.size.setHeight(-p.size.height());
    if (!p.size.isValid() || p.size.isEmpty() || p.size.width() > kMaxSide || p.size.height() > kMaxSide ||
        qint64(p.size.width()) * p.size.height() > kMaxPixels)
        return p;
    KeepPosition keep(device);
    if (!device->seek(start))
        return p;

    p.decoded = p.size;
    if (p.format == "jpeg") {
        JpegFrame frame;
        if (!readJpegFrame(device, &frame) || QSize(frame.width, frame.height) != p.size ||
            frame.scans > kMaxJpegScans)
            return p;
        // libjpeg scales by eighths while it decodes: the largest scale whose picture is not more than a page
        // is read at.
        int eighths = 8;
        auto scaled = [&](int side, int e) { return (side * e + 7) / 8; };
        while (eighths > 1 &&
               qint64(scaled(p.size.width(), eighths)) * scaled(p.size.height(), eighths) > kMaxReadPixels)
            --eighths;
        // Asked for the smaller size, the reader picks that scale and shrinks its picture the pixel it may
        // have too many: a second picture of that size.
        if (eighths < 8)
            p.decoded = QSize(std::max(1, p.size.width() * eighths / 8), std::max(1, p.size.height() * eighths / 8));
        const int bits = frame.components == 1 ? 8 : 32;
        const QSize delivered(scaled(p.size.width(), eighths), scaled(p.size.height(), eighths));
        p.cost = jpegCoefficientBytes(frame) + pictureBytes(delivered, bits) +
                 (delivered != p.decoded ? pictureBytes(p.decoded, bits) : 0) +
                 // the decoder's rows: a few blocks high, every component
                 qint64(p.size.width()) * frame.components * 64;
    } else {
        int bits = 64; // the most any of them decodes to: 16-bit colour with alpha
        const QImage::Format format = reader.imageFormat();
        if (format != QImage::Format_Invalid)
            bits = QImage::toPixelFormat(format).bitsPerPixel();
        p.cost = pictureBytes(p.size, bits) + qint64(p.size.width()) * 8 * 4;
    }
    p.reduce = reductionFor(p.decoded);
    if (p.cost > kMaxDecodeBytes)
        return p;
    p.verdict = Verdict::Read;
    return p;
}

Verdict verdictOf(const QString& path)
{
    QImageReader reader(path);
    return plan(reader).verdict;
}

} // namespace picturefile
