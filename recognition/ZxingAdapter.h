#pragma once
// The recogniser's view of an image for zxing: the grey bytes as zxing's luminance image, read with the
// settings this program relies on (QR only, global-histogram binarizer, no extra effort), and the
// payload handed back as the raw bytes the code holds, without any character-set conversion.
#include "ByteImage.h"
#include "QrPick.h"

#include <QByteArray>
#include <QRect>

class ZxingAdapter
{
public:
    enum class Effort
    {
        Plain, // the global-histogram binarizer, no extra effort
        Hard   // the local-average binarizer with the harder search, then smaller copies of a page it found
               // nothing in: reads noisy and blurred scans
    };

    explicit ZxingAdapter(const ByteImage& image, Effort effort = Effort::Plain) : d_image(image), d_effort(effort)
    {
    }

    // The payload bytes up to the first NUL, or empty when zxing finds no code. where, when given and
    // a code is found, receives the bounds of the code's corner points. With a preference every code of
    // the picture is read, and the one of the highest rank given back, the first found among equals.
    QByteArray decode(QRect* where, const QrPreference& preference = {}) const;

private:
    ByteImage d_image; // shares the caller's buffer for as long as zxing reads it
    Effort d_effort;
};
