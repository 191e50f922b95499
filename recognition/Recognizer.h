#pragma once
// Reads QR codes from a grey image with three decoders in turn (quirc, then zxing, then zbar); the
// first one that finds a code gives the payload bytes, exactly as the code holds them; a caller that ranks
// codes (QrPick.h) has each decoder list every code it finds. Reads text with
// two OCR engines: a text engine (language data "eng") and a code-line engine (language data
// "codeline", the OCR-B digits and marks of a slip's code line).
#include "ByteImage.h"
#include "QrPick.h"
#include "ZxingAdapter.h"

#include <QByteArray>
#include <QList>
#include <QMap>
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

    // The decoders, in the order readQrCode tries them.
    enum Decoder
    {
        Quirc = 1,
        Zxing = 2,
        Zbar = 4,
        AllDecoders = Quirc | Zxing | Zbar
    };

    // The payload of a QR code in the image, or an empty byte string. where, when given, receives the
    // code's bounds as the decoder that found it saw them. With a preference, a decoder that finds no code
    // of the best rank hands on to the next one, and the answer is the code of the highest rank any of them
    // found, the first decoder's among equals.
    QByteArray readQrCode(const ByteImage& image, QRect* where, const QrPreference& preference = {});
    // The same with only some of the decoders (Decoder values or'ed together), in the same order.
    QByteArray readQrCodeWith(int decoders, const ByteImage& image, QRect* where, const QrPreference& preference);

    // One decoder each, same contract as readQrCode: of all the codes the decoder finds, the one of the
    // highest rank, the first found among equals.
    QByteArray readQrCodeQuirc(const ByteImage& image, QRect* where, const QrPreference& preference = {});
    QByteArray readQrCodeZxing(const ByteImage& image, QRect* where, const QrPreference& preference = {});
    QByteArray readQrCodeZbar(const ByteImage& image, QRect* where, const QrPreference& preference = {});

    // The last attempt on a page where the others found nothing, same contract: zxing with its
    // local-average binarizer and its harder search, on the grey page as loaded (no threshold first).
    QByteArray readQrCodeHard(const ByteImage& image, QRect* where, const QrPreference& preference = {});

    // Whether text (up to its first NUL) is well-formed UTF-8 made of printable characters, tab, line
    // feed and carriage return.
    static bool isUtf8(const QByteArray& text);

    // Kept for callers that ask for QR preparation; it changes nothing in the reading.
    void setQrPrep(bool on);

    // One recognised text line.
    struct Line
    {
        // The line's words in order, each followed by one blank.
        QByteArray d_text;
        // For each word: its offset in d_text, mapped to its bounds in image pixels.
        QMap<int, QRect> d_wordRects;

        // The bounds of the words from the first one starting at or after offset from through the last
        // one starting at or before offset to (the start word alone when to < from). Null when from < 0
        // or no word starts at or after from.
        QRect getRect(int from, int to) const;
    };

    // The OCR reads. Each needs a recogniser made with OCR; an engine that could not be set up, and an
    // empty image, give empty text ('?' for the glyph reads, false for the tests).
    // simplify: white space trimmed at both ends and inner runs made one blank.

    // The code line as the code-line engine reads it, or the text engine restricted to digits, '+' and
    // '>' when withTextEngine is set.
    QByteArray readCodeLine(const ByteImage& image, bool simplify, bool withTextEngine);
    // The code-line engine with automatic page segmentation.
    QByteArray readCodeLineSegmented(const ByteImage& image);
    // One OCR-B glyph, or '?' when there is none or the engine is less confident than minConfidence.
    char readOcrGlyph(const ByteImage& image, int minConfidence);
    // The OCR-B glyphs of a small image, "?" when there are none.
    QByteArray readOneOrMoreOcrBGlyphs(const ByteImage& image);
    // Text-engine reads restricted to capitals, digits and blank; to digits; to capitals; unrestricted.
    QByteArray readAlNum(const ByteImage& image, bool simplify);
    QByteArray readDigits(const ByteImage& image);
    QByteArray readAlpha(const ByteImage& image);
    QByteArray readText(const ByteImage& image);
    // The text lines of the image (capitals, digits, ':' and blank), with each word's bounds.
    QList<Line> readAlNumLines(const ByteImage& image);
    // Whether the first word read is exactly expected, with at least minConfidence.
    bool checkString(const QByteArray& expected, const ByteImage& image, float minConfidence);
    // Whether the first word read is one of the characters, with a confidence above 50.
    bool oneOf(const QByteArray& characters, const ByteImage& image);
    // Sets the text engine up again for another language, keeping its number dictionary or not.
    void setOcrLang(const QByteArray& language, bool useNumberDawg);

private:
    QByteArray decodeZxing(const ByteImage& image, QRect* where, ZxingAdapter::Effort effort,
                           const QrPreference& preference);

    std::unique_ptr<RecognizerImp> d_imp;
};
