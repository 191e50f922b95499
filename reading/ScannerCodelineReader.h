#pragma once
// The call form of the scanner library's code-line reader, DVCodelineReadFromBitmap. Our build of the
// library does not contain it; the reader looks it up in the loaded library at run time
// (DeviceManager::readOcrB), so nothing here is ever linked against by name.
#include "scanner/include/ravavive.h"

#include <stdint.h>

extern "C" {

// The reading options the caller hands over, two fields.
struct DV_CODELINE_OPTIONS
{
    int16_t flags;
    char mode;
};

// Reads the code line of the given type in the area (x, y, width, height, in the given unit) of the image
// behind hImage. On reply 0 the answer's bytes stand in answer and *answerLength holds their number; on entry
// *answerLength is the room in answer.
typedef int DVCodelineReadFromBitmapFn(DV_HWND hWnd, DV_HIMAGE hImage, const char* codelineType, int16_t unit,
                                       DV_CODELINE_OPTIONS* options, char* answer, int16_t* answerLength,
                                       float x, float y, float width, float height);
}

// The name the library exports it under.
constexpr const char kCodelineReaderSymbol[] = "DVCodelineReadFromBitmap";
