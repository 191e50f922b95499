#include "HostileFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <algorithm>
#include <zlib.h>

namespace hostilefiles {

namespace {

// A zlib stream of `times` copies of unit: the unit is packed once, flushed so that it starts afresh, and
// a unit packed after that flush gives the same bytes every time, so they are repeated.
QByteArray packedRepeats(const QByteArray& unit, qint64 times)
{
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    auto pack = [&](int flush) {
        QByteArray out(int(deflateBound(&z, uLong(unit.size()))), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(unit.constData()));
        z.avail_in = uInt(unit.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.truncate(out.size() - int(z.avail_out));
        return out;
    };
    QByteArray packed = pack(Z_FULL_FLUSH); // with the stream's header
    const QByteArray again = times > 1 ? pack(Z_FULL_FLUSH) : QByteArray();
    deflateEnd(&z);
    packed.reserve(int(packed.size() + again.size() * (times - 1) + 6));
    for (qint64 i = 1; i < times; ++i)
        packed += again;
    // An empty last block, then the checksum of everything unpacked.
    const uLong unitSum =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(unit.constData()), uInt(unit.size()));
    uLong sum = adler32(0, nullptr, 0);
    for (qint64 i = 0; i < times; ++i)
        sum = adler32_combine(sum, unitSum, unit.size());
    packed += QByteArray::fromHex("0300");
    for (int shift = 24; shift >= 0; shift -= 8)
        packed += char((sum >> shift) & 0xff);
    return packed;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray bigEndian(quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray littleEndian(quint32 v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((v >> (8 * i)) & 0xff);
    return out;
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed +
           bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

} // namespace

void writeBlanksPdf(const QString& path, int pages, qint64 blanks)
{
    const int unit = 16 << 20;
    const QByteArray stream = packedRepeats(QByteArray(unit, ' '), qMax<qint64>(1, blanks / unit));
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    const QByteArray content = QByteArray::number(3 + pages);
    for (int i = 0; i < pages; ++i)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + content + " 0 R >>";
    objects << "<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n" + stream +
                   "\nendstream";

    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(table) + "\n%%EOF\n";
    write(path, pdf);
}

namespace {

QByteArray flatPng(int width, int height, int bits)
{
    // Each row: filter 0, then the pixels, a light grey, opaque.
    QByteArray row(1, '\0');
    const QByteArray pixel = QByteArray::fromHex(bits == 16 ? "c000c000c000ffff" : "c0c0c0ff");
    for (int x = 0; x < width; ++x)
        row += pixel;
    // red, green, blue and alpha, no interlace.
    const QByteArray header = bigEndian(quint32(width)) + bigEndian(quint32(height)) + char(bits) +
                              QByteArray::fromHex("06000000");
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) +
           pngChunk("IDAT", packedRepeats(row, height)) + pngChunk("IEND", {});
}

} // namespace

void writePackedTextPng(const QString& path, int width, int height, int chunks, int bytes)
{
    QByteArray png = flatPng(width, height, 8);
    // The keyword, its end, the packing method (0), the packed text.
    const QByteArray text =
        pngChunk("zTXt", QByteArray("Comment") + '\0' + '\0' + packedRepeats(QByteArray(bytes, 'x'), 1));
    // After the header: its 8 bytes of signature, then the header chunk of 13 bytes with its length, type and
    // checksum.
    const int afterHeader = 8 + 12 + 13;
    for (int i = 0; i < chunks; ++i)
        png.insert(afterHeader, text);
    write(path, png);
}

void writeDeepPng(const QString& path, int width, int height)
{
    write(path, flatPng(width, height, 16));
}

void writeFlatPng(const QString& path, int width, int height)
{
    write(path, flatPng(width, height, 8));
}

ByteImage finderPage(int width, int height, int module, int gap, const QList<QRect>& clear)
{
    QByteArray pixels(width * height, char(255));
    auto fill = [&](int x, int y, int side, char value) {
        for (int row = y; row < y + side; ++row)
            std::fill_n(pixels.data() + qint64(row) * width + x, side, value);
    };
    const int side = 7 * module;
    for (int y = gap; y + side <= height; y += side + gap) {
        for (int x = gap; x + side <= width; x += side + gap) {
            const QRect pattern(x, y, side, side);
            if (std::any_of(clear.begin(), clear.end(), [&](const QRect& c) { return c.intersects(pattern); }))
                continue;
            fill(x, y, side, 0);
            fill(x + module, y + module, side - 2 * module, char(255));
            fill(x + 2 * module, y + 2 * module, side - 4 * module, 0);
        }
    }
    return ByteImage(ushort(width), ushort(height), pixels);
}

void writeLyingIcon(const QString& path, int width, int height)
{
    const QByteArray picture = flatPng(width, height, 16);
    // The directory: reserved, type 1 (icon), one entry; the entry: 0 × 0 (that is 256 × 256), no palette,
    // one plane, 32 bits, the picture's size and where it starts.
    const QByteArray directory = littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(1, 2) +
                                 QByteArray(4, '\0') + littleEndian(1, 2) + littleEndian(32, 2) +
                                 littleEndian(quint32(picture.size()), 4) + littleEndian(22, 4);
    write(path, directory + picture);
}

void writeRunLengthBmp(const QString& path, int width, int height)
{
    // Every row only its end mark, then the end of the picture.
    QByteArray pixels;
    for (int y = 0; y < height; ++y)
        pixels += QByteArray::fromHex("0000");
    pixels += QByteArray::fromHex("0001");
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette += QByteArray(3, char(i)) + '\0';
    // The information header: its size, width, height, one plane, 8 bits, run lengths of 8 bits (1), the
    // packed size, 200 dpi, every palette entry used.
    const QByteArray info = littleEndian(40, 4) + littleEndian(quint32(width), 4) + littleEndian(quint32(height), 4) +
                            littleEndian(1, 2) + littleEndian(8, 2) + littleEndian(1, 4) +
                            littleEndian(quint32(pixels.size()), 4) + littleEndian(7874, 4) + littleEndian(7874, 4) +
                            littleEndian(256, 4) + littleEndian(0, 4);
    const quint32 offset = quint32(14 + info.size() + palette.size());
    write(path, "BM" + littleEndian(offset + quint32(pixels.size()), 4) + littleEndian(0, 4) + littleEndian(offset, 4) +
                    info + palette + pixels);
}

void writeProgressiveCmykJpegHeaders(const QString& path, int width, int height)
{
    auto segment = [](int marker, const QByteArray& data) {
        return QByteArray(1, char(0xFF)) + char(marker) + bigEndian(quint32(data.size() + 2)).right(2) + data;
    };
    // Progressive frame: 8 bits, the size, four components each sampled 1 × 1 with quantization table 0.
    QByteArray frame = QByteArray(1, char(8)) + bigEndian(quint32(height)).right(2) +
                       bigEndian(quint32(width)).right(2) + char(4);
    for (int c = 1; c <= 4; ++c)
        frame += QByteArray(1, char(c)) + char(0x11) + char(0);
    // The first scan: the DC coefficients of the first component.
    const QByteArray scan = QByteArray::fromHex("01010000000000");
    write(path, QByteArray::fromHex("ffd8") + segment(0xDB, QByteArray(1, '\0') + QByteArray(64, char(1))) +
                    segment(0xC2, frame) + segment(0xDA, scan) + QByteArray(16, '\0') + QByteArray::fromHex("ffd9"));
}

void writeManyScansJpeg(const QString& path, int width, int height, int scans)
{
    QImage white(width, height, QImage::Format_Grayscale8);
    white.fill(255);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(white);
    QByteArray jpeg = buffer.data();
    const int last = jpeg.lastIndexOf(QByteArray::fromHex("ffda"));
    const int end = jpeg.lastIndexOf(QByteArray::fromHex("ffd9"));
    const QByteArray lastScan = jpeg.mid(last, end - last);
    const int written = jpeg.count(QByteArray::fromHex("ffda"));
    jpeg.truncate(end);
    for (int i = written; i < scans; ++i)
        jpeg += lastScan;
    write(path, jpeg + QByteArray::fromHex("ffd9"));
}

void writeCommentedJpeg(const QString& path, const QImage& picture, int comments, int bytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(picture);
    const QByteArray jpeg = buffer.data();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The start of the picture, the comments, then the rest as written.
    file.write(jpeg.left(2));
    const QByteArray comment =
        QByteArray::fromHex("fffe") + bigEndian(quint32(bytes + 2)).right(2) + QByteArray(bytes, 'x');
    for (int i = 0; i < comments; ++i)
        file.write(comment);
    file.write(jpeg.mid(2));
}

} // namespace hostilefiles
