// The library's exported functions: the connection table that turns a connection handle into a scanner
// model, the dispatch to the model's driver, and the conversion of the drivers' replies.
#include "scanner/include/ravavive.h"

#include "Bitmap.h"
#include "ConnectionTable.h"
#include "Trace.h"
#include "Va100Driver.h"
#include "Zo40Driver.h"

#include <cstdlib>
#include <cstring>

// Indexed by connection handle. Connects only ever open entries 0 and 1; a connect of model 101 or
// 500 marks entry 4 or 8 closed without opening it.
uint16_t phInfo[kTableEntries][18];
// Starts at zero as a static, so DVSaveDIB refuses every image until a connect has replied DV_OK.
int16_t nr_open;

namespace {

// Each model has one fixed handle, so a second connect of the same model reuses and overwrites the
// same entry.
constexpr int16_t kZo40Handle = 0;
constexpr int16_t kVa100Handle = 1;
// Written to *hConnect when a connect fails, and returned by every call whose handle names no open
// entry.
constexpr int16_t kNoHandle = DV_ERR_BAD_HANDLE;

// Models the library knows but does not drive, and the table entries that a connect of two of them marks.
// 150 and 502 belong to drivers of other scanners that this library does not carry.
constexpr int kModel101 = 101;
constexpr int kModel500 = 500;
constexpr int kModel801 = 801;
constexpr int kModel150 = 150;
constexpr int kModel502 = 502;
constexpr int kEntryOf101 = 4;
constexpr int kEntryOf500 = 8;

// The values kept in word 0 of each entry.
enum EntryState : uint16_t
{
    NotUsed = 0,
    Open = 1,
    Closed = 2
};

// The 50-byte array includes its terminating zero; DVGetVersion copies the array whole when the
// buffer holds at least 51 bytes.
const char VersioneDLL[50] = "DOZI ravAvIve.so -- Ver. 2.0.0.0, date 04/03/2019";

// Passes every reply through unchanged, so ZO40 codes reach the caller as the driver gave them.
int New_e_Common_Reply(int reply)
{
    return reply;
}

int ConvertZo40Reply(int reply)
{
    return New_e_Common_Reply(reply);
}

// Only the VA100's illegal-command code is renamed to illegal-request; every other code passes
// through.
int ConvertVa100Reply(int reply)
{
    return reply == DV_ILLEGAL_COMMAND ? DV_ERR_ILLEGAL_REQUEST : reply;
}

// The model behind an open connection handle, or 0 when the handle names no open entry. Handles outside
// the table, negative ones included, are refused before they index it.
int openModel(int16_t hConnect)
{
    // Bounds are checked before indexing, so any int16 value is accepted here.
    if (hConnect < 0 || hConnect >= kTableEntries)
        return 0;
    if (phInfo[hConnect][0] != Open)
        return 0;
    return phInfo[hConnect][2];
}

// DV_OK passes untouched for either model; any model other than the ZO40 goes through the VA100
// conversion.
int converted(int model, int reply)
{
    if (reply == DV_OK)
        return DV_OK;
    return model == DV_MODEL_ZO40 ? ConvertZo40Reply(reply) : ConvertVa100Reply(reply);
}

// Writes only words 0 and 2; the index must lie inside the table, which callers guarantee by using
// fixed entries or a handle openModel has accepted.
void setEntry(int index, uint16_t state, uint16_t model)
{
    phInfo[index][0] = state;
    phInfo[index][2] = model;
}

// Keeps the low 32 bits of the pointer so it matches the %#x conversions in the traces.
unsigned low32(const void* p)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

} // namespace

extern "C" {

RAVAVIVE_API int DVGetVersion(char* buffer, int16_t length)
{
    TraceFunction("DVGetVersion", 0, 1);
    // Read as unsigned, a negative length such as -1 becomes 65535 and takes the full-copy branch.
    const auto size = static_cast<uint16_t>(length);
    int reply = DV_OK;
    if (!buffer || size == 0) {
        // Nothing fits: writing the terminating zero would land before the buffer.
        reply = DV_VERSION_TRUNCATED;
    } else if (size < sizeof VersioneDLL + 1) {
        // For a size of 20, 20 bytes are copied and byte 19 becomes the terminator, leaving 19
        // characters. A size of exactly 50 copies the whole array but is still reported as
        // truncated.
        memcpy(buffer, VersioneDLL, size <= sizeof VersioneDLL ? size : sizeof VersioneDLL);
        buffer[size - 1] = '\0';
        reply = DV_VERSION_TRUNCATED;
    } else {
        // Copies the terminator with the text; the buffer's bytes past 50 are left as they were.
        memcpy(buffer, VersioneDLL, sizeof VersioneDLL);
    }
    TraceFunction("DVGetVersion", reply, 2);
    return reply;
}

RAVAVIVE_API int DVConnect(DV_HWND hWnd, DV_HINSTANCE instance, int Peripheral, int16_t* hConnect)
{
    TraceFunction(VersioneDLL, 0, 1);
    TraceFunction("DVConnect", 0, 1);
    TraceText("DVConnect( Peripheral = %d, hConnect = %#lx )", Peripheral,
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hConnect)));
    // A null out pointer is refused before any driver is opened or any entry is touched.
    if (!hConnect)
        return DV_ERR_ILLEGAL_REQUEST;

    int reply = DV_OK;
    // Stays -1 for models without a driver, which keeps them out of the table update and the open
    // count below.
    int handle = -1;
    switch (Peripheral) {
    case DV_MODEL_ZO40:
        handle = kZo40Handle;
        reply = ZO40usbOpen(hWnd, instance);
        break;
    case DV_MODEL_VA100:
        handle = kVa100Handle;
        // 'S' is passed to every VA100 driver call in this file.
        reply = VA100usbOpen(hWnd, instance, 'S');
        break;
    case kModel101:
    case kModel500:
        *hConnect = kNoHandle;
        // Marks entry 4 or 8 closed even though no driver was opened for these models.
        setEntry(Peripheral == kModel101 ? kEntryOf101 : kEntryOf500, Closed, 0);
        reply = DV_ERR_UNSUPPORTED;
        break;
    case kModel801:
    // These models return unsupported and leave *hConnect unwritten.
    case kModel150:
    case kModel502:
        reply = DV_ERR_UNSUPPORTED;
        break;
    default:
        // An unknown model also leaves *hConnect unwritten.
        reply = DV_ERR_BAD_HANDLE;
        break;
    }

    if (handle >= 0) {
        // An already-open unit or a failed reset still opens the entry. Their replies are not
        // DV_OK after conversion, so only a plain DV_OK raises nr_open.
        if (reply == DV_OK || reply == DV_ALREADY_OPEN || reply == DV_RESET_FAILED) {
            *hConnect = static_cast<int16_t>(handle);
            setEntry(handle, Open, static_cast<uint16_t>(Peripheral));
        } else {
            *hConnect = kNoHandle;
            // Any other failure closes the entry and clears its model, so openModel refuses the
            // handle afterwards.
            setEntry(handle, Closed, 0);
        }
        reply = converted(Peripheral, reply);
        if (reply == DV_OK)
            ++nr_open;
    }
    TraceFunction("DVConnect", reply, 2);
    return reply;
}

RAVAVIVE_API int DVDisconnect(int16_t hConnect, DV_HWND hWnd)
{
    TraceFunction("DVDisconnect", 0, 1);
    // Returns 0 for a closed, unused or out-of-range handle, so the reply stays kNoHandle and the
    // table is not touched.
    int model = openModel(hConnect);
    int reply = kNoHandle;
    if (model == DV_MODEL_ZO40)
        reply = ZO40usbClose(hWnd);
    else if (model == DV_MODEL_VA100)
        reply = VA100usbClose(hWnd, 'S');
    // When the close fails, the entry stays open, so the disconnect can be tried again with the
    // same handle.
    if (model != 0) {
        if (reply == DV_OK) {
            setEntry(hConnect, Closed, 0);
            // A unit whose connect counted nothing (its reset failed) closes without touching the count: a
            // count below 0 would make the next good connect bring it to 0 and refuse every image.
            if (nr_open > 0)
                --nr_open;
        }
        reply = converted(model, reply);
    }
    TraceFunction("DVDisconnect", reply, 2);
    return reply;
}

RAVAVIVE_API int DVUnitIdentify(int16_t hConnect, DV_HWND hWnd, unsigned char* a3, char* a4, char* a5, char* a6,
                                char* a7, unsigned char* a8, char* a9, char* a10, char* a11, char* /*a12*/,
                                char* /*a13*/, char* /*a14*/, char* /*a15*/)
{
    TraceFunction("DVUnitIdentify", 0, 1);
    int model = openModel(hConnect);
    int reply = kNoHandle;
    if (model == DV_MODEL_ZO40)
        reply = converted(model, ZO40usbIdentify(hWnd, a3, a4, a5, a6, a7, a8, a10, a11));
    else if (model == DV_MODEL_VA100)
        reply = converted(model, VA100usbIdentifyEx(hWnd, 'S', a3, a4, a6, a9, a10, a7, a8));
    TraceFunction("DVUnitIdentify - end", reply, 2);
    return reply;
}

RAVAVIVE_API int DVPeripheralStatus(int16_t hConnect, DV_HWND hWnd, unsigned char* SenseKey, unsigned char* StatusByte)
{
    TraceFunction("DVPeripheralStatus", 0, 1);
    int model = openModel(hConnect);
    int reply = kNoHandle;
    if (model == DV_MODEL_ZO40)
        reply = converted(model, ZO40usbPeripheralStatus(hWnd, SenseKey, StatusByte));
    else if (model == DV_MODEL_VA100)
        reply = converted(model, VA100usbPeripheralStatus(hWnd, SenseKey, StatusByte));
    TraceFunction("DVPeripheralStatus", reply, 2);
    return reply;
}

RAVAVIVE_API int DVDocHandle(int16_t hConnect, DV_HWND hWnd, int16_t Stamp, int16_t Validate, int16_t CodeLine,
                             char Side, int16_t ScanMode, int16_t Feeder, int16_t Sorter, char WaitTimeout,
                             int16_t Beep, long* NrDoc, int16_t ScanDocType, int64_t Reserved2)
{
    TraceFunction("DVDocHandle", 0, 1);
    TraceText("DVDocHandle(hConnect=%d, hWnd=%#x, Stamp=%d, Validate=%d, CodeLine=%d, Side=%d, ScanMode=%d, "
              "Feeder=%d, Sorter=%d, WaitTimeout=%d, Beep=%d,  ScanDocType=%d, Reserved2=%ld)",
              hConnect, low32(hWnd), Stamp, Validate, CodeLine, Side, ScanMode, Feeder, Sorter, WaitTimeout, Beep,
              ScanDocType, static_cast<long>(Reserved2));
    int model = openModel(hConnect);
    int reply = kNoHandle;
    if (model == DV_MODEL_ZO40) {
        reply = converted(model, ZO40usbDocHandle(hWnd, Stamp, Validate, CodeLine, Side, ScanMode, Feeder, Sorter,
                                                  WaitTimeout, Beep, ScanDocType, Reserved2));
    } else if (model == DV_MODEL_VA100) {
        // Stamp 2 or 3 and sorter 2 to 4 are refused for the VA100 before its driver is called.
        // The ZO40 receives them, and also Reserved2, where the VA100 gets 0 and NrDoc instead.
        if (Stamp == 2 || Stamp == 3)
            reply = DV_ERR_STAMP;
        else if (Sorter == 2 || Sorter == 3 || Sorter == 4)
            reply = DV_ERR_SORTER;
        else
            reply = converted(model, VA100usbDocHandle(hWnd, 'S', Stamp, Validate, CodeLine, Side, ScanMode, Feeder,
                                                       Sorter, WaitTimeout, Beep, NrDoc, ScanDocType, 0));
    }
    TraceFunction("DVDocHandle", reply, 2);
    return reply;
}

RAVAVIVE_API int DVReadImage(int16_t hConnect, DV_HWND hWnd, int16_t ClearBlack, char Side, int16_t ReadMode,
                             long NrDoc, DV_HIMAGE* FrontImage, DV_HIMAGE* BackImage, DV_HIMAGE* FrontImage2,
                             DV_HIMAGE* BackImage2)
{
    TraceFunction("DVReadImage", 0, 1);
    TraceText("DVReadImage(hConnect=%d, hWnd=%#x, ClearBlack=%d, Side=%d, ReadMode=%d, NrDoc=%ld, FrontImage=%#lx, "
              "BackImage=%#lx, FrontImage2=%#lx, BackImage2=%#lx)\n",
              hConnect, low32(hWnd), ClearBlack, Side, ReadMode, NrDoc,
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(FrontImage)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(BackImage)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(FrontImage2)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(BackImage2)));
    int model = openModel(hConnect);
    int reply = kNoHandle;
    // Neither driver receives BackImage2, and the VA100 receives no FrontImage2 either, so those
    // handles keep whatever the caller put in them.
    if (model == DV_MODEL_ZO40)
        reply = converted(model, ZO40usbReadImage(hWnd, ClearBlack, Side, FrontImage, BackImage, FrontImage2, nullptr));
    else if (model == DV_MODEL_VA100)
        reply = converted(
            model, VA100usbReadImage(hWnd, 'S', ClearBlack, Side, NrDoc, FrontImage, BackImage, nullptr, nullptr));
    // Traces the handles after any reply, failures included, as long as the connection handle was
    // open.
    if (model != 0) {
        if (FrontImage)
            TraceText("FrontImage = %#lx", static_cast<unsigned long>(*FrontImage));
        if (BackImage)
            TraceText("BackImage = %#lx", static_cast<unsigned long>(*BackImage));
        if (FrontImage2)
            TraceText("FrontImage2 = %#lx", static_cast<unsigned long>(*FrontImage2));
        if (BackImage2)
            TraceText("BackImage2 = %#lx", static_cast<unsigned long>(*BackImage2));
    }
    TraceFunction("DVReadImage", reply, 2);
    return reply;
}

RAVAVIVE_API int DVSaveDIB(DV_HWND /*hWnd*/, DV_HIMAGE hImage, const char* filename)
{
    TraceFunction("DVSaveDIB", 0, 1);
    TraceText("DVSaveDIB(hImage = %#lx, filename = %s)", static_cast<unsigned long>(hImage),
              filename ? filename : "(null)");
    // The open-count check runs before the image check, so with no connection a zero image still
    // gets DV_ERR_NOT_OPEN.
    if (nr_open == 0) {
        TraceFunction("DVSaveDIB( 1 )", DV_ERR_NOT_OPEN, 2);
        return DV_ERR_NOT_OPEN;
    }
    if (hImage == 0) {
        TraceFunction("DVSaveDIB( 2 )", DV_ERR_NO_IMAGE, 2);
        return DV_ERR_NO_IMAGE;
    }
    int reply = DV_ERR_FILE;
    // Value-initialisation zeroes the whole name field before the copy.
    SaveBmpParams params{};
    params.hImage = hImage;
    // The name must fit its field whole: a cut name would write a different file than asked.
    if (filename && strlen(filename) < sizeof params.fileName) {
        strcpy(params.fileName, filename);
        // The writer replies 0 or -18. A null name, or one of 256 characters or more, skips the
        // writer and leaves DV_ERR_FILE; a 255-character name still fits with its terminator.
        reply = WmSaveBMP(&params);
    }
    TraceFunction("DVSaveDIB", reply, 2);
    return reply;
}

RAVAVIVE_API int DVFreeImage(DV_HWND /*hWnd*/, DV_HIMAGE* hImage)
{
    TraceFunction("DVFreeImage", 0, 1);
    int reply = DV_ERR_NO_RECORD;
    // The handle holds the block's address and is released with free, then zeroed so a repeated
    // call returns DV_ERR_NO_RECORD instead of freeing it again.
    if (hImage && *hImage != 0) {
        TraceText("DVFreeImage( hImage = %#x )", static_cast<unsigned>(*hImage));
        free(reinterpret_cast<void*>(static_cast<uintptr_t>(*hImage)));
        *hImage = 0;
        reply = DV_OK;
    }
    TraceFunction("DVFreeImage", reply, 2);
    return reply;
}

RAVAVIVE_API int DVReset(int16_t hConnect, DV_HWND hWnd, char ResetType)
{
    // The reset type is traced in the reply slot as an unsigned byte.
    TraceFunction("DVReset", static_cast<unsigned char>(ResetType), 1);
    int model = openModel(hConnect);
    int reply = kNoHandle;
    if (model == DV_MODEL_ZO40)
        reply = converted(model, ZO40usbReset(hWnd, ResetType));
    else if (model == DV_MODEL_VA100)
        reply = converted(model, VA100usbResetEx(hWnd, 'S', ResetType));
    TraceFunction("DVReset", reply, 2);
    return reply;
}

} // extern "C"
