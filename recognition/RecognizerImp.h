#pragma once
// The private state of Recognizer. The decoders' headers stay in their own .cpp files (a zxing macro
// breaks zbar.h), so the zbar scanner and the OCR engines are only forward-declared here.
#include <QByteArray>
#include <memory>

class ByteImage;

namespace tesseract {
class TessBaseAPI;
}

namespace zbar {
struct zbar_image_scanner_s;
}

// Ends and deletes an OCR engine (RecognizerOcr.cpp, where the engine's type is complete).
struct OcrEngineDeleter
{
    void operator()(tesseract::TessBaseAPI* engine) const;
};
using OcrEngine = std::unique_ptr<tesseract::TessBaseAPI, OcrEngineDeleter>;

enum class OcrEngineKind
{
    Text,
    Codeline
};

class RecognizerImp
{
public:
    RecognizerImp();
    ~RecognizerImp();
    RecognizerImp(const RecognizerImp&) = delete;
    RecognizerImp& operator=(const RecognizerImp&) = delete;

    // The one zbar scanner of the recogniser: QR only, position data on; its text step (ZbarQrText.c)
    // leaves the payload bytes as the code holds them.
    // Null when zbar could not make one; the zbar decoder then finds nothing.
    zbar::zbar_image_scanner_s* d_zbarScanner = nullptr;
    bool d_qrPrep = false;

    // The OCR engines, null on a recogniser made without OCR. An engine whose initialisation failed
    // stays and reads nothing.
    OcrEngine d_textEngine;
    OcrEngine d_codelineEngine;
    bool d_textReady = false;
    bool d_codelineReady = false;
    // The folder that holds the "tessdata" folder (UTF-8).
    QByteArray d_dataPath;
    bool d_useNumberDawg = true;

    // Sets up both engines from the data folder (empty: the program's folder), whose parent holds
    // "tessdata". Failures are logged; the recogniser works on without the engine that failed.
    void initOcr(const QByteArray& dataFolder);
    // Initialises the text engine for a language, without dictionaries. False (and logged) on failure.
    bool setOcrLang(const QByteArray& language);
    // Hands the image to the engine, with a 3-pixel white frame when border is set.
    static void setImage(const ByteImage& image, tesseract::TessBaseAPI* engine, bool border);

    // The engine of that kind, set to the whitelist (none when null), the page segmentation mode and the
    // image. Null when the engine is not ready or the image is empty: nothing to read.
    tesseract::TessBaseAPI* prepare(OcrEngineKind kind, const char* whitelist, int pageSegMode, const ByteImage& image,
                                    bool border);
    // The engine's text after prepare, empty when there is none.
    QByteArray read(OcrEngineKind kind, const char* whitelist, int pageSegMode, const ByteImage& image, bool border);

    // The first word with text that the text engine recognises, restricted to the whitelist.
    struct FirstWord
    {
        bool recognized = false;
        QByteArray text;
        float confidence = 0;
    };
    FirstWord firstWord(const char* whitelist, const ByteImage& image);

private:
    // The "tessdata" folder under the data path, as the engines take it.
    QByteArray tessdataFolder() const;
    static zbar::zbar_image_scanner_s* createZbarScanner();
    static void destroyZbarScanner(zbar::zbar_image_scanner_s* scanner);
};
