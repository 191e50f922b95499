#include "PictureFile.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QPixelFormat>
#include <algorithm>
#include <cmath>
#include <vector>
#include <zlib.h>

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
    // What the decoder keeps of the segments around the picture (Extras).
    qint64 keptText = 0;
    qint64 keptData = 0;
};

// The JPEG segments the decoder keeps whole, wherever they stand in the file: comments (COM) and the
// application data it reads (Exif in APP1, the colour profile in APP2). Every other segment it skips.
void keepJpegSegment(int marker, int length, JpegFrame* frame)
{
    if (marker == 0xFE)
        frame->keptText += length;
    else if (marker == 0xE1 || marker == 0xE2)
        frame->keptData += length;
}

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
        if (!bytes.next(&high) || !bytes.next(&low))
            return;
        const int length = std::max(0, ((high << 8) | low) - 2);
        keepJpegSegment(byte, length, frame);
        if (!bytes.skip(length))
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
        } else {
            keepJpegSegment(marker, length, frame);
            if (!device->seek(device->pos() + length))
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

// What a PNG's decoder keeps beside the picture (Extras): its chunks of text, its colour profile, its
// suggested palettes and Exif data, up to the end of the picture or of the file, or up to one packed chunk too
// many. The text of a packed chunk is counted as it unpacks.
struct PngExtras
{
    int packed = 0; // chunks of packed text: compressed text, international text marked compressed, the profile
    qint64 keptText = 0;
    qint64 keptData = 0;
};

// The most the PNG decoder unpacks of one chunk: it drops a chunk whose text unpacks to more.
constexpr qint64 kMaxUnpackedChunk = 8000000;

// How many bytes the zlib stream in the next `packed` bytes of the device unpacks to, up to
// kMaxUnpackedChunk; what is left of the chunk is read too.
qint64 unpackedSize(QIODevice* device, qint64 packed)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return kMaxUnpackedChunk;
    std::vector<char> in(1 << 16);
    std::vector<char> out(1 << 16);
    qint64 unpacked = 0;
    int status = Z_OK;
    while (packed > 0 && status == Z_OK && unpacked < kMaxUnpackedChunk) {
        const qint64 got = device->read(in.data(), std::min<qint64>(packed, qint64(in.size())));
        if (got <= 0)
            break;
        packed -= got;
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(got);
        while (z.avail_in > 0 && status == Z_OK && unpacked < kMaxUnpackedChunk) {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            status = inflate(&z, Z_NO_FLUSH);
            unpacked += qint64(out.size()) - z.avail_out;
        }
    }
    inflateEnd(&z);
    if (packed > 0)
        device->seek(device->pos() + packed);
    return std::min(unpacked, kMaxUnpackedChunk);
}

bool readPngExtras(QIODevice* device, PngExtras* extras)
{
    char signature[8];
    if (!readBytes(device, signature, 8))
        return false;
    for (;;) {
        char head[8];
        if (!readBytes(device, head, 8))
            return true;
        const qint64 length = bigEndian32(head);
        const QByteArray type(head + 4, 4);
        if (type == "IEND")
            return true;
        qint64 rest = length;
        if (type == "tEXt") {
            extras->keptText += length;
        } else if (type == "zTXt" || type == "iTXt" || type == "iCCP") {
            // Before the text: the keyword (up to 79 bytes) and its end; an international text's compression flag
            // and method, its language tag and translated keyword (each up to its end); the packing method.
            const QByteArray start = device->read(std::min<qint64>(length, 1024));
            rest -= start.size();
            int at = start.indexOf('\0') + 1;
            bool packed = type != "iTXt";
            if (type == "iTXt" && at > 0 && at + 1 < start.size()) {
                packed = start[at] != '\0';
                at += 2;
                for (int field = 0; field < 2 && at > 0; ++field)
                    at = start.indexOf('\0', at) + 1;
            } else if (at > 0) {
                ++at; // the packing method
            }
            if (at <= 0 || at > start.size()) {
                // Fields longer than looked at (an international text's translated keyword has no bound): the
                // decoder keeps the chunk whole.
                extras->keptText += length;
            } else if (packed) {
                if (++extras->packed > kMaxPackedTextChunks)
                    return false;
                if (!device->seek(device->pos() - (start.size() - at)))
                    return false;
                rest += start.size() - at;
                const qint64 before = device->pos();
                const qint64 unpacked = unpackedSize(device, rest);
                rest -= device->pos() - before;
                (type == "iCCP" ? extras->keptData : extras->keptText) += at + unpacked;
            } else {
                extras->keptText += length;
            }
        } else if (type == "sPLT" || type == "eXIf") {
            extras->keptData += length;
        }
        // The data left, and the checksum.
        if (!device->seek(device->pos() + rest + 4))
            return true;
    }
}

// The memory what a decoder keeps beside the picture takes, from the bytes of text and other data it keeps:
// the decoder's copy, and Qt's reader turns every text into two of its own in UTF-16 (the picture's text
// and its description), the other data into one more copy.
qint64 extrasBytes(qint64 text, qint64 data)
{
    return text * 6 + data * 3;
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
    // What the decoder keeps beside the picture is read from the file before the decoder sees any of it: Qt's
    // readers keep every comment and text a picture carries, and the colour profile, already when asked for
    // the picture's size. A few kilobytes of packed text unpack to megabytes, and a file can hold thousands of
    // comments before its picture.
    JpegFrame frame;
    qint64 extras = 0;
    {
        KeepPosition keep(device);
        if (!device->seek(start))
            return p;
        if (p.format == "png") {
            PngExtras png;
            if (!readPngExtras(device, &png))
                return p;
            extras = extrasBytes(png.keptText, png.keptData);
        } else if (p.format == "jpeg") {
            if (!readJpegFrame(device, &frame) || frame.scans > kMaxJpegScans)
                return p;
            extras = extrasBytes(frame.keptText, frame.keptData);
        }
    }
    if (extras > kMaxDecodeBytes)
        return p;
    p.size = reader.size();
    // A BMP stored from its top row down says so by a negative height.
    if (p.format == "bmp" && p.size.height() < 0 && p.size.height() > -kMaxSide - 1)
        p.size.setHeight(-p.size.height());
    if (!p.size.isValid() || p.size.isEmpty() || p.size.width() > kMaxSide || p.size.height() > kMaxSide ||
        qint64(p.size.width()) * p.size.height() > kMaxPixels)
        return p;

    p.decoded = p.size;
    if (p.format == "jpeg") {
        if (QSize(frame.width, frame.height) != p.size)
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
    p.cost += extras;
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
