#pragma once
// Reads QR codes from a grey image with three decoders in turn (quirc, then zxing, then zbar); the
// first one that finds a code gives the payload bytes, exactly as the code holds them.
#include "ByteImage.h"
#include "ZxingAdapter.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <memory>

class RecognizerImp;

class Recognizer : public QObject
{
public:
    // dataFolder: where the OCR language data lies (empty: next to the program); withOcr: whether the
    // OCR engines are set up. QR reading needs neither.
    Recognizer(QObject* parent, const QByteArray& dataFolder, bool withOcr);
    ~Recognizer() override;

    // The payload of a QR code in the image, or an empty byte string. where, when given, receives the
    // code's bounds as the decoder that found it saw them.
    QByteArray readQrCode(const ByteImage& image, QRect* where);

    // One decoder each, same contract as readQrCode.
    QByteArray readQrCodeQuirc(const ByteImage& image, QRect* where);
    QByteArray readQrCodeZxing(const ByteImage& image, QRect* where);
    QByteArray readQrCodeZbar(const ByteImage& image, QRect* where);

    // The last attempt on a page where the others found nothing, same contract: zxing with its
    // local-average binarizer and its harder search, on the grey page as loaded (no threshold first).
    QByteArray readQrCodeHard(const ByteImage& image, QRect* where);

    // Whether text (up to its first NUL) is well-formed UTF-8 made of printable characters, tab, line
    // feed and carriage return.
    static bool isUtf8(const QByteArray& text);

    // Kept for callers that ask for QR preparation; it changes nothing in the reading.
    void setQrPrep(bool on);

private:
    QByteArray decodeZxing(const ByteImage& image, QRect* where, ZxingAdapter::Effort effort);

    std::unique_ptr<RecognizerImp> d_imp;
};
