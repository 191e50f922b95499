#pragma once
// Which picture files the reader reads, and what reading one costs, decided from its headers before anything
// is decoded. A bill comes as a PNG, a JPEG or a BMP (what scanners and their software write); every other
// format Qt could read (an icon, a cursor, a GIF...) is refused, whatever the file is called. The cost is
// reckoned from what the decoder really delivers and keeps: the picture at the size its own header gives
// (not a directory entry around it), a progressive JPEG's coefficients of the whole picture beside it, and
// every comment, text and colour profile the file carries, which the decoder keeps whole wherever they stand.
// A picture larger than any bill needs is read at the resolution the search uses: a JPEG scaled down while
// it is decoded, the others reduced as they are turned grey.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QImageReader;

namespace picturefile {

// The largest side, and the most pixels, of a picture read: well above an A4 page at 600 dpi.
constexpr int kMaxSide = 12000;
constexpr qint64 kMaxPixels = 48000000;
// The most memory decoding a picture may take: the picture as the decoder delivers it (16-bit colour takes
// eight bytes a pixel), the decoder's own buffers, and what it keeps beside the picture.
constexpr qint64 kMaxDecodeBytes = qint64(192) << 20;
// The most pixels a page is read at: an A4 page at 300 dpi and some room. A larger picture is read at a
// lower resolution: a QR-bill's code is 46 mm wide, and its modules keep several pixels each at 200 dpi.
constexpr qint64 kMaxReadPixels = 12000000;
// A PNG's packed text: each chunk of it unpacks to megabytes, which the decoder unpacks whatever the
// reader needs (and the reckoning once more, to count them); a picture never carries more than a few.
constexpr int kMaxPackedTextChunks = 8;
// A JPEG's scans: the decoder goes through the whole picture for each, and a scan can take a dozen bytes of
// the file; a progressive picture has about ten.
constexpr int kMaxJpegScans = 64;

enum class Verdict
{
    Read,        // read it as the plan says
    NotAPicture, // no picture Qt reads
    OtherFormat, // a picture, but of no format a bill comes in
    TooLarge     // decoding it would cost more than the bounds allow
};

struct Plan
{
    Verdict verdict = Verdict::NotAPicture;
    QByteArray format; // "png", "jpeg" or "bmp"
    QSize size;        // the picture's size in its own header
    QSize decoded;     // what the decoder is asked for: size, or a JPEG's size scaled down
    int reduce = 1;    // then each block of reduce × reduce pixels of it becomes one
    qint64 cost = 0;   // the bytes decoding it takes at most
};

// The plan for the picture reader reads (its format decided from the content). Reads only headers and
// leaves the reader's device where it found it.
Plan plan(QImageReader& reader);

// The verdict on the file at path.
Verdict verdictOf(const QString& path);

} // namespace picturefile
