#pragma once
// Writes an animation as a GIF file, byte for byte the same for the same frames: Qt reads GIF but
// cannot write it. One palette of at most 256 colours for all frames (the most frequent ones when
// there are more, the others drawn in their nearest); the first frame whole, every later one only the
// rectangle that changed, laid over the frame before; the animation loops for ever.
#include <QByteArray>
#include <QImage>
#include <QList>

struct GifFrame
{
    QImage image;  // opaque; every frame of one animation has the same size
    int delayMs;   // how long it stays, rounded to the format's hundredths of a second
};

QByteArray encodeGif(const QList<GifFrame>& frames);
