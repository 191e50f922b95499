/*
 * Answers every call of the code-line reader function with the reply and bytes a test set through
 * fakeCodelineAnswer, and keeps a copy of each call's arguments for fakeCodelineLastCall to hand
 * back. Both live in file-scope statics, so each call replaces the record of the one before, while
 * the answer stays until it is set again.
 */
#include "FakeCodelineReader.h"

#include <string.h>

extern "C" {
// Declared through the reader's call form, so a definition that strays from it does not compile.
DVCodelineReadFromBitmapFn DVCodelineReadFromBitmap;
}

namespace {

constexpr int kMostAnswerBytes = 512;

struct Answer
{
    int reply = DV_OK;
    char bytes[kMostAnswerBytes] = {};
    int count = 0;
    int16_t length = 0;
} s_answer;

FakeCodelineCall s_lastCall;

} // namespace

void fakeCodelineAnswer(int reply, const char* bytes, int count, int16_t length)
{
    s_answer.reply = reply;
    // Clamped to 0..512: a count of 600 stores 512 bytes, and -3 stores none.
    s_answer.count = count < 0 ? 0 : count > kMostAnswerBytes ? kMostAnswerBytes : count;
    memcpy(s_answer.bytes, bytes, size_t(s_answer.count));
    s_answer.length = length;
}

const FakeCodelineCall* fakeCodelineLastCall()
{
    return &s_lastCall;
}

int DVCodelineReadFromBitmap(DV_HWND hWnd, DV_HIMAGE hImage, const char* codelineType, int16_t unit,
                             DV_CODELINE_OPTIONS* options, char* answer, int16_t* answerLength, float x, float y,
                             float width, float height)
{
    FakeCodelineCall call{};
    // Counts calls over the whole run, as each record carries on from the previous count.
    call.calls = s_lastCall.calls + 1;
    call.hWnd = hWnd;
    call.hImage = hImage;
    // The record starts zeroed, so copying at most seven characters leaves its last byte a
    // terminator.
    strncpy(call.codelineType, codelineType, sizeof call.codelineType - 1);
    call.unit = unit;
    call.options = *options;
    call.room = *answerLength;
    call.x = x;
    call.y = y;
    call.width = width;
    call.height = height;
    // The block starts with the bitmap's info header; its width stands at offset 4.
    memcpy(&call.bitmapWidth, reinterpret_cast<const char*>(static_cast<uintptr_t>(hImage)) + 4,
           sizeof call.bitmapWidth);
    s_lastCall = call;

    // Writes no more than the caller's room: 20 stored bytes and a room of 8 copy 8, yet the
    // stated length is reported unchanged.
    const int room = call.room < 0 ? 0 : call.room;
    const int count = s_answer.count < room ? s_answer.count : room;
    memcpy(answer, s_answer.bytes, size_t(count));
    *answerLength = s_answer.length;
    return s_answer.reply;
}
