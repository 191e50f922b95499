#pragma once
// The private state of Recognizer. The decoders' headers stay in their own .cpp files (a zxing macro
// breaks zbar.h), so the zbar scanner is only forward-declared here.
#include <QByteArray>

namespace zbar {
struct zbar_image_scanner_s;
}

class RecognizerImp
{
public:
    RecognizerImp();
    ~RecognizerImp();
    RecognizerImp(const RecognizerImp&) = delete;
    RecognizerImp& operator=(const RecognizerImp&) = delete;

    // The one zbar scanner of the recogniser: QR only, position data on, payload bytes left raw.
    // Null when zbar could not make one; the zbar decoder then finds nothing.
    zbar::zbar_image_scanner_s* d_zbarScanner = nullptr;
    bool d_qrPrep = false;
    bool d_useNumberDawg = true;

private:
    static zbar::zbar_image_scanner_s* createZbarScanner();
    static void destroyZbarScanner(zbar::zbar_image_scanner_s* scanner);
};
