/*
 * Drives a Zo40 unit through library entry points for open, close, identify, status, document
 * handling, image reading and reset, with all state kept in the single s_zo40 record. Each entry
 * point except the status request refuses to run while Zo40_ExecCmd is set, and holds it through a
 * Busy guard for its own run. Open reads the identity and configuration bits, loads the
 * calibration coefficients and resets the unit. A document is then drawn in and its data read into
 * internal buffers and split into signal and image lanes. ReadImage builds images from those
 * buffers only when the last read came whole. Every transport reply is turned into a library code
 * by HandCsuApiErr_Zo40 and also left in DV_Reply.
 */
#include "Zo40Driver.h"

#include "DebugFolder.h"
#include "Trace.h"
#include "Zo40Image.h"
#include "Zo40Protocol.h"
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

namespace {

// The driver's state, one for the process.
Zo40State s_zo40;
// Named semaphore opened by makeSemaphore with an initial count of 0; in this file it is only
// created and its value traced.
sem_t* s_autoSem40;

// Byte counts of the calibration block read from the unit; LoadCoefficentiScanners_Zo40 picks one
// from the colour and ultraviolet configuration bits, and colour takes precedence over
// ultraviolet.
constexpr uint32_t kPlainCalibration = 5184;
constexpr uint32_t kUvCalibration = 12960;
constexpr uint32_t kColourCalibration = 20736;
// With a 100 ms pause and a 60000 ms limit, waitForDocument polls the feeder about 600 times
// before it gives up.
constexpr int kDocumentWaitPauseMs = 100;
constexpr int kDocumentWaitLimitMs = 60000;
constexpr uint8_t kLowestCharge = 153; // a condenser below this cannot drive a document through
// Reset type sent at open and after a detected power cycle.
constexpr char kResetType = '0';
// A reset type that the driver accepts and sends nowhere.
constexpr char kResetNothing = 0x60;

// Modes of HandCsuApiErr_Zo40: after a status request, after a command, and in the power-cycle check (where
// an empty feeder is no error).
constexpr int kMapOpen = 0;
constexpr int kMapStatus = 1;
constexpr int kMapAfterCommand = 3;
constexpr int kMapPowerCycleCheck = 5;

// Colour modes skip the lane separation in ReadImage_Zo40 and add kFlagColour to the document
// flags.
bool colourMode(int scanMode)
{
    return scanMode == 10 || scanMode == 11 || scanMode == 22;
}

// Ultraviolet modes skip the lane separation as well and add kFlagUltraviolet.
bool ultravioletMode(int scanMode)
{
    return scanMode == 40 || scanMode == 41 || scanMode == 42;
}

// Set for the run of one entry function; cleared on every way out.
class Busy
{
public:
    // Each entry point checks this flag before it builds a Busy, so a second entry made while one
    // is running sees 1 and returns DV_ERR_RUNNING.
    Busy() { s_zo40.Zo40_ExecCmd = 1; }
    ~Busy() { s_zo40.Zo40_ExecCmd = 0; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Takes the library code and ignores the error verdict, so callers compare the code against DV_OK
// themselves.
int mapped(int16_t reply, int mode)
{
    int code = 0;
    HandCsuApiErr_Zo40(reply, mode, &code);
    s_zo40.DV_Reply = code;
    return code;
}

// Returns HandCsuApiErr_Zo40's own error verdict rather than code != DV_OK, because in some modes
// the two differ: an empty feeder during the power-cycle check is no error.
bool isError(int16_t reply, int mode, int* code)
{
    int error = HandCsuApiErr_Zo40(reply, mode, code);
    s_zo40.DV_Reply = *code;
    return error != 0;
}

// Runs on every open; when sem_open fails the pointer is left null and errno is saved, so the next
// open tries again.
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

// Returns 1 when the block was read and split, and 0 when allocation or the read failed. The block
// starts with the front table of kZo40LinePixels little-endian words, followed by the rear table.
// Each word is kept whole and also split into a gain (its bits above kGainShift) and a dark value
// (its bits under kDarkMask).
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
        // Little-endian assembly: bytes 0x34 then 0x12 give 0x1234.
        uint16_t front = static_cast<uint16_t>(block[2 * p] | block[2 * p + 1] << 8);
        uint16_t rear =
            static_cast<uint16_t>(block[2 * (kZo40LinePixels + p)] | block[2 * (kZo40LinePixels + p) + 1] << 8);
        s_zo40.ValueAdjustPixelFront[p] = front;
        s_zo40.ValueAdjustPixelRear[p] = rear;
        s_zo40.MoltiplicatoreFronte[p] = static_cast<int16_t>(front >> zo40::kGainShift);
        s_zo40.SottrattoreFronte[p] = static_cast<int16_t>(front & zo40::kDarkMask);
        s_zo40.MoltiplicatoreRetro[p] = static_cast<int16_t>(rear >> zo40::kGainShift);
        s_zo40.SottrattoreRetro[p] = static_cast<int16_t>(rear & zo40::kDarkMask);
    }
    free(block);
    return 1;
}

// Checks two characters of the firmware version at kBootMarkAt against kBootMark; when they match,
// open skips the calibration and reset steps and WmDocHandle_Zo40 skips the calibration retry.
bool bootFirmware()
{
    return s_zo40.Zo40_FwVersion[zo40::kBootMarkAt] == zo40::kBootMark[0] &&
           s_zo40.Zo40_FwVersion[zo40::kBootMarkAt + 1] == zo40::kBootMark[1];
}

// The identity fields are cleared first, so a failed open leaves none of an earlier unit's values.
// Calibration is loaded when the unit reports a power cycle, even if loadCalibration is 0, or when
// loadCalibration is set and the coefficients are missing or forceCalibration asks again.
// ZO40usbOpen passes (1, 1, 0, 1).
int WmOpen_Zo40(int askIdentity, int reset, int forceCalibration, int loadCalibration)
{
    TraceText("WmOpen inizio");
    memset(s_zo40.Zo40_Config, 0, sizeof s_zo40.Zo40_Config);
    memset(s_zo40.Zo40_ProductID, 0, sizeof s_zo40.Zo40_ProductID);
    memset(s_zo40.Zo40_FwVersion, 0, sizeof s_zo40.Zo40_FwVersion);
    memset(s_zo40.Zo40_DataFw, 0, sizeof s_zo40.Zo40_DataFw);
    memset(s_zo40.Zo40_InkJetVersion, 0, sizeof s_zo40.Zo40_InkJetVersion);
    memset(s_zo40.Zo40_BoardNr, 0, sizeof s_zo40.Zo40_BoardNr);
    memset(s_zo40.Zo40_SerialNumber, 0, sizeof s_zo40.Zo40_SerialNumber);
    s_zo40.fZo40WithCondenser = s_zo40.Zo40_fScannerUV = s_zo40.Zo40_fColorVersion = 0;

    int16_t reply = USB_Open_Zo40(&s_zo40.Zo40_LSHandle, s_zo40.Zo40_Config, s_zo40.Zo40_ProductID,
                                  s_zo40.Zo40_FwVersion, s_zo40.Zo40_DataFw, s_zo40.Zo40_InkJetVersion,
                                  s_zo40.Zo40_SerialNumber, s_zo40.Zo40_BoardNr, askIdentity);
    TraceText("WmOpen() - USB_Open_Zo40( reply = %d - ProductID = %s, FwVer = %s, Data_Fw = %s)", reply,
              s_zo40.Zo40_ProductID, s_zo40.Zo40_FwVersion, s_zo40.Zo40_DataFw);
    int rc = 0;
    if (isError(reply, kMapOpen, &rc))
        return rc;

    s_zo40.fZo40WithCondenser = (s_zo40.Zo40_Config[0] & zo40::kConfig0Condenser) != 0;
    s_zo40.Zo40_fScannerUV = (s_zo40.Zo40_Config[2] & zo40::kConfig2Ultraviolet) != 0;
    s_zo40.Zo40_fColorVersion = (s_zo40.Zo40_Config[2] & zo40::kConfig2Colour) != 0;

    if (!bootFirmware()) {
        uint8_t status[4] = {};
        // The reply is ignored. status starts zeroed, so if the exchange writes nothing the
        // power-cycle bit reads as clear.
        USB_TestUnit_Zo40(s_zo40.Zo40_LSHandle, 0, nullptr, status, nullptr, nullptr, nullptr);
        if ((status[0] & zo40::kPowerCycled) ||
            ((!s_zo40.Zo40_fCoeffScannersRead || forceCalibration) && loadCalibration))
            s_zo40.Zo40_fCoeffScannersRead =
                LoadCoefficentiScanners_Zo40(s_zo40.Zo40_LSHandle, s_zo40.Zo40_fScannerUV, s_zo40.Zo40_fColorVersion);
        if (reset) {
            int code = 0;
            if (isError(USB_Reset_Zo40(s_zo40.Zo40_LSHandle, kResetType), kMapAfterCommand, &code))
                rc = DV_RESET_FAILED;
        }
    }
    // The count rises even when the reset failed, so a DV_RESET_FAILED open still needs a close.
    ++s_zo40.Zo40_flg_open;
    TraceText("WmOpen() - rc %d", rc);
    return rc;
}

// Only the close that brings the count to 0 reaches the unit. For example, after two opens the
// first close only lowers 2 to 1 and returns 0. The reset to 0 keeps a count that dropped below
// zero from staying negative.
int WmClose_Zo40()
{
    if (--s_zo40.Zo40_flg_open > 0)
        return 0;
    s_zo40.Zo40_flg_open = 0;
    int code = 0;
    isError(USB_Close_Zo40(s_zo40.Zo40_LSHandle), kMapAfterCommand, &code);
    return code;
}

// The unit's texts are up to 12 characters wide; the ink-jet version may fill its 12-byte field without a
// terminating zero, and still arrives whole. The caller's buffers hold 13 bytes.
void copyText(char* out, const char* field, size_t fieldSize)
{
    if (!out)
        return;
    // A 12-byte field with no zero gives n = 12 and the terminator goes to out[12]; a field with a
    // zero at index 5 gives 5 characters.
    size_t n = strnlen(field, fieldSize < 12 ? fieldSize : 12);
    memcpy(out, field, n);
    out[n] = '\0';
}

// Fetches the identity anew and copies it into the caller buffers that ZO40usbIdentify stored in
// Zo40_pm_identify, skipping null pointers. On a failed exchange those buffers keep the empty
// values ZO40usbIdentify wrote.
int WmIdentify_Zo40()
{
    memset(s_zo40.Zo40_Config, 0, sizeof s_zo40.Zo40_Config);
    int16_t reply =
        USB_Identify_Zo40(s_zo40.Zo40_LSHandle, s_zo40.Zo40_Config, s_zo40.Zo40_ProductID, s_zo40.Zo40_FwVersion,
                          s_zo40.Zo40_DataFw, s_zo40.Zo40_InkJetVersion, s_zo40.Zo40_SerialNumber, s_zo40.Zo40_BoardNr);
    int code = 0;
    if (isError(reply, kMapAfterCommand, &code))
        return code;
    const Zo40IdentifyParams& p = s_zo40.Zo40_pm_identify;
    if (p.config)
        memcpy(p.config, s_zo40.Zo40_Config, sizeof s_zo40.Zo40_Config);
    copyText(p.product, s_zo40.Zo40_ProductID, sizeof s_zo40.Zo40_ProductID);
    copyText(p.fwVersion, s_zo40.Zo40_FwVersion, sizeof s_zo40.Zo40_FwVersion);
    copyText(p.dataFw, s_zo40.Zo40_DataFw, sizeof s_zo40.Zo40_DataFw);
    copyText(p.inkJetVersion, s_zo40.Zo40_InkJetVersion, sizeof s_zo40.Zo40_InkJetVersion);
    copyText(p.serialNumber, s_zo40.Zo40_SerialNumber, sizeof s_zo40.Zo40_SerialNumber);
    if (p.board)
        memcpy(p.board, s_zo40.Zo40_BoardNr, 2);
    return code;
}

// Low charge is reported only for a unit with a condenser, after a successful exchange, with the
// charged bit clear and a charge under 153. For example, a charge of 150 with the bit clear gives
// DV_ERR_CHARGE_LOW, while 150 with the bit set stays DV_OK.
int TestBatteryLevel_Zo40(uint16_t handle)
{
    uint8_t status[4] = {};
    uint8_t charge = 0;
    int code = mapped(USB_TestUnit_Zo40(handle, 1, nullptr, status, &charge, nullptr, nullptr), kMapStatus);
    if (s_zo40.fZo40WithCondenser && code == DV_OK && !(status[0] & zo40::kCondenserCharged) && charge < kLowestCharge)
        code = DV_ERR_CHARGE_LOW;
    return code;
}

// 0 when the unit is ready for a document (after a reset when it was switched off and on), 1 when not;
// the reply of the failed step is left in DV_Reply.
int test_offon_Zo40(uint16_t handle, uint8_t* status0)
{
    // *status0 is written only after a successful exchange, so on failure the caller keeps its own
    // initial value.
    uint8_t status[4] = {};
    int code = 0;
    if (isError(USB_TestUnit_Zo40(handle, 0, nullptr, status, nullptr, nullptr, nullptr), kMapPowerCycleCheck, &code))
        return 1;
    *status0 = status[0];
    if (!(status[0] & zo40::kPowerCycled))
        return 0;
    if (isError(USB_Reset_Zo40(handle, kResetType), kMapStatus, &code))
        return 1;
    // No print string is ever saved, so the unit gets the empty one back.
    if (isError(USB_InvalStr_Zo40(handle, "", 0, 0), kMapStatus, &code))
        return 1;
    return 0;
}

// TestUnit waiting while the unit is busy: the reply, and the data length of the scanned document.
int test_peripheral_Zo40(uint16_t handle, uint32_t* length)
{
    // length may be null, as in the final status check of WmDocHandle_Zo40.
    return mapped(USB_TestUnit_Zo40(handle, 1, nullptr, nullptr, nullptr, length, nullptr), kMapStatus);
}

// Resetting the size to 0 makes ZO40usbReadImage report DV_ERR_NO_MEMORY and makes
// CreateInternalBuffer_Zo40 allocate afresh.
void freeInternalBuffers()
{
    for (uint8_t** b :
         {&s_zo40.Zo40_DataFromPeriph, &s_zo40.Zo40_E13BsignalFromPeriph, &s_zo40.Zo40_CMC7DataBuffer,
          &s_zo40.Zo40_FrontImageFromPeriph, &s_zo40.Zo40_RearImageFromPeriph, &s_zo40.Zo40_FrontImage2FromPeriph}) {
        free(*b);
        *b = nullptr;
    }
    s_zo40.Zo40_CurrentDimBufferDati = 0;
}

// Keeps the buffers when the length matches, otherwise allocates all six or none. For length
// 100000 the data buffer takes 100352 bytes, each signal buffer 391 and each image buffer 50001.
bool CreateInternalBuffer_Zo40(uint32_t length)
{
    if (s_zo40.Zo40_CurrentDimBufferDati == length && s_zo40.Zo40_DataFromPeriph)
        return true;
    freeInternalBuffers();
    // The data buffer takes the whole transfer, which is the length rounded up to 512.
    s_zo40.Zo40_DataFromPeriph = static_cast<uint8_t*>(calloc(zo40::roundUpToPacket(length), 1));
    s_zo40.Zo40_E13BsignalFromPeriph = static_cast<uint8_t*>(calloc(length / 256 + 1, 1));
    s_zo40.Zo40_CMC7DataBuffer = static_cast<uint8_t*>(calloc(length / 256 + 1, 1));
    s_zo40.Zo40_FrontImageFromPeriph = static_cast<uint8_t*>(calloc(length / 2 + 1, 1));
    s_zo40.Zo40_RearImageFromPeriph = static_cast<uint8_t*>(calloc(length / 2 + 1, 1));
    s_zo40.Zo40_FrontImage2FromPeriph = static_cast<uint8_t*>(calloc(length / 2 + 1, 1));
    if (!s_zo40.Zo40_DataFromPeriph || !s_zo40.Zo40_E13BsignalFromPeriph || !s_zo40.Zo40_CMC7DataBuffer ||
        !s_zo40.Zo40_FrontImageFromPeriph || !s_zo40.Zo40_RearImageFromPeriph || !s_zo40.Zo40_FrontImage2FromPeriph) {
        freeInternalBuffers();
        return false;
    }
    s_zo40.Zo40_CurrentDimBufferDati = length;
    return true;
}

// Keeps the non-zero bytes in order and zero-fills the end.
size_t dropZeroBytes(uint8_t* buffer, size_t length)
{
    // {0, 5, 0, 7} becomes {5, 7, 0, 0} and 2 is returned.
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i)
        if (buffer[i])
            buffer[kept++] = buffer[i];
    memset(buffer + kept, 0, length - kept);
    return kept;
}

int ReadImage_Zo40(uint16_t handle, int scanMode, uint32_t length)
{
    // The whole packet-rounded span is zeroed, so bytes the transfer never delivers read as 0.
    memset(s_zo40.Zo40_DataFromPeriph, 0, zo40::roundUpToPacket(length));
    // The separation below runs whatever this reply was; the caller judges the read by the
    // returned code.
    int code = mapped(USB_FilmRead_Zo40(handle, s_zo40.Zo40_DataFromPeriph, length), kMapAfterCommand);
    ravavive::writeDebugFile("BinImage", "DatiLetti.bin", s_zo40.Zo40_DataFromPeriph, length);
    if (!colourMode(scanMode) && !ultravioletMode(scanMode))
        SeparazioneDatiLetti_Zo40(length, s_zo40.Zo40_DataFromPeriph, s_zo40.Zo40_E13BsignalFromPeriph,
                                  s_zo40.Zo40_CMC7DataBuffer, s_zo40.Zo40_FrontImageFromPeriph,
                                  s_zo40.Zo40_RearImageFromPeriph);
    return code;
}

// Once the document command went out the unit may have drawn the slip in: an exchange after it that sends
// nothing, its pipe in doubt, has lost that slip all the same, and says so as a failed transfer.
int afterFeed(int code)
{
    // For example, DV_ERR_UNIT_STUCK becomes DV_ERR_TRANSFER, and DV_OK or any other code passes
    // unchanged.
    return code == DV_ERR_PIPE_IN_DOUBT || code == DV_ERR_UNIT_STUCK ? DV_ERR_TRANSFER : code;
}

// Waits for a document to be laid into the feeder; 0 when one arrived, 1 when none came in time.
int waitForDocument(uint16_t handle)
{
    // Goes by the code rather than the comment above: it returns the mapped code of a failing
    // exchange, DV_OK once the document-present bit is set, or DV_NO_DOCUMENT after the limit. The
    // deadline is tested after each status, so a document found on the last poll still counts.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDocumentWaitLimitMs);
    for (;;) {
        uint8_t status[4] = {};
        int code = 0;
        if (isError(USB_TestUnit_Zo40(handle, 0, nullptr, status, nullptr, nullptr, nullptr), kMapPowerCycleCheck,
                    &code))
            return code;
        if (status[0] & zo40::kDocumentPresent)
            return DV_OK;
        if (std::chrono::steady_clock::now() >= end)
            return DV_NO_DOCUMENT;
        std::this_thread::sleep_for(std::chrono::milliseconds(kDocumentWaitPauseMs));
    }
}

int WmDocHandle_Zo40()
{
    const Zo40DocHandleParams& p = s_zo40.Zo40_pm_dochandle;
    uint8_t status0 = 0;
    // The status byte of this power-cycle check is reused for the feeder test below, so no second
    // exchange is needed.
    if (test_offon_Zo40(s_zo40.Zo40_LSHandle, &status0))
        return s_zo40.DV_Reply;

    // A calibration read that failed at open would leave every image black: try again, and refuse the
    // document when the unit still does not deliver it.
    if (!s_zo40.Zo40_fCoeffScannersRead && !bootFirmware()) {
        s_zo40.Zo40_fCoeffScannersRead =
            LoadCoefficentiScanners_Zo40(s_zo40.Zo40_LSHandle, s_zo40.Zo40_fScannerUV, s_zo40.Zo40_fColorVersion);
        if (!s_zo40.Zo40_fCoeffScannersRead)
            return DV_ERR_HARDWARE;
    }

    // With feeder 0, 'G' refuses at once when no document lies in the feeder and 'W' waits for
    // one; feeder 1 skips both tests.
    if (p.Feeder == 0 && p.WaitTimeout == 'G' && !(status0 & zo40::kDocumentPresent))
        return DV_NO_DOCUMENT;
    if (p.Feeder == 0 && p.WaitTimeout == 'W' && !(status0 & zo40::kDocumentPresent)) {
        int code = waitForDocument(s_zo40.Zo40_LSHandle);
        if (code != DV_OK)
            return code;
    }

    // A slip is drawn in only when its data can be read as its own: with something of an earlier read still
    // waiting, it stays in the feeder.
    int code = mapped(USB_DataPipeClear_Zo40(s_zo40.Zo40_LSHandle), kMapAfterCommand);
    if (code != DV_OK)
        return code;

    // From here on a slip is drawn in: whatever the buffers held belongs to another slip.
    s_zo40.Zo40_fDataWhole = 0;
    // The flags go little-endian into the first four bytes of an otherwise zeroed payload.
    uint32_t flags = Zo40DocumentFlags(p.Stamp, p.Validate, p.Side, p.scanModeToScan, p.Sorter, p.Beep, p.ScanDocType);
    uint8_t payload[zo40::kDocumentPayloadLength] = {};
    zo40::putLe32(payload, flags);
    code = mapped(USB_SetWindow_Zo40(s_zo40.Zo40_LSHandle, payload, sizeof payload, 0, 0), kMapAfterCommand);
    // BUSY is accepted here because the TestUnit that follows waits while the unit is busy.
    if (code != DV_OK && code != DV_BUSY)
        return code;

    uint32_t length = 0;
    code = afterFeed(test_peripheral_Zo40(s_zo40.Zo40_LSHandle, &length));
    TraceText("WmDocHandle( rc = %d), LenData = %d", code, static_cast<int>(length));
    // A jam or a lost unit must end the document here, before a read of megabytes that would never come.
    if (code != DV_OK && code != DV_STATUS_25)
        return code;
    // A length of 0 from the unit is read as the largest transfer, and anything larger is refused
    // before any memory is taken.
    if (length == 0)
        length = zo40::kMaxDataLength;
    if (length > zo40::kMaxDataLength)
        return DV_ERR_TRANSFER;

    if (!CreateInternalBuffer_Zo40(length))
        return DV_ERR_NO_MEMORY;
    code = afterFeed(ReadImage_Zo40(s_zo40.Zo40_LSHandle, p.scanModeToScan, length));
    if (code != DV_OK)
        return code;
    // Set only after a read that succeeded, and cleared before the feed above, so ZO40usbReadImage
    // refuses a slip whose data did not all arrive.
    s_zo40.Zo40_fDataWhole = 1;
    // The images can be built even when this last status fails, since the data is already marked
    // whole.
    return afterFeed(test_peripheral_Zo40(s_zo40.Zo40_LSHandle, nullptr));
}

bool oneOf(int v, std::initializer_list<int> allowed)
{
    for (int a : allowed)
        if (v == a)
            return true;
    return false;
}

} // namespace

// Each option adds its own flag, and values outside the listed cases add nothing: Sorter 1 adds no
// sorter flag and Side 'N' neither side flag. For example, Stamp 1, Beep 1, Validate 0,
// ScanDocType 0, a grey mode, Sorter 0 and Side 'X' give kFlagStamp + kFlagSorter0 + kFlagFront +
// kFlagRear.
uint32_t Zo40DocumentFlags(int16_t Stamp, int16_t Validate, char Side, int16_t ScanMode, int16_t Sorter, int16_t Beep,
                           int16_t ScanDocType)
{
    using namespace zo40;
    uint32_t flags = 0;
    if (Stamp != 0)
        flags += kFlagStamp;
    if (Beep == 0)
        flags += kFlagNoBeep;
    if (Validate == 1)
        flags += kFlagValidate;
    if (ScanDocType == 2)
        flags += kFlagDocType2;
    if (ScanDocType == 3)
        flags += kFlagDocType3;
    if (ultravioletMode(ScanMode))
        flags += kFlagUltraviolet;
    if (Sorter == 0)
        flags += kFlagSorter0;
    if (Sorter == 5)
        flags += kFlagSorter5;
    if (Side == 'X' || Side == 'F')
        flags += kFlagFront;
    if (Side == 'X' || Side == 'B')
        flags += kFlagRear;
    if (ScanDocType == 1)
        flags += kFlagCard;
    if (colourMode(ScanMode))
        flags += kFlagColour;
    return flags;
}

// Each packet of kPacketLength bytes yields 2 bytes at kPacketE13B for e13b, 2 bytes at
// kPacketCMC7 for cmc7, and kPairsPerPacket pairs from kPacketPairs whose even byte goes to front
// and odd byte to rear. A trailing partial packet is dropped. Any output may be null and is then
// skipped.
void SeparazioneDatiLetti_Zo40(uint32_t length, const uint8_t* data, uint8_t* e13b, uint8_t* cmc7, uint8_t* front,
                               uint8_t* rear)
{
    using namespace zo40;
    uint32_t packets = length / kPacketLength;
    for (uint32_t k = 0; k < packets; ++k) {
        const uint8_t* packet = data + kPacketLength * k;
        if (e13b)
            memcpy(e13b + 2 * k, packet + kPacketE13B, 2);
        if (cmc7)
            memcpy(cmc7 + 2 * k, packet + kPacketCMC7, 2);
        for (int i = 0; i < kPairsPerPacket; ++i) {
            // Pair i of packet k lands at index kPairsPerPacket * k + i, so the sides come out as
            // consecutive bytes, packet after packet.
            if (front)
                front[kPairsPerPacket * k + i] = packet[kPacketPairs + 2 * i];
            if (rear)
                rear[kPairsPerPacket * k + i] = packet[kPacketPairs + 2 * i + 1];
        }
    }
    size_t sideBytes = static_cast<size_t>(packets) * kPairsPerPacket;
    size_t signalBytes = length / 256;
    if (front)
        ravavive::writeDebugFile("BinImage", "FrontImage.bin", front, sideBytes);
    if (rear)
        ravavive::writeDebugFile("BinImage", "RearImage.bin", rear, sideBytes);
    if (e13b) {
        ravavive::writeDebugFile("BinImage", "E13Bsignal.bin", e13b, signalBytes);
        // The raw signal is dumped first and then compacted in place, so after the call e13b holds
        // its non-zero bytes first.
        size_t kept = dropZeroBytes(e13b, signalBytes);
        if (kept > 0)
            ravavive::writeDebugFile("BinImage", "E13Bsignal_No_Zeri.bin", e13b, kept);
    }
    if (cmc7) {
        ravavive::writeDebugFile("BinImage", "CMC7data.bin", cmc7, signalBytes);
        // The same compaction applies to the CMC7 bytes, after their raw dump.
        size_t kept = dropZeroBytes(cmc7, signalBytes);
        if (kept > 0)
            ravavive::writeDebugFile("BinImage", "CMC7data_No_Zeri.bin", cmc7, kept);
    }
}

int ZO40usbOpen(DV_HWND, DV_HINSTANCE)
{
    TraceFunction("ZO40_Open inizio", 0, 1);
    // The semaphore is made before the busy check, so even a refused open creates it.
    makeSemaphore();
    if (s_zo40.Zo40_ExecCmd) {
        TraceFunction("ZO40_Open 1", DV_ERR_RUNNING, 2);
        return DV_ERR_RUNNING;
    }
    Busy busy;
    // A second open only raises the count, so each DV_ALREADY_OPEN needs its own close.
    if (s_zo40.Zo40_flg_open) {
        ++s_zo40.Zo40_flg_open;
        TraceFunction("ZO40_Open 3", DV_ALREADY_OPEN, 2);
        return DV_ALREADY_OPEN;
    }
    int rc = WmOpen_Zo40(1, 1, 0, 1);
    TraceFunction("ZO40_Open - end", rc, 2);
    return rc;
}

int ZO40usbClose(DV_HWND)
{
    TraceFunction("ZO40_Close", 0, 1);
    if (s_zo40.Zo40_ExecCmd) {
        TraceFunction("ZO40_Close 1", DV_ERR_RUNNING, 2);
        return DV_ERR_RUNNING;
    }
    Busy busy;
    if (!s_zo40.Zo40_flg_open) {
        TraceFunction("ZO40_Close 4", DV_ERR_NOT_OPEN, 2);
        return DV_ERR_NOT_OPEN;
    }
    int rc = WmClose_Zo40();
    TraceFunction("ZO40_Close - end", rc, 2);
    return rc;
}

// The text buffers are cleared before the exchange, so a failure leaves empty strings; more is
// only cleared here. The pointers are kept in Zo40_pm_identify for WmIdentify_Zo40 to fill.
int ZO40usbIdentify(DV_HWND, unsigned char* config, char* product, char* fwVersion, char* dataFw, char* serialNumber,
                    unsigned char* board, char* inkJetVersion, char* more)
{
    TraceFunction("ZO40_Identify", 0, 1);
    if (s_zo40.Zo40_ExecCmd) {
        TraceFunction("ZO40_Identify 1", DV_ERR_RUNNING, 2);
        return DV_ERR_RUNNING;
    }
    Busy busy;
    if (!s_zo40.Zo40_flg_open) {
        TraceFunction("ZO40_Identify 4", DV_ERR_NOT_OPEN, 2);
        return DV_ERR_NOT_OPEN;
    }
    for (char* text : {product, fwVersion, dataFw, serialNumber, inkJetVersion})
        if (text)
            text[0] = '\0';
    if (board)
        board[0] = 0;
    if (more)
        more[0] = '\0';
    s_zo40.Zo40_pm_identify = {config, product, fwVersion, dataFw, serialNumber, inkJetVersion, board};
    int rc = WmIdentify_Zo40();
    TraceFunction("ZO40_Identify", rc, 2);
    return rc;
}

// Neither checks the busy flag or the open count nor sets Busy. The outputs are written whatever
// the reply.
int ZO40usbPeripheralStatus(DV_HWND, unsigned char* senseKey, unsigned char* statusBytes)
{
    TraceFunction("ZO40_PeripheralStatus", 0, 1);
    uint8_t sense = 0;
    uint8_t status[4] = {};
    int rc = mapped(USB_TestUnit_Zo40(s_zo40.Zo40_LSHandle, 0, &sense, status, nullptr, nullptr, nullptr), kMapStatus);
    if (senseKey)
        *senseKey = sense;
    if (statusBytes)
        memcpy(statusBytes, status, 4);
    if (senseKey || statusBytes) {
        char line[160] = "";
        size_t used = 0;
        // snprintf returns the length it wanted, which can exceed the 160-byte line, so the test
        // below keeps the second part from writing past the end.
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
    if (s_zo40.Zo40_ExecCmd) {
        TraceFunction("ZO40_DocHandle", DV_ERR_RUNNING, 2);
        return DV_ERR_RUNNING;
    }
    Busy busy;
    // Each option is checked in turn before the open count, so an option error is reported even
    // when the unit is closed.
    if (!oneOf(Stamp, {0, 1}))
        return DV_ERR_STAMP;
    // Printing on the document (Validate 1 and 2) needs a print string, which this library never loads: a
    // document asked to be printed on is refused before it is fed, rather than scanned without the print.
    if (Validate != 0)
        return DV_ERR_VALIDATE;
    if (!oneOf(CodeLine, {0, 1, 15, 16}))
        return DV_ERR_CODE_LINE;
    if (!oneOf(Side, {'X', 'F', 'B', 'N'}))
        return DV_ERR_SIDE;
    // The scan modes this library builds images for; the others of the unit's list (black and white,
    // 120 and 240 dpi, colour, ultraviolet) are refused as the option's error.
    if (!oneOf(ScanMode, {DV_SCAN_GREY16_200, DV_SCAN_GREY256_200, DV_SCAN_GREY16_300, DV_SCAN_GREY256_300}))
        return DV_ERR_SCAN_MODE;
    if (!oneOf(Feeder, {0, 1}))
        return DV_ERR_FEEDER;
    if (!oneOf(ScanDocType, {0, 1, 2, 3}))
        return DV_ERR_SCAN_DOC_TYPE;
    if (!oneOf(Sorter, {0, 1, 5}))
        return DV_ERR_SORTER;
    if (!oneOf(WaitTimeout, {'G', 'W'}))
        return DV_ERR_WAIT_TIMEOUT;
    if (!oneOf(Beep, {0, 1}))
        return DV_ERR_BEEP;
    s_zo40.Zo40_fConvertInBW = s_zo40.Zo40_fConvertTo120 = s_zo40.Zo40_fConvertTo240 = 0;
    s_zo40.Zo40_pm_dochandle = {Stamp,    Validate, CodeLine, Sorter,      Side,       ScanMode,
                                ScanMode, Feeder,   Beep,     WaitTimeout, ScanDocType};
    int rc = DV_ERR_NOT_OPEN;
    if (s_zo40.Zo40_flg_open) {
        // The charge test comes first, so a low condenser refuses the document before any feed.
        rc = TestBatteryLevel_Zo40(s_zo40.Zo40_LSHandle);
        if (rc == DV_OK)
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
    if (s_zo40.Zo40_ExecCmd) {
        TraceFunction("ZO40_ReadImage", DV_ERR_RUNNING, 2);
        return DV_ERR_RUNNING;
    }
    Busy busy;
    if (!oneOf(ClearBlack, {0, 1, 2}))
        return DV_ERR_CLEAR_BLACK;
    if (!oneOf(Side, {'F', 'B', 'X'}))
        return DV_ERR_SIDE;
    // The caller's handles are cleared after the two option checks, so they read 0 on every later
    // failure.
    for (DV_HIMAGE* h : {FrontImage, BackImage, FrontImage2, BackImage2})
        if (h)
            *h = 0;
    s_zo40.Zo40_pm_readimage = {ClearBlack, Side, FrontImage, BackImage, FrontImage2, BackImage2};
    if (!s_zo40.Zo40_flg_open) {
        TraceFunction("ZO40_ReadImage", DV_ERR_NOT_OPEN, 2);
        return DV_ERR_NOT_OPEN;
    }
    TraceText("WmReadImage() - inizio");
    // No document read yet: nothing to build from. The last slip's data not whole: its transfer failed.
    int rc = s_zo40.Zo40_CurrentDimBufferDati == 0 ? DV_ERR_NO_MEMORY : DV_ERR_TRANSFER;
    if (s_zo40.Zo40_CurrentDimBufferDati != 0 && s_zo40.Zo40_fDataWhole) {
        const Zo40ReadImageParams& r = s_zo40.Zo40_pm_readimage;
        rc = Smazzatura_Zo40(s_zo40, s_zo40.Zo40_FrontImageFromPeriph, s_zo40.Zo40_RearImageFromPeriph,
                             s_zo40.Zo40_FrontImage2FromPeriph, s_zo40.Zo40_CurrentDimBufferDati, r.Side,
                             s_zo40.Zo40_pm_dochandle.scanModeToScan, r.ClearBlack, 1,
                             s_zo40.Zo40_pm_dochandle.ScanDocType, r.front, r.back, r.front2);
    }
    TraceFunction("ZO40_ReadImage end", rc, 2);
    return rc;
}

int ZO40usbReset(DV_HWND, char resetType)
{
    TraceFunction("ZO40_Reset", static_cast<unsigned char>(resetType), 1);
    if (s_zo40.Zo40_ExecCmd) {
        TraceFunction("ZO40_Reset", DV_ERR_RUNNING, 2);
        return DV_ERR_RUNNING;
    }
    Busy busy;
    // kResetNothing is stored and returns DV_OK without any exchange with the unit.
    if (resetType != '0' && resetType != '1' && resetType != kResetNothing)
        return DV_ERR_RESET_TYPE;
    int rc = DV_ERR_NOT_OPEN;
    if (s_zo40.Zo40_flg_open) {
        s_zo40.Zo40_pm_reset = resetType;
        rc = DV_OK;
        if (s_zo40.Zo40_pm_reset != kResetNothing)
            rc = mapped(USB_Reset_Zo40(s_zo40.Zo40_LSHandle, s_zo40.Zo40_pm_reset), kMapAfterCommand);
    }
    TraceFunction("ZO40_Reset", rc, 2);
    return rc;
}

// Clears the busy flag and, when the unit is open, sets the count to 1 so that WmClose_Zo40
// reaches the unit once whatever the count was. Assigning a default Zo40State also clears the
// calibration flag, so the next open reloads the coefficients. s_autoSem40 lives outside s_zo40
// and stays open.
void Zo40ResetDriver()
{
    s_zo40.Zo40_ExecCmd = 0;
    if (s_zo40.Zo40_flg_open > 0) {
        s_zo40.Zo40_flg_open = 1;
        WmClose_Zo40();
    }
    freeInternalBuffers();
    s_zo40 = Zo40State{};
}
