#include "HostileFiles.h"

#include <QByteArray>
#include <QFile>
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

QByteArray deepPng(int width, int height)
{
    // Each row: filter 0, then the pixels, a light grey, opaque.
    QByteArray row(1, '\0');
    for (int x = 0; x < width; ++x)
        row += QByteArray::fromHex("c000c000c000ffff");
    // 16 bits a channel, red, green, blue and alpha, no interlace.
    const QByteArray header =
        bigEndian(quint32(width)) + bigEndian(quint32(height)) + QByteArray::fromHex("1006000000");
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) +
           pngChunk("IDAT", packedRepeats(row, height)) + pngChunk("IEND", {});
}

} // namespace

void writeDeepPng(const QString& path, int width, int height)
{
    write(path, deepPng(width, height));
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

} // namespace hostilefiles
