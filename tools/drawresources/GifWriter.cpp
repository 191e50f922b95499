#include "GifWriter.h"

#include <QHash>
#include <QRect>
#include <QVector>
#include <algorithm>
#include <map>

namespace {

void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

int distance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// The palette: every colour of the frames when they are few enough, else the most frequent ones. Ties
// go by the colour's value, so the same frames always give the same palette.
QVector<QRgb> paletteOf(const QList<GifFrame>& frames)
{
    QHash<QRgb, int> count;
    for (const GifFrame& f : frames)
        for (int y = 0; y < f.image.height(); ++y)
            for (int x = 0; x < f.image.width(); ++x)
                ++count[f.image.pixel(x, y) | 0xff000000u];
    QVector<QPair<int, QRgb>> byCount;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        byCount.append({it.value(), it.key()});
    std::sort(byCount.begin(), byCount.end(), [](const QPair<int, QRgb>& a, const QPair<int, QRgb>& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QVector<QRgb> palette;
    for (int i = 0; i < byCount.size() && i < 256; ++i)
        palette.append(byCount[i].second);
    return palette;
}

class Indexer
{
public:
    explicit Indexer(const QVector<QRgb>& palette) : d_palette(palette)
    {
        for (int i = 0; i < palette.size(); ++i)
            d_index.insert(palette[i], i);
    }

    int operator()(QRgb c)
    {
        c |= 0xff000000u;
        auto it = d_index.constFind(c);
        if (it != d_index.cend())
            return it.value();
        int best = 0;
        for (int i = 1; i < d_palette.size(); ++i)
            if (distance(c, d_palette[i]) < distance(c, d_palette[best]))
                best = i;
        d_index.insert(c, best);
        return best;
    }

private:
    QVector<QRgb> d_palette;
    QHash<QRgb, int> d_index;
};

// Variable-length LZW codes, packed from the lowest bit up, as GIF wants them.
class CodeWriter
{
public:
    void put(int code, int bits)
    {
        d_acc |= quint32(code) << d_bits;
        d_bits += bits;
        while (d_bits >= 8) {
            d_bytes.append(char(d_acc & 0xff));
            d_acc >>= 8;
            d_bits -= 8;
        }
    }

    QByteArray finish()
    {
        if (d_bits > 0)
            d_bytes.append(char(d_acc & 0xff));
        return d_bytes;
    }

private:
    quint32 d_acc = 0;
    int d_bits = 0;
    QByteArray d_bytes;
};

// The reader builds its table one code behind the writer and widens its codes when its next free code
// reaches the next power of two; the writer widens its own to match.
QByteArray lzw(const QVector<int>& indices, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    CodeWriter out;
    std::map<std::pair<int, int>, int> table;
    int next = end + 1;
    int bits = minCodeSize + 1;
    out.put(clear, bits);
    int prefix = indices.first();
    for (int i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        const auto it = table.find({prefix, k});
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        out.put(prefix, bits);
        const int code = next++;
        table[{prefix, k}] = code;
        if (code >= (1 << bits))
            ++bits;
        if (code == 4095) {
            // The table is full: start it again.
            out.put(clear, bits);
            table.clear();
            next = end + 1;
            bits = minCodeSize + 1;
        }
        prefix = k;
    }
    out.put(prefix, bits);
    if (next == (1 << bits) && bits < 12)
        ++bits;
    out.put(end, bits);
    return out.finish();
}

QRect changedRect(const QImage& before, const QImage& now)
{
    QRect r;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (before.pixel(x, y) != now.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    // A frame that changes nothing still holds its time: one pixel, drawn as it was.
    return r.isEmpty() ? QRect(0, 0, 1, 1) : r;
}

} // namespace

QByteArray encodeGif(const QList<GifFrame>& frames)
{
    if (frames.isEmpty())
        return QByteArray();
    const QSize size = frames.first().image.size();
    const QVector<QRgb> palette = paletteOf(frames);
    int tableBits = 1; // the colour table holds 2^tableBits entries
    while ((1 << tableBits) < palette.size())
        ++tableBits;
    Indexer indexOf(palette);

    QByteArray out("GIF89a");
    put16(out, size.width());
    put16(out, size.height());
    out.append(char(0x80 | 0x70 | (tableBits - 1))); // global table, 8 bits a channel
    out.append(char(0));                              // background colour
    out.append(char(0));                              // square pixels
    for (int i = 0; i < (1 << tableBits); ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Loop for ever.
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

    const int minCodeSize = std::max(2, tableBits);
    for (int f = 0; f < frames.size(); ++f) {
        const QImage& image = frames[f].image;
        const QRect r = f == 0 ? QRect(QPoint(0, 0), size) : changedRect(frames[f - 1].image, image);
        // Graphic control: leave the frame in place under the next one; its delay.
        out.append("\x21\xf9\x04\x04", 4);
        put16(out, (frames[f].delayMs + 5) / 10);
        out.append(char(0));
        out.append(char(0));
        // Image descriptor, no local table, not interlaced.
        out.append(char(0x2c));
        put16(out, r.x());
        put16(out, r.y());
        put16(out, r.width());
        put16(out, r.height());
        out.append(char(0));

        QVector<int> indices;
        indices.reserve(r.width() * r.height());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                indices.append(indexOf(image.pixel(x, y)));
        out.append(char(minCodeSize));
        const QByteArray data = lzw(indices, minCodeSize);
        for (int at = 0; at < data.size(); at += 255) {
            const int n = std::min(255, int(data.size()) - at);
            out.append(char(n));
            out.append(data.mid(at, n));
        }
        out.append(char(0));
    }
    out.append(char(0x3b));
    return out;
}
