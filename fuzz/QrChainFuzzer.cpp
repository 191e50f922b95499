// The QR chain on small grey images: each decoder alone and the whole chain, on the image as it is and
// after the thresholds the reader uses.
// Input: width and height (one byte each, from 21 pixels up), a byte choosing the preparation, pixels.
#include "recognition/ByteImage.h"
#include "FuzzSupport.h"
#include "recognition/Recognizer.h"

namespace {
Recognizer* s_recognizer = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    s_recognizer = new Recognizer(nullptr, QByteArray(), false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int width = 21 + in.byte();
    const int height = 21 + in.byte();
    const uint8_t preparation = in.byte();
    ByteImage image(width, height, in.rest());
    if (image.isEmpty())
        return 0;

    switch (preparation % 4) {
    case 1:
        image.autoThreshold(0.3, false);
        break;
    case 2:
        image.binarize(false);
        break;
    case 3:
        image.binarizeAdaptive(false);
        break;
    default:
        break;
    }
    QRect where;
    s_recognizer->readQrCodeQuirc(image, &where);
    s_recognizer->readQrCodeZxing(image, &where);
    s_recognizer->readQrCodeZbar(image, &where);
    const QByteArray payload = s_recognizer->readQrCode(image, nullptr);
    Recognizer::isUtf8(payload);
    return 0;
}
