#include "Zo40Driver.h"

#include "DebugFolder.h"
#include "Trace.h"
#include "Zo40Image.h"
#include "Zo40Transport.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <semaphore.h>
#include <thread>

int Zo40_ExecCmd;
int Zo40_flg_open;
uint16_t Zo40_LSHandle;
uint8_t Zo40_Config[4];
char Zo40_SerialNumber[16];
int fZo40WithCondenser;
int Zo40_fScannerUV;
int Zo40_fColorVersion;
int Zo40_fCoeffScannersRead;
uint16_t ValueAdjustPixelFront[kZo40LinePixels];
uint16_t ValueAdjustPixelRear[kZo40LinePixels];
int16_t MoltiplicatoreFronte[kZo40LinePixels];
int16_t SottrattoreFronte[kZo40LinePixels];
int16_t MoltiplicatoreRetro[kZo40LinePixels];
int16_t SottrattoreRetro[kZo40LinePixels];
uint8_t* Zo40_DataFromPeriph;
uint8_t* Zo40_E13BsignalFromPeriph;
uint8_t* Zo40_CMC7DataBuffer;
uint8_t* Zo40_FrontImageFromPeriph;
uint8_t* Zo40_RearImageFromPeriph;
uint8_t* Zo40_FrontImage2FromPeriph;
uint32_t Zo40_CurrentDimBufferDati;
int DV_Reply;

namespace {

// Parameter blocks filled by the entry functions for the command layer.
struct DocHandleParams
{
    int16_t Stamp, Validate, CodeLine, Sorter;
    char Side;
    int16_t scanModeToScan, scanModeAsked, Feeder, Beep, WaitTimeout, ScanDocType;
};
struct ReadImageParams
{
    int16_t ClearBlack;
    char Side;
    DV_HIMAGE *front, *back, *front2, *back2;
};
struct IdentifyParams
{
    unsigned char* config;
    char *product, *fwVersion, *dataFw, *serialNumber, *inkJetVersion;
    unsigned char* board;
};

DocHandleParams Zo40_pm_dochandle;
ReadImageParams Zo40_pm_readimage;
IdentifyParams Zo40_pm_identify;
char Zo40_pm_reset;

// Identity texts as the unit reported them at open.
char Zo40_ProductID[12];
char Zo40_FwVersion[12];
char Zo40_DataFw[12];
char Zo40_InkJetVersion[12];
uint8_t Zo40_BoardNr[4];

int Zo40_fConvertInBW;
int Zo40_fConvertTo120;
int Zo40_fConvertTo240;

sem_t* s_autoSem40;

constexpr uint32_t kPlainCalibration = 5184;
constexpr uint32_t kUvCalibration = 12960;
constexpr uint32_t kColourCalibration = 20736;
constexpr int kDocumentWaitPauseMs = 100;
constexpr int kDocumentWaitLimitMs = 60000;

// Set for the run of one entry function; cleared on every way out.
class Busy
{
public:
    Busy() { Zo40_ExecCmd = 1; }
    ~Busy() { Zo40_ExecCmd = 0; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

int mapped(int16_t reply, int mode)
{
    int code = 0;
    HandCsuApiErr_Zo40(reply, mode, &code);
    DV_Reply = code;
    return code;
}

bool isError(int16_t reply, int mode, int* code)
{
    int error = HandCsuApiErr_Zo40(reply, mode, code);
    DV_Reply = *code;
    return error != 0;
}

void makeSemaphore()
{
    if (s_autoSem40)
        return;
    s_autoSem40 = sem_open("/Zo40_mutex", O_CREAT, 0600, 0);
    if (s_autoSem40 == SEM_FAILED) {
        s_autoSem40 = nullptr;
        LastSavedErrno = errno;
        TraceText("DllMain_Zo40() - sem_open( reply = %d )", LastSavedErrno);
        return;
    }
    int value = 0;
    sem_getvalue(s_autoSem40, &value);
    TraceText("DllMain_Zo40() - AutoSem40 = %d", value);
}

int LoadCoefficentiScanners_Zo40(uint16_t handle, int ultraviolet, int colour)
{
    uint32_t size = colour ? kColourCalibration : ultraviolet ? kUvCalibration : kPlainCalibration;
    auto* block = static_cast<uint8_t*>(calloc(size, 1));
    if (!block)
        return 0;
    if (USB_ReadScannersData_Zo40(handle, block, size) != 0) {
        free(block);
        return 0;
    }
    // Only the front and rear tables serve the scan modes of this library; the ultraviolet and colour
    // tables behind them are not kept.
    for (int p = 0; p < kZo40LinePixels; ++p) {
        uint16_t front = static_cast<uint16_t>(block[2 * p] | block[2 * p + 1] << 8);
        uint16_t rear =
            static_cast<uint16_t>(block[2 * (kZo40LinePixels + p)] | block[2 * (kZo40LinePixels + p) + 1] << 8);
        ValueAdjustPixelFront[p] = front;
        ValueAdjustPixelRear[p] = rear;
        MoltiplicatoreFronte[p] = static_cast<int16_t>(front >> 7);
        SottrattoreFronte[p] = static_cast<int16_t>(front & 0x7F);
        MoltiplicatoreRetro[p] = static_cast<int16_t>(rear >> 7);
        SottrattoreRetro[p] = static_cast<int16_t>(rear & 0x7F);
    }
    free(block);
    return 1;
}

bool bootFirmware()
{
    return Zo40_FwVersion[5] == 'B' && Zo40_FwVersion[6] == 'T';
}

int WmOpen_Zo40(int askIdentity, int reset, int forceCalibration, int loadCalibration)
{
    TraceText("WmOpen inizio");
    memset(Zo40_Config, 0, sizeof Zo40_Config);
    memset(Zo40_ProductID, 0, sizeof Zo40_ProductID);
    memset(Zo40_FwVersion, 0, sizeof Zo40_FwVersion);
    memset(Zo40_DataFw, 0, sizeof Zo40_DataFw);
    memset(Zo40_InkJetVersion, 0, sizeof Zo40_InkJetVersion);
    memset(Zo40_BoardNr, 0, sizeof Zo40_BoardNr);
    memset(Zo40_SerialNumber, 0, sizeof Zo40_SerialNumber);
    fZo40WithCondenser = Zo40_fScannerUV = Zo40_fColorVersion = 0;

    int16_t reply = USB_Open_Zo40(&Zo40_LSHandle, Zo40_Config, Zo40_ProductID, Zo40_FwVersion, Zo40_DataFw,
                                  Zo40_InkJetVersion, Zo40_SerialNumber, Zo40_BoardNr, askIdentity);
    TraceText("WmOpen() - USB_Open_Zo40( reply = %d - ProductID = %s, FwVer = %s, Data_Fw = %s)", reply, Zo40_ProductID,
              Zo40_FwVersion, Zo40_DataFw);
    int rc = 0;
    if (isError(reply, 0, &rc))
        return rc;

    fZo40WithCondenser = (Zo40_Config[0] & 0x10) != 0;
    Zo40_fScannerUV = (Zo40_Config[2] & 0x01) != 0;
    Zo40_fColorVersion = (Zo40_Config[2] & 0x02) != 0;

    if (!bootFirmware()) {
        uint8_t status[4] = {};
        USB_TestUnit_Zo40(Zo40_LSHandle, 0, nullptr, status, nullptr, nullptr, nullptr);
        if ((status[0] & 0x80) || ((!Zo40_fCoeffScannersRead || forceCalibration) && loadCalibration))
            Zo40_fCoeffScannersRead = LoadCoefficentiScanners_Zo40(Zo40_LSHandle, Zo40_fScannerUV, Zo40_fColorVersion);
        if (reset) {
            int code = 0;
            if (isError(USB_Reset_Zo40(Zo40_LSHandle, '0'), 3, &code))
                rc = 14;
        }
    }
    ++Zo40_flg_open;
    TraceText("WmOpen() - rc %d", rc);
    return rc;
}

int WmClose_Zo40()
{
    if (--Zo40_flg_open > 0)
        return 0;
    Zo40_flg_open = 0;
    int code = 0;
    isError(USB_Close_Zo40(Zo40_LSHandle), 3, &code);
    return code;
}

// The unit's texts are up to 12 characters wide; the ink-jet version may fill its 12-byte field without a
// terminating zero, and still arrives whole. The caller's buffers hold 13 bytes.
void copyText(char* out, const char* field, size_t fieldSize)
{
    if (!out)
        return;
    size_t n = strnlen(field, fieldSize < 12 ? fieldSize : 12);
    memcpy(out, field, n);
    out[n] = '\0';
}

int WmIdentify_Zo40()
{
    memset(Zo40_Config, 0, sizeof Zo40_Config);
    int16_t reply = USB_Identify_Zo40(Zo40_LSHandle, Zo40_Config, Zo40_ProductID, Zo40_FwVersion, Zo40_DataFw,
                                      Zo40_InkJetVersion, Zo40_SerialNumber, Zo40_BoardNr);
    int code = 0;
    if (isError(reply, 3, &code))
        return code;
    const IdentifyParams& p = Zo40_pm_identify;
    if (p.config)
        memcpy(p.config, Zo40_Config, sizeof Zo40_Config);
    copyText(p.product, Zo40_ProductID, sizeof Zo40_ProductID);
    copyText(p.fwVersion, Zo40_FwVersion, sizeof Zo40_FwVersion);
    copyText(p.dataFw, Zo40_DataFw, sizeof Zo40_DataFw);
    copyText(p.inkJetVersion, Zo40_InkJetVersion, sizeof Zo40_InkJetVersion);
    copyText(p.serialNumber, Zo40_SerialNumber, sizeof Zo40_SerialNumber);
    if (p.board)
        memcpy(p.board, Zo40_BoardNr, 2);
    return code;
}

int TestBatteryLevel_Zo40(uint16_t handle)
{
    uint8_t status[4] = {};
    uint8_t charge = 0;
    int code = mapped(USB_TestUnit_Zo40(handle, 1, nullptr, status, &charge, nullptr, nullptr), 1);
    if (fZo40WithCondenser && code == 0 && !(status[0] & 0x40) && charge < 153)
        code = -99;
    return code;
}

// 0 when the unit is ready for a document (after a reset when it was switched off and on), 1 when not;
// the reply of the failed step is left in DV_Reply.
int test_offon_Zo40(uint16_t handle, uint8_t* status0)
{
    uint8_t status[4] = {};
    int code = 0;
    if (isError(USB_TestUnit_Zo40(handle, 0, nullptr, status, nullptr, nullptr, nullptr), 5, &code))
        return 1;
    *status0 = status[0];
    if (!(status[0] & 0x80))
        return 0;
    if (isError(USB_Reset_Zo40(handle, '0'), 1, &code))
        return 1;
    // No print string is ever saved, so the unit gets the empty one back.
    if (isError(USB_InvalStr_Zo40(handle, "", 0, 0), 1, &code))
        return 1;
    return 0;
}

// TestUnit waiting while the unit is busy: the reply, and the data length of the scanned document.
int test_peripheral_Zo40(uint16_t handle, uint32_t* length)
{
    return mapped(USB_TestUnit_Zo40(handle, 1, nullptr, nullptr, nullptr, length, nullptr), 1);
}

void freeInternalBuffers()
{
    for (uint8_t** b : {&Zo40_DataFromPeriph, &Zo40_E13BsignalFromPeriph, &Zo40_CMC7DataBuffer,
                        &Zo40_FrontImageFromPeriph, &Zo40_RearImageFromPeriph, &Zo40_FrontImage2FromPeriph}) {
        free(*b);
        *b = nullptr;
    }
    Zo40_CurrentDimBufferDati = 0;
}

bool CreateInternalBuffer_Zo40(uint32_t length)
{
    if (Zo40_CurrentDimBufferDati == length && Zo40_DataFromPeriph)
        return true;
    freeInternalBuffers();
    // The data buffer takes the whole transfer, which is the length rounded up to 512.
    Zo40_DataFromPeriph = static_cast<uint8_t*>(calloc(roundUp512(length), 1));
    Zo40_E13BsignalFromPeriph = static_cast<uint8_t*>(calloc(length / 256 + 1, 1));
    Zo40_CMC7DataBuffer = static_cast<uint8_t*>(calloc(length / 256 + 1, 1));
    Zo40_FrontImageFromPeriph = static_cast<uint8_t*>(calloc(length / 2 + 1, 1));
    Zo40_RearImageFromPeriph = static_cast<uint8_t*>(calloc(length / 2 + 1, 1));
    Zo40_FrontImage2FromPeriph = static_cast<uint8_t*>(calloc(length / 2 + 1, 1));
    if (!Zo40_DataFromPeriph || !Zo40_E13BsignalFromPeriph || !Zo40_CMC7DataBuffer || !Zo40_FrontImageFromPeriph ||
        !Zo40_RearImageFromPeriph || !Zo40_FrontImage2FromPeriph) {
        freeInternalBuffers();
        return false;
    }
    Zo40_CurrentDimBufferDati = length;
    return true;
}

// Keeps the non-zero bytes in order and zero-fills the end.
size_t dropZeroBytes(uint8_t* buffer, size_t length)
{
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i)
        if (buffer[i])
            buffer[kept++] = buffer[i];
    memset(buffer + kept, 0, length - kept);
    return kept;
}

int ReadImage_Zo40(uint16_t handle, int scanMode, uint32_t length)
{
    memset(Zo40_DataFromPeriph, 0, roundUp512(length));
    int code = mapped(USB_FilmRead_Zo40(handle, Zo40_DataFromPeriph, length), 3);
    ravavive::writeDebugFile("BinImage", "DatiLetti.bin", Zo40_DataFromPeriph, length);
    bool colourOrUv =
        scanMode == 10 || scanMode == 11 || scanMode == 22 || scanMode == 40 || scanMode == 41 || scanMode == 42;
    if (!colourOrUv)
        SeparazioneDatiLetti_Zo40(length, Zo40_DataFromPeriph, Zo40_E13BsignalFromPeriph, Zo40_CMC7DataBuffer,
                                  Zo40_FrontImageFromPeriph, Zo40_RearImageFromPeriph);
    return code;
}

// Waits for a document to be laid into the feeder; 0 when one arrived, 1 when none came in time.
int waitForDocument(uint16_t handle)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDocumentWaitLimitMs);
    for (;;) {
        uint8_t status[4] = {};
        int code = 0;
        if (isError(USB_TestUnit_Zo40(handle, 0, nullptr, status, nullptr, nullptr, nullptr), 5, &code))
            return code;
        if (status[0] & 0x01)
            return 0;
        if (std::chrono::steady_clock::now() >= end)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(kDocumentWaitPauseMs));
    }
}

int WmDocHandle_Zo40()
{
    const DocHandleParams& p = Zo40_pm_dochandle;
    uint8_t status0 = 0;
    if (test_offon_Zo40(Zo40_LSHandle, &status0))
        return DV_Reply;

    // A calibration read that failed at open would leave every image black: try again, and refuse the
    // document when the unit still does not deliver it.
    if (!Zo40_fCoeffScannersRead && !bootFirmware()) {
        Zo40_fCoeffScannersRead = LoadCoefficentiScanners_Zo40(Zo40_LSHandle, Zo40_fScannerUV, Zo40_fColorVersion);
        if (!Zo40_fCoeffScannersRead)
            return -4;
    }

    if (p.Feeder == 0 && p.WaitTimeout == 'G' && !(status0 & 0x01))
        return 1;
    if (p.Feeder == 0 && p.WaitTimeout == 'W' && !(status0 & 0x01)) {
        int code = waitForDocument(Zo40_LSHandle);
        if (code != 0)
            return code;
    }

    uint32_t flags = Zo40DocumentFlags(p.Stamp, p.Validate, p.Side, p.scanModeToScan, p.Sorter, p.Beep, p.ScanDocType);
    uint8_t payload[5] = {static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8),
                          static_cast<uint8_t>(flags >> 16), static_cast<uint8_t>(flags >> 24), 0};
    int code = mapped(USB_SetWindow_Zo40(Zo40_LSHandle, payload, sizeof payload, 0, 0), 3);
    if (code != 0 && code != 6)
        return code;

    uint32_t length = 0;
    code = test_peripheral_Zo40(Zo40_LSHandle, &length);
    TraceText("WmDocHandle( rc = %d), LenData = %d", code, static_cast<int>(length));
    // A jam or a lost unit must end the document here, before a read of megabytes that would never come.
    if (code != 0 && code != 7)
        return code;
    if (length == 0)
        length = kZo40MaxDataLength;
    if (length > kZo40MaxDataLength)
        return -2;

    if (!CreateInternalBuffer_Zo40(length))
        return -1;
    code = ReadImage_Zo40(Zo40_LSHandle, p.scanModeToScan, length);
    if (code != 0)
        return code;
    return test_peripheral_Zo40(Zo40_LSHandle, nullptr);
}

bool oneOf(int v, std::initializer_list<int> allowed)
{
    for (int a : allowed)
        if (v == a)
            return true;
    return false;
}

} // namespace

uint32_t Zo40DocumentFlags(int16_t Stamp, int16_t Validate, char Side, int16_t ScanMode, int16_t Sorter, int16_t Beep,
                           int16_t ScanDocType)
{
    uint32_t flags = 0;
    if (Stamp != 0)
        flags += 0x100;
    if (Beep == 0)
        flags += 0x200;
    if (Validate == 1)
        flags += 0x400;
    if (ScanDocType == 2)
        flags += 0x800;
    if (ScanDocType == 3)
        flags += 0x1000;
    if (ScanMode == 40 || ScanMode == 41 || ScanMode == 42)
        flags += 0x2000;
    if (Sorter == 0)
        flags += 0x4000;
    if (Sorter == 5)
        flags += 0x8000;
    if (Side == 'X' || Side == 'F')
        flags += 0x10000;
    if (Side == 'X' || Side == 'B')
        flags += 0x20000;
    if (ScanDocType == 1)
        flags += 0x40000;
    if (ScanMode == 10 || ScanMode == 11 || ScanMode == 22)
        flags += 0x100000;
    return flags;
}

void SeparazioneDatiLetti_Zo40(uint32_t length, const uint8_t* data, uint8_t* e13b, uint8_t* cmc7, uint8_t* front,
                               uint8_t* rear)
{
    uint32_t packets = length / 512;
    for (uint32_t k = 0; k < packets; ++k) {
        const uint8_t* packet = data + 512 * k;
        if (e13b)
            memcpy(e13b + 2 * k, packet, 2);
        if (cmc7)
            memcpy(cmc7 + 2 * k, packet + 2, 2);
        for (int i = 0; i < 254; ++i) {
            if (front)
                front[254 * k + i] = packet[4 + 2 * i];
            if (rear)
                rear[254 * k + i] = packet[5 + 2 * i];
        }
    }
    size_t sideBytes = static_cast<size_t>(packets) * 254;
    size_t signalBytes = length / 256;
    if (front)
        ravavive::writeDebugFile("BinImage", "FrontImage.bin", front, sideBytes);
    if (rear)
        ravavive::writeDebugFile("BinImage", "RearImage.bin", rear, sideBytes);
    if (e13b) {
        ravavive::writeDebugFile("BinImage", "E13Bsignal.bin", e13b, signalBytes);
        size_t kept = dropZeroBytes(e13b, signalBytes);
        if (kept > 0)
            ravavive::writeDebugFile("BinImage", "E13Bsignal_No_Zeri.bin", e13b, kept);
    }
    if (cmc7) {
        ravavive::writeDebugFile("BinImage", "CMC7data.bin", cmc7, signalBytes);
        size_t kept = dropZeroBytes(cmc7, signalBytes);
        if (kept > 0)
            ravavive::writeDebugFile("BinImage", "CMC7data_No_Zeri.bin", cmc7, kept);
    }
}

int ZO40usbOpen(DV_HWND, DV_HINSTANCE)
{
    TraceFunction("ZO40_Open inizio", 0, 1);
    makeSemaphore();
    if (Zo40_ExecCmd) {
        TraceFunction("ZO40_Open 1", -11, 2);
        return -11;
    }
    Busy busy;
    if (Zo40_flg_open) {
        ++Zo40_flg_open;
        TraceFunction("ZO40_Open 3", 5, 2);
        return 5;
    }
    int rc = WmOpen_Zo40(1, 1, 0, 1);
    TraceFunction("ZO40_Open - end", rc, 2);
    return rc;
}

int ZO40usbClose(DV_HWND)
{
    TraceFunction("ZO40_Close", 0, 1);
    if (Zo40_ExecCmd) {
        TraceFunction("ZO40_Close 1", -11, 2);
        return -11;
    }
    Busy busy;
    if (!Zo40_flg_open) {
        TraceFunction("ZO40_Close 4", -30, 2);
        return -30;
    }
    int rc = WmClose_Zo40();
    TraceFunction("ZO40_Close - end", rc, 2);
    return rc;
}

int ZO40usbIdentify(DV_HWND, unsigned char* config, char* product, char* fwVersion, char* dataFw, char* serialNumber,
                    unsigned char* board, char* inkJetVersion, char* more)
{
    TraceFunction("ZO40_Identify", 0, 1);
    if (Zo40_ExecCmd) {
        TraceFunction("ZO40_Identify 1", -11, 2);
        return -11;
    }
    Busy busy;
    if (!Zo40_flg_open) {
        TraceFunction("ZO40_Identify 4", -30, 2);
        return -30;
    }
    for (char* text : {product, fwVersion, dataFw, serialNumber, inkJetVersion})
        if (text)
            text[0] = '\0';
    if (board)
        board[0] = 0;
    if (more)
        more[0] = '\0';
    Zo40_pm_identify = {config, product, fwVersion, dataFw, serialNumber, inkJetVersion, board};
    int rc = WmIdentify_Zo40();
    TraceFunction("ZO40_Identify", rc, 2);
    return rc;
}

int ZO40usbPeripheralStatus(DV_HWND, unsigned char* senseKey, unsigned char* statusBytes)
{
    TraceFunction("ZO40_PeripheralStatus", 0, 1);
    uint8_t sense = 0;
    uint8_t status[4] = {};
    int rc = mapped(USB_TestUnit_Zo40(Zo40_LSHandle, 0, &sense, status, nullptr, nullptr, nullptr), 1);
    if (senseKey)
        *senseKey = sense;
    if (statusBytes)
        memcpy(statusBytes, status, 4);
    if (senseKey || statusBytes) {
        char line[160] = "";
        size_t used = 0;
        if (senseKey)
            used += static_cast<size_t>(snprintf(line, sizeof line, "ZO40_PeriphStatus( SenseKey = %#x ) - ", sense));
        if (statusBytes && used < sizeof line)
            snprintf(line + used, sizeof line - used, "StatusByte[ 0 = %#02x, 1 = %#02x, 2 = %#02x, 3 = %#02x ]",
                     status[0], status[1], status[2], status[3]);
        TraceText("%s", line);
    }
    TraceFunction("ZO40_PeripheralStatus", rc, 2);
    return rc;
}

int ZO40usbDocHandle(DV_HWND, int16_t Stamp, int16_t Validate, int16_t CodeLine, char Side, int16_t ScanMode,
                     int16_t Feeder, int16_t Sorter, char WaitTimeout, int16_t Beep, int16_t ScanDocType,
                     int64_t Reserved2)
{
    TraceFunction("ZO40_DocHandle", 0, 1);
    TraceText("ZO40_DocHandle( FrontStamp = %d, Validate = %d, CodeLine = %d, Side = %c, ScanMode = %d)", Stamp,
              Validate, CodeLine, Side, ScanMode);
    TraceText("ZO40_DocHandle( Feeder = %d, Sorter = %d, WaitTimeout = %d, Beep = %d, ScanDocType = %d, Reserved2 = "
              "%ld)",
              Feeder, Sorter, WaitTimeout, Beep, ScanDocType, static_cast<long>(Reserved2));
    if (Zo40_ExecCmd) {
        TraceFunction("ZO40_DocHandle", -11, 2);
        return -11;
    }
    Busy busy;
    if (!oneOf(Stamp, {0, 1}))
        return -39;
    if (!oneOf(Validate, {0, 1, 2}))
        return -41;
    if (!oneOf(CodeLine, {0, 1, 15, 16}))
        return -42;
    if (!oneOf(Side, {'X', 'F', 'B', 'N'}))
        return -33;
    // The scan modes this library builds images for; the others of the unit's list (black and white,
    // 120 and 240 dpi, colour, ultraviolet) are refused as the option's error.
    if (!oneOf(ScanMode, {3, 5, 20, 21}))
        return -44;
    if (!oneOf(Feeder, {0, 1}))
        return -46;
    if (!oneOf(ScanDocType, {0, 1, 2, 3}))
        return -100;
    if (!oneOf(Sorter, {0, 1, 5}))
        return -47;
    if (!oneOf(WaitTimeout, {'G', 'W'}))
        return -40;
    if (!oneOf(Beep, {0, 1}))
        return -45;
    Zo40_fConvertInBW = Zo40_fConvertTo120 = Zo40_fConvertTo240 = 0;
    Zo40_pm_dochandle = {Stamp,    Validate, CodeLine, Sorter,      Side,       ScanMode,
                         ScanMode, Feeder,   Beep,     WaitTimeout, ScanDocType};
    int rc = -30;
    if (Zo40_flg_open) {
        rc = TestBatteryLevel_Zo40(Zo40_LSHandle);
        if (rc == 0)
            rc = WmDocHandle_Zo40();
    }
    TraceFunction("ZO40_DocHandle", rc, 2);
    return rc;
}

int ZO40usbReadImage(DV_HWND, int16_t ClearBlack, char Side, DV_HIMAGE* FrontImage, DV_HIMAGE* BackImage,
                     DV_HIMAGE* FrontImage2, DV_HIMAGE* BackImage2)
{
    TraceFunction("ZO40_ReadImage", 0, 1);
    TraceText("ZO40_ReadImage( ClearBlack = %d, Side = %c)", ClearBlack, Side);
    if (Zo40_ExecCmd) {
        TraceFunction("ZO40_ReadImage", -11, 2);
        return -11;
    }
    Busy busy;
    if (!oneOf(ClearBlack, {0, 1, 2}))
        return -32;
    if (!oneOf(Side, {'F', 'B', 'X'}))
        return -33;
    for (DV_HIMAGE* h : {FrontImage, BackImage, FrontImage2, BackImage2})
        if (h)
            *h = 0;
    Zo40_pm_readimage = {ClearBlack, Side, FrontImage, BackImage, FrontImage2, BackImage2};
    if (!Zo40_flg_open) {
        TraceFunction("ZO40_ReadImage", -30, 2);
        return -30;
    }
    TraceText("WmReadImage() - inizio");
    int rc = -1; // no document was read yet: there is nothing to build from
    if (Zo40_CurrentDimBufferDati != 0) {
        const ReadImageParams& r = Zo40_pm_readimage;
        rc = Smazzatura_Zo40(Zo40_FrontImageFromPeriph, Zo40_RearImageFromPeriph, Zo40_FrontImage2FromPeriph,
                             Zo40_CurrentDimBufferDati, r.Side, Zo40_pm_dochandle.scanModeToScan, r.ClearBlack, 1,
                             Zo40_pm_dochandle.ScanDocType, r.front, r.back, r.front2);
    }
    TraceFunction("ZO40_ReadImage end", rc, 2);
    return rc;
}

int ZO40usbReset(DV_HWND, char resetType)
{
    TraceFunction("ZO40_Reset", static_cast<unsigned char>(resetType), 1);
    if (Zo40_ExecCmd) {
        TraceFunction("ZO40_Reset", -11, 2);
        return -11;
    }
    Busy busy;
    if (resetType != '0' && resetType != '1' && resetType != 0x60)
        return -87;
    int rc = -30;
    if (Zo40_flg_open) {
        Zo40_pm_reset = resetType;
        rc = 0;
        if (Zo40_pm_reset != 0x60)
            rc = mapped(USB_Reset_Zo40(Zo40_LSHandle, Zo40_pm_reset), 3);
    }
    TraceFunction("ZO40_Reset", rc, 2);
    return rc;
}
