// The scanner library's own code-line reader, run on a scanner image.
#include "DeviceManager.h"

#include "recognition/ByteImage.h"
#include "ScannerCodelineReader.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <dlfcn.h>

namespace {

// How the reader asks for the code line of an inpayment slip: an OCR-B line ("B"), in unit 0, in the strip
// at x 3, y 14, 145 wide and 10.5 high, where the code line of a slip stands.
constexpr char kCodelineType[] = "B";
constexpr int16_t kUnit = 0;
constexpr DV_CODELINE_OPTIONS kOptions = {0, 'N'};
constexpr float kAreaX = 3.0f;
constexpr float kAreaY = 14.0f;
constexpr float kAreaWidth = 145.0f;
constexpr float kAreaHeight = 10.5f;
constexpr int16_t kAnswerRoom = 128;

// A library without the code-line reader is answered as the library answers what it does not support.
constexpr int kCodelineReaderMissing = DV_ERR_UNSUPPORTED;

// The code-line reader of the scanner library the program has loaded, or null when that library has
// none. The library is linked by the program, so its exports are in the program's global scope.
DVCodelineReadFromBitmapFn* loadedCodelineReader()
{
    return reinterpret_cast<DVCodelineReadFromBitmapFn*>(dlsym(RTLD_DEFAULT, kCodelineReaderSymbol));
}

// The answer's text: its bytes after the first one, as Latin-1, up to the first zero byte. Only the bytes
// the library says it wrote are read, and never more than the buffer holds.
QString answerText(const char* answer, int16_t length)
{
    const int written = std::clamp<int>(length, 0, kAnswerRoom);
    const QByteArray bytes(answer, int(qstrnlen(answer, uint(written))));
    return QString::fromLatin1(bytes.mid(1));
}

} // namespace

bool DeviceManager::readOcrB(const Image& handle, const ByteImage& image)
{
    DVCodelineReadFromBitmapFn* const readCodeline = loadedCodelineReader();
    if (!readCodeline) {
        reportError(kCodelineReaderMissing, kCodelineReaderSymbol);
        return false;
    }

    DV_CODELINE_OPTIONS options = kOptions;
    char answer[kAnswerRoom] = {};
    int16_t length = kAnswerRoom;
    const int reply = readCodeline(nullptr, handle.handle(), kCodelineType, kUnit, &options, answer,
                                   &length, kAreaX, kAreaY, kAreaWidth, kAreaHeight);
    if (reply != DV_OK) {
        reportError(reply, kCodelineReaderSymbol);
        return false;
    }
    emit sigRecognized(answerText(answer, length), image.toImage(false, false), Codeline);
    return true;
}
