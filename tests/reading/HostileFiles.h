#pragma once
// Small files that unpack into, or announce, work of gigabytes, as an attacker or a careless exporter makes
// them. Written straight from repeated packed data: making them costs milliseconds and no memory to speak of.
#include "recognition/ByteImage.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

namespace hostilefiles {

// A PDF of A4 pages that share one content stream of that many blanks. Packed, a gibibyte of blanks takes
// about a megabyte of the file; a renderer reads through all of it for every page.
void writeBlanksPdf(const QString& path, int pages, qint64 blanks);

// A PNG of width × height pixels of one colour, 16 bits per channel, red, green, blue and alpha: eight bytes
// a pixel once decoded, a megabyte or two as a file.
void writeDeepPng(const QString& path, int width, int height);

// The same with 8 bits per channel: four bytes a pixel once decoded, a fraction of a megabyte as a file.
void writeFlatPng(const QString& path, int width, int height);

// A white page width × height pixels tiled with the finder patterns of QR codes (7 × 7 modules of `module`
// pixels each, `gap` pixels apart), but where they would touch one of the clear rectangles: a decoder that
// pairs the patterns it sees into threes has thousands to pair. As a PNG file a few kilobytes.
ByteImage finderPage(int width, int height, int module, int gap, const QList<QRect>& clear = {});

// An icon file (ICO) whose directory announces one picture of 256 × 256 pixels, and whose picture is the
// PNG that writeDeepPng writes, width × height pixels.
void writeLyingIcon(const QString& path, int width, int height);

// A BMP of width × height pixels, 8 bits of a grey palette each, packed with run lengths: every row ends at
// once, so the file holds a few bytes a row whatever the width, and decodes to width × height bytes.
void writeRunLengthBmp(const QString& path, int width, int height);

// The headers of a progressive JPEG of width × height pixels in CMYK (four components, none subsampled), up
// to its first scan, with no picture data: its decoder would keep 8 bytes of coefficients a pixel.
void writeProgressiveCmykJpegHeaders(const QString& path, int width, int height);

// A progressive JPEG of width × height grey pixels whose last scan is repeated until it has `scans` scans:
// its decoder goes through the whole picture for every one.
void writeManyScansJpeg(const QString& path, int width, int height, int scans);

// A JPEG of picture whose frame comes after `comments` comment segments of `bytes` bytes each (at most 65533):
// its decoder keeps every one of them, and Qt turns each into text twice over. Written a segment at a time.
void writeCommentedJpeg(const QString& path, const QImage& picture, int comments, int bytes);

// The PNG that writeFlatPng writes, with `chunks` chunks of packed text before its picture, each unpacking to
// `bytes` bytes of one letter: a few kilobytes of the file that the decoder unpacks into megabytes of text.
void writePackedTextPng(const QString& path, int width, int height, int chunks, int bytes);

} // namespace hostilefiles
