#pragma once
// A stand-in for a scanner library that has the code-line reader ours lacks. A test program linked with it
// has the function in its global scope, where the reader looks it up; the test tells it what to answer and
// reads back what it was asked. Test code only: never staged, never installed.
#include "reading/ScannerCodelineReader.h"

#include <stdint.h>

extern "C" {

// What the last call of DVCodelineReadFromBitmap received.
struct FakeCodelineCall
{
    int calls;
    DV_HWND hWnd;
    DV_HIMAGE hImage;
    char codelineType[8];
    int16_t unit;
    DV_CODELINE_OPTIONS options;
    int16_t room; // *answerLength on entry
    float x;
    float y;
    float width;
    float height;
    int32_t bitmapWidth; // the width in the info header of the block behind hImage
};

// The reply of the next calls, the bytes they write into the answer (at most the room they are given)
// and the length they report.
void fakeCodelineAnswer(int reply, const char* bytes, int count, int16_t length);
const FakeCodelineCall* fakeCodelineLastCall();
}
