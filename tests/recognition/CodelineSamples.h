#pragma once
// Code lines drawn in the OCR-B font, as a scanner sees them on a slip: black on white, with a little
// noise.
#include "recognition/ByteImage.h"

#include <QByteArray>

namespace codelinesamples {

// The line drawn with characters pixelSize pixels high on a white strip with margins around it; every
// pixel moved by up to ±noise grey levels (fixed seed: the same call draws the same picture).
ByteImage drawCodeline(const QByteArray& line, int pixelSize, int noise);

// The same line at the bottom right of a white page, where a slip carries it.
ByteImage drawSlipPage(const QByteArray& line, int width, int height, int pixelSize, int noise);

} // namespace codelinesamples
