#pragma once
// Traces and intermediate images of the straightening. The switch is set once, the first time it is
// asked, when the folder "images_RotateImagelib" exists under the debug root and passes the debug-folder
// rule; the before-and-after images of every straightening go to "dvtraceimages" when that one does.
#include <cstdint>

constexpr const char* kRotateDebugFolder = "images_RotateImagelib";
constexpr const char* kAlignTraceFolder = "dvtraceimages";

bool RTDebugEnabled();
// Appends a formatted text to <debug folder>/<file> while the switch is set.
void RTDebugText(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes a bitmap as a BMP file into the folder when the folder passes the rule; true when written.
bool RTDebugBitmap(const char* folder, const char* file, const uint8_t* bitmap);
// The same for a plain 8-bit pixel buffer of the given row length and size.
void RTDebugPixels(const char* file, const uint8_t* pixels, int32_t width, int32_t height);
