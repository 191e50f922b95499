#include "Va100Driver.h"

#include "Trace.h"
#include "Va100Image.h"
#include "Va100Protocol.h"
#include "Va100Transport.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <thread>

using namespace va100;

Va100State Va100;

namespace {

constexpr uint64_t kSmallMemory = 0x400000;
constexpr uint64_t kLargeMemory = 0x800000;
constexpr size_t kRawBufferSize = 32u << 20;
constexpr int kTestUnitBusyPauseMs = 30;
constexpr char kResetType = '0';
constexpr int kLoadReason = 1;
constexpr int kUnloadReason = 2;
constexpr int kPpm100Dpi = 3937;
constexpr int kPpm200Dpi = 7874;

enum RecordState : int16_t
{
    Free = 0,
    BothSidesToRead = 1,
    OneSideToRead = 2,
    Read = 3
};

// Set for the run of one entry function; cleared on every way out.
class Busy
{
public:
    Busy() { Va100.Va100_ExecCmd = 1; }
    ~Busy() { Va100.Va100_ExecCmd = 0; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

bool oneOf(int v, std::initializer_list<int> allowed)
{
    for (int a : allowed)
        if (v == a)
            return true;
    return false;
}

// Maps a transport reply into VA100_Reply; true when it is an error.
bool isError(int16_t reply, int mode)
{
    Va100.CsuReply = reply;
    return HandCsuApiErr(reply, mode, &Va100.VA100_Reply) != 0;
}

// An image ReadData with any reply but 0 delivered no data (or not all of it), also when the unit only
// said it is busy or answered status 25, which are no errors elsewhere: the image is not there, and a
// bitmap built from the empty or half-filled buffer would be an all-black or a cut slip. The document's
// record is left as it was, so the next read of the same number reads it.
int imageReadFailed(int16_t reply)
{
    if (!isError(reply, kMapCommand))
        Va100.VA100_Reply = DV_ERR_TRANSFER;
    return Va100.VA100_Reply;
}

// Bytes moved per stored byte: the unit converts on the way out to 16 grey levels or to 100 dpi.
uint32_t transferDivisor(int scanMode)
{
    switch (scanMode) {
    case 2:
        return 8;
    case 3:
        return 2;
    case 4:
    case 10:
    case 12:
        return 4;
    default:
        return 1;
    }
}

int pelsPerMeter(int scanMode)
{
    return oneOf(scanMode, {2, 4, 10, 12}) ? kPpm100Dpi : kPpm200Dpi;
}

// Sub-model and capabilities from the product text.
void setSubModel()
{
    Va100State& s = Va100;
    const char* p = s.ProductID;
    const char c9 = p[8], c10 = p[9];
    if (strncmp(p, "VA100COLOR", 10) == 0) {
        memset(s.ProductID, 0, sizeof s.ProductID);
        memcpy(s.ProductID, "VA100/4_", 8);
        s.Type_VA100 = 104;
    } else if (strncmp(p, "VA100USB", 8) == 0) {
        s.Type_VA100 = 101;
    } else if (strncmp(p, "VA100RS_", 8) == 0) {
        s.Type_VA100 = 102;
    } else if (strncmp(p, "VA100/3_", 8) == 0) {
        s.Type_VA100 = 103;
        if (c9 == 'I' && c10 >= '2')
            s.f15CharForInch = 1;
        if ((c9 == '4' && c10 >= '5') || oneOf(c9, {'5', 'J', 'L', 'N'}))
            s.f15CharForInch = s.fSerialNumber = 1;
        if (c9 == 'P' && c10 >= 'R')
            s.fSerialNumber = 1;
    } else if (strncmp(p, "VA100/4_", 8) == 0) {
        s.Type_VA100 = 104;
    } else if (strncmp(p, "VA100/5_", 8) == 0) {
        s.Type_VA100 = 105;
        if (c9 >= '1')
            s.fSerialNumber = 1;
    } else if (strncmp(p, "VA100/7_", 8) == 0) {
        s.Type_VA100 = 107;
        s.f15CharForInch = s.fSerialNumber = 1;
        if (c9 > '0' || (c9 == '0' && c10 >= 'B'))
            s.Va100_fMOCRenabled = 1;
        if (c9 > '0' || (c9 == '0' && c10 >= 'C'))
            s.Va100_fNewDoubleLeafing = 1;
    } else if (strncmp(p, "VA100/8_", 8) == 0) {
        s.Type_VA100 = 108;
        s.f15CharForInch = s.fSerialNumber = s.Va100_fMOCRenabled = 1;
    }
}

void ClearTableImages()
{
    for (Va100DocRecord& r : Va100.infoDoc) {
        r.state = Free;
        r.frontAddress = r.frontEnd = r.rearAddress = r.rearEnd = 0;
    }
    Va100.FreePerifMemory = Va100.AmountPerifMemory;
}

// A scan that failed part-way may have left a document in the unit's memory, or not: where the next one
// will start is no longer known, and a record built from the table would run from a position the unit no
// longer keeps, over another slip's image. The table is emptied and the unit must be reset before the next
// document is fed.
void loseMemoryTrack()
{
    ClearTableImages();
    Va100.Va100_fMemoryUnsure = 1;
}

// A reset empties the unit's memory and so the document table. One that failed on the bus or that the unit
// refused may have emptied it or not: the table is emptied all the same, and until a reset goes through
// the driver feeds no document. True when the reset failed (the reply is in VA100_Reply).
bool resetUnit(char resetType, int mode)
{
    const bool failed = isError(PERIPH_Reset(Va100.Va100_LSHandle, resetType), mode);
    ClearTableImages();
    Va100.Va100_fMemoryUnsure = failed ? 1 : 0;
    return failed;
}

int WmOpen_Va100()
{
    Va100State& s = Va100;
    s.Type_VA100 = 0;
    memset(s.Config_Ls, 0, sizeof s.Config_Ls);
    memset(s.ProductID, 0, sizeof s.ProductID);
    memset(s.Data_Fw, 0, sizeof s.Data_Fw);
    memset(s.InkJetID, 0, sizeof s.InkJetID);
    memset(s.LemaID, 0, sizeof s.LemaID);
    memset(s.SerialNr, 0, sizeof s.SerialNr);
    memset(s.BoardAndFPGANr, 0, sizeof s.BoardAndFPGANr);
    s.fSerialNumber = s.f15CharForInch = s.Va100_fNewDoubleLeafing = s.Va100_fMOCRenabled = 0;
    TraceText("WmOpen_Va100 inizio");

    int16_t reply = PERIPH_Open(&s.DVHandle100, s.Config_Ls, s.ProductID, s.Data_Fw, s.InkJetID, s.LemaID, s.SerialNr,
                                s.BoardAndFPGANr, kProduct, 1);
    s.Va100_LSHandle = s.DVHandle100;
    TraceText("WmOpen_Va100(Va100_LSHandle = %d) - USB_Open_Va100( reply = %d - Va100_ProductID = %s, Va100_Data_Fw = "
              "%s)",
              s.Va100_LSHandle, reply, s.ProductID, s.Data_Fw);
    const bool failed = isError(reply, kMapOpen);
    TraceText("WmOpen_Va100() - rc %d", failed ? s.VA100_Reply : 0);
    if (failed)
        return s.VA100_Reply;

    s.fOCRPresent = (s.Config_Ls[0] & kConfigOwnCodeLineReader) != 0;
    setSubModel();
    s.AmountPerifMemory = (s.Type_VA100 == 103 || s.Type_VA100 == 104) ? kSmallMemory : kLargeMemory;

    const int rc = resetUnit(kResetType, kMapCommand) ? DV_RESET_FAILED : DV_OK;
    ++s.Va100_flg_open;
    return rc;
}

int WmClose()
{
    isError(PERIPH_Close(Va100.DVHandle100), kMapCommand);
    Va100.Va100_flg_open = 0;
    return Va100.VA100_Reply;
}

// The unit's texts with their terminating zero; the caller's outputs hold 13 bytes.
void copyText(char* out, const char* text, size_t size)
{
    if (!out)
        return;
    const size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = '\0';
}

int WmIdentify(unsigned char* config, char* productId, char* dataFw, char* lemaId, char* inkJetId, char* serialNr,
               unsigned char* board)
{
    const Va100State& s = Va100;
    if (config) {
        config[0] = 'D';
        memcpy(config + 1, s.Config_Ls, sizeof s.Config_Ls);
    }
    copyText(productId, s.ProductID, 13);
    copyText(dataFw, s.Data_Fw, 13);
    copyText(lemaId, s.LemaID, 13);
    copyText(inkJetId, s.InkJetID, 13);
    if (s.fSerialNumber)
        copyText(serialNr, s.SerialNr, 13);
    if (board && (s.Type_VA100 == 107 || s.Type_VA100 == 108))
        memcpy(board, s.BoardAndFPGANr, 2);
    return DV_OK;
}

// Run before every document and every image read: a unit that was switched off and on is reset and its
// memory (and so the document table) is empty. 0 when the unit is ready, 1 when the check failed (the
// reply is in VA100_Reply).
int test_offon(uint8_t* status0)
{
    uint8_t sense = 0, status[4] = {};
    if (isError(SCSILS_ReqSense(Va100.Va100_LSHandle, &sense, status), kMapFeederEmptyIsNoError))
        return 1;
    *status0 = status[0];
    if ((status[0] & kPowerCycled) && resetUnit(kResetType, kMapStatus))
        return 1;
    return 0;
}

// The stored length between two memory positions, across the end of the circular memory.
uint64_t circularLength(uint64_t from, uint64_t to)
{
    return to >= from ? to - from : to + Va100.AmountPerifMemory - from;
}

// Where the unit stored the document just scanned, into record `index`. The reply is the mapped
// TestUnit reply, or the error that ended the exchange. Until the unit has said where the document ends,
// the record holds no image; an exchange that fails or tells nothing usable leaves the driver without
// knowing where the unit put the document (loseMemoryTrack).
int ExecTestUnit(int index, bool linearMemory)
{
    Va100State& s = Va100;
    Va100DocRecord& rec = s.infoDoc[index];
    const Va100DocRecord& previous = s.infoDoc[(index + kVa100Documents - 1) % kVa100Documents];
    rec.frontAddress = rec.frontEnd = rec.rearAddress = rec.rearEnd = previous.frontEnd;
    rec.frontLength = rec.rearLength = 0;
    auto lost = [](int code) {
        loseMemoryTrack();
        return code;
    };

    int16_t reply = SCSILS_TestUnit(s.Va100_LSHandle);
    while (reply == BUSY) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTestUnitBusyPauseMs));
        reply = SCSILS_TestUnit(s.Va100_LSHandle);
    }
    if (isError(reply, kMapOpen))
        return lost(s.VA100_Reply);
    const int testUnitReply = s.VA100_Reply;
    if (testUnitReply != DV_OK && testUnitReply != DV_STATUS_25)
        return lost(testUnitReply);

    uint16_t ready = 0;
    uint32_t frontWord = 0, rearWord = 0;
    if (isError(SCSILS_GetDataStat(s.Va100_LSHandle, 0, &ready, &frontWord, &rearWord), kMapOpen))
        return lost(s.VA100_Reply);

    // The unit says nothing of this document; it may have stored it all the same.
    if (ready == 0 && frontWord == 0 && rearWord == 0)
        return lost(testUnitReply);
    // The words come from the unit and become lengths and addresses of reads into fixed buffers: a word
    // beyond the unit memory is a fault of the exchange, not a position.
    if (linearMemory) {
        if (frontWord > s.AmountPerifMemory || rearWord > s.AmountPerifMemory)
            return lost(DV_ERR_TRANSFER);
        rec.frontAddress = rec.rearAddress = 0;
        rec.frontEnd = rec.frontLength = frontWord;
        rec.rearEnd = rec.rearLength = rearWord;
        s.FreePerifMemory = s.AmountPerifMemory;
        return testUnitReply;
    }
    const uint64_t writePosition = frontWord != 0 ? frontWord : rearWord;
    if (writePosition >= s.AmountPerifMemory)
        return lost(DV_ERR_TRANSFER);
    rec.frontEnd = rec.rearEnd = writePosition;
    rec.frontLength = rec.rearLength = circularLength(rec.frontAddress, rec.frontEnd);
    s.FreePerifMemory = s.FreePerifMemory > rec.frontLength ? s.FreePerifMemory - rec.frontLength : 0;
    return testUnitReply;
}

int DocHandle(const Va100DocHandleParams& p)
{
    const uint32_t flags =
        Va100DocumentFlags(p.Stamp, p.Validate, p.CodeLine, p.Side, p.scanModeToScan, p.Feeder, p.Sorter, p.Beep);
    const uint8_t payload[kPayloadLength] = {static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8),
                                             static_cast<uint8_t>(flags >> 16), static_cast<uint8_t>(flags >> 24), 0};
    if (isError(SCSILS_SetWindow(Va100.Va100_LSHandle, payload, sizeof payload, 0), kMapCommand))
        return Va100.VA100_Reply;
    return DV_OK;
}

int WmDocHandle_Va100()
{
    Va100State& s = Va100;
    const Va100DocHandleParams& p = s.Va100_pm_dochandle;
    s.Va100_LSHandle = s.DVHandle100;
    uint8_t status0 = 0;
    if (test_offon(&status0))
        return s.VA100_Reply;

    const uint8_t waiting = kDocumentInFeeder | kDocumentReady;
    if (p.WaitTimeout == 'G' && p.Feeder == 0 && (status0 & waiting) != waiting)
        return DV_NO_DOCUMENT;

    TraceText("WmDocHandle_Va100 - Va100_FreePerifMemory = %d, Va100_MaxDimDocument = %d",
              static_cast<int>(s.FreePerifMemory), static_cast<int>(s.Va100_MaxDimDocument));
    if (s.FreePerifMemory < s.Va100_MaxDimDocument)
        return DV_MEMORY_FULL;

    // The colour and black-and-white modes that also take linear memory are refused at the option check.
    // After a failed scan or reset the unit is reset first, so that the document starts where the table
    // says; a unit that does not reset feeds nothing.
    const bool linearMemory = s.fOCRPresent != 0;
    if ((linearMemory || s.Va100_fMemoryUnsure) && resetUnit(kResetType, kMapCommand))
        return s.VA100_Reply;
    // Nor is a slip fed while something of an earlier read may still wait on the data endpoint: its image
    // would be read behind it. The slip stays in the feeder.
    if (isError(SCSILS_DataPipeClear(s.Va100_LSHandle), kMapCommand))
        return s.VA100_Reply;

    // The flags word may have reached the unit even when its answer did not come back.
    int rc = DocHandle(p);
    if (rc != DV_OK) {
        loseMemoryTrack();
        return rc;
    }

    // From here on the unit may have drawn the slip in: an exchange that sends nothing, its pipe in doubt,
    // has lost that slip all the same, and says so as a failed transfer.
    const int index = static_cast<int>(s.IndexEntryImageDH % kVa100Documents);
    rc = ExecTestUnit(index, linearMemory);
    if (rc == DV_ERR_PIPE_IN_DOUBT || rc == DV_ERR_UNIT_STUCK)
        rc = DV_ERR_TRANSFER;
    Va100DocRecord& rec = s.infoDoc[index];
    if (p.Side == 'X')
        rec.state = BothSidesToRead;
    else if (p.Side == 'F' || p.Side == 'B')
        rec.state = OneSideToRead;
    rec.NrDoc = s.IndexEntryImageDH;
    rec.scanMode = p.scanModeToScan;
    rec.side = p.Side;
    *p.NrDoc = static_cast<long>(s.IndexEntryImageDH);
    s.lastRecordIndex = index;
    ++s.IndexEntryImageDH;
    return rc;
}

bool rawBuffersReady()
{
    Va100State& s = Va100;
    if (!s.FrontImageFromPeriph)
        s.FrontImageFromPeriph = static_cast<uint8_t*>(malloc(kRawBufferSize));
    if (!s.BackImageFromPeriph)
        s.BackImageFromPeriph = static_cast<uint8_t*>(malloc(kRawBufferSize));
    return s.FrontImageFromPeriph && s.BackImageFromPeriph;
}

// One side read in two parts: the first columns whole, to measure the longest useful column, and the rest
// already cut by the unit to that length. Only the 200-dpi and 100-dpi grey modes have a first part.
struct CutPart
{
    uint32_t firstBytes; // transferred bytes of the first part
    uint32_t columns;
    uint32_t columnBytes; // transferred bytes of one column
};

bool cutPartOf(int scanMode, CutPart* part)
{
    switch (scanMode) {
    case 2:
        *part = {50244, 237, 212};
        return true;
    case 3:
        *part = {200976, 474, 424};
        return true;
    case 4:
        *part = {100488, 237, 424};
        return true;
    case 5:
    case 11:
        *part = {401952, 474, 848};
        return true;
    default:
        return false;
    }
}

// The stored form of a transferred count (columns, column length, bytes) by scan mode.
struct StoredScale
{
    uint32_t columns, columnLength, bytes;
};

StoredScale storedScale(int scanMode)
{
    switch (scanMode) {
    case 2:
        return {2, 4, 8};
    case 3:
        return {1, 2, 2};
    case 4:
        return {2, 2, 4};
    default:
        return {1, 1, 1};
    }
}

int readCut(uint8_t* raw, char side, int scanMode, uint64_t address, uint64_t length, const CutPart& part,
            uint32_t* rawLength, uint32_t* columnLength)
{
    Va100State& s = Va100;
    const int ppm = pelsPerMeter(scanMode);
    TraceText("ReadImage_Va100() - Prima di SCSILS_FilmRead()");
    int16_t reply = SCSILS_FilmRead(s.Va100_LSHandle, raw, side, scanMode, ppm, static_cast<uint32_t>(address), 0,
                                    kColumnBytes, part.firstBytes, 0);
    TraceText("ReadImage_Va100() - SCSILS_FilmRead( rc = %d )", reply);
    if (reply != 0)
        return imageReadFailed(reply);

    uint32_t cut = part.columnBytes;
    ClearBlackImage(raw, part.columns, &cut, scanMode);
    const StoredScale scale = storedScale(scanMode);
    const uint32_t storedColumns = part.columns * scale.columns;
    uint32_t storedCut = cut * scale.columnLength;
    const uint64_t storedFirst = static_cast<uint64_t>(part.firstBytes) * scale.bytes;
    storedCut = (storedCut + 7) / 8 * 8;
    const uint64_t sideColumns = length / kColumnBytes;
    const uint64_t skipped = (kColumnBytes - storedCut) * (sideColumns - storedColumns);
    const uint32_t firstLength = storedColumns * storedCut / scale.bytes;
    const uint32_t newColumnBytes = storedCut / scale.columnLength;
    ShiftImage(raw, newColumnBytes, part.columns, scanMode);

    const uint64_t remaining = (length - skipped - storedFirst) / transferDivisor(scanMode);
    uint64_t rest = address + storedFirst;
    if (rest >= s.AmountPerifMemory)
        rest -= s.AmountPerifMemory;
    TraceText("ReadImage - PeriphImage = %#lx, *ImageLen = %d, DiffImage = %d", static_cast<unsigned long>(rest),
              static_cast<int>(remaining), static_cast<int>(skipped));
    if (remaining > 0) {
        reply = SCSILS_FilmRead(s.Va100_LSHandle, raw + firstLength, side, scanMode, ppm, static_cast<uint32_t>(rest),
                                0, static_cast<uint16_t>(storedCut), static_cast<uint32_t>(remaining), 0);
        if (reply != 0)
            return imageReadFailed(reply);
    }
    *rawLength = firstLength + static_cast<uint32_t>(remaining);
    *columnLength = ppm == kPpm100Dpi ? storedCut / 2 : storedCut;
    return DV_OK;
}

// Reads one side of a record out of the unit memory into its raw buffer.
int ReadImage(Va100DocRecord& rec, char side, int clearBlack, uint32_t* rawLength, uint32_t* columnLength)
{
    Va100State& s = Va100;
    TraceText("ReadImage_Va100() - inizio");
    uint8_t* raw = side == 'F' ? s.FrontImageFromPeriph : s.BackImageFromPeriph;
    memset(raw, 0, kRawBufferSize);
    const uint64_t length = side == 'F' ? rec.frontLength : rec.rearLength;
    const int ppm = pelsPerMeter(rec.scanMode);
    uint64_t address = side == 'F' ? rec.frontAddress : rec.rearAddress;
    if (address >= s.AmountPerifMemory)
        address -= s.AmountPerifMemory;
    // A document without data has no image; a read of nothing would leave the unit's answer queued for the
    // next slip's read.
    if (length / transferDivisor(rec.scanMode) == 0) {
        TraceText("ReadImage_Va100() - no data for NrDoc = %ld", static_cast<long>(rec.NrDoc));
        return kEmptyImage;
    }

    CutPart part{};
    const bool cutRead =
        clearBlack == 1 && (s.Type_VA100 == 101 || s.Type_VA100 == 102) && cutPartOf(rec.scanMode, &part);
    // A side no longer than the first part has nothing to cut: it is read whole.
    const bool longEnough =
        cutRead && length > static_cast<uint64_t>(part.firstBytes) * storedScale(rec.scanMode).bytes;
    if (longEnough) {
        int rc = readCut(raw, side, rec.scanMode, address, length, part, rawLength, columnLength);
        if (rc != DV_OK)
            return rc;
    } else {
        const uint32_t count = static_cast<uint32_t>(length / transferDivisor(rec.scanMode));
        TraceText("ReadImage - PeriphImage = %#lx, *ImageLen = %d, DiffImage = %d", static_cast<unsigned long>(address),
                  static_cast<int>(count), 0);
        int16_t reply = SCSILS_FilmRead(s.Va100_LSHandle, raw, side, rec.scanMode, ppm, static_cast<uint32_t>(address),
                                        0, kColumnBytes, count, 0);
        if (reply != 0)
            return imageReadFailed(reply);
        *rawLength = count;
        *columnLength = ppm == kPpm100Dpi ? kColumnBytes / 2 : kColumnBytes;
    }

    if (rec.state == BothSidesToRead) {
        rec.state = OneSideToRead;
    } else if (rec.state == OneSideToRead) {
        s.FreePerifMemory += rec.frontLength;
        if (s.FreePerifMemory > s.AmountPerifMemory)
            s.FreePerifMemory = s.AmountPerifMemory;
        rec.state = Read;
    }
    TraceText("ReadImage_Va100() - Fine");
    return DV_OK;
}

int WmReadImage_Va100()
{
    Va100State& s = Va100;
    const Va100ReadImageParams& p = s.Va100_pm_readimage;
    s.Va100_LSHandle = s.DVHandle100;
    uint8_t status0 = 0;
    if (test_offon(&status0))
        return s.VA100_Reply;

    const int index = static_cast<int>(p.NrDoc % kVa100Documents);
    Va100DocRecord& rec = s.infoDoc[index];
    TraceText("WmReadImage_Va100() - Va100_pm_readimage.NrDoc = %ld, ii = %d, Va100_infoDoc[ii].NrDoc = %ld",
              static_cast<long>(p.NrDoc), index, static_cast<long>(rec.NrDoc));
    if (rec.NrDoc != p.NrDoc || !oneOf(rec.state, {BothSidesToRead, OneSideToRead, Read})) {
        TraceText("WmReadImage_Va100() - Error = %d", DV_ERR_NO_SUCH_DOCUMENT);
        return DV_ERR_NO_SUCH_DOCUMENT;
    }
    if (!rawBuffersReady())
        return DV_ERR_NO_MEMORY;

    uint32_t frontLength = 0, frontColumn = 0, rearLength = 0, rearColumn = 0;
    bool frontRead = false, rearRead = false;
    TraceText("WmReadImage_Va100() - if Fronte");
    if ((p.Side == 'F' || p.Side == 'X') && (rec.side == 'F' || rec.side == 'X')) {
        int rc = ReadImage(rec, 'F', p.ClearBlack, &frontLength, &frontColumn);
        if (rc != DV_OK)
            return rc;
        frontRead = true;
    }
    TraceText("WmReadImage_Va100() - if Retro");
    if ((p.Side == 'B' || p.Side == 'X') && (rec.side == 'B' || rec.side == 'X')) {
        int rc = ReadImage(rec, 'B', p.ClearBlack, &rearLength, &rearColumn);
        if (rc != DV_OK)
            return rc;
        rearRead = true;
    }
    TraceText("WmReadImage_Va100() - if colori");

    int rc = DV_OK;
    TraceText("WmReadImage_Va100() - if smazzatura fronte");
    if (frontRead && p.front)
        rc = Smazzatura(frontLength, frontColumn, s.FrontImageFromPeriph, p.front, p.front2, rec.scanMode,
                        kSmazzaturaFront, p.ClearBlack);
    TraceText("WmReadImage_Va100() - if Smazzatura Retro");
    if (rc == DV_OK && rearRead && p.back)
        rc = Smazzatura(rearLength, rearColumn, s.BackImageFromPeriph, p.back, p.back2, rec.scanMode, kSmazzaturaRear,
                        p.ClearBlack);
    TraceText("WmReadImage_Va100( rc = %d ) - fine", rc);
    return rc;
}

int WmReset(char resetType)
{
    return resetUnit(resetType, kMapCommand) ? Va100.VA100_Reply : DV_OK;
}

} // namespace

uint32_t Va100DocumentFlags(int16_t Stamp, int16_t Validate, int16_t CodeLine, char Side, int16_t ScanMode,
                            int16_t Feeder, int16_t Sorter, int16_t Beep)
{
    uint32_t flags = 0;
    if (Stamp != 0)
        flags += 0x100;
    if (Beep == 0)
        flags += 0x200;
    if (Validate != 0)
        flags += 0x400;
    if (Feeder == 0)
        flags += 0x2000;
    if (oneOf(CodeLine, {1, 15, 22}))
        flags += 0x100000;
    if (CodeLine == 21 || CodeLine == 22)
        flags += 0x1000000;
    if (Side == 'F' || Side == 'X')
        flags += 0x30000;
    if (Side == 'B' || Side == 'X')
        flags += 0xC0000;
    if (Side != 'N') {
        if (ScanMode == 1)
            flags += 0x800;
        if (ScanMode == 6)
            flags += 0x1800;
        if (ScanMode >= 10 && ScanMode <= 13)
            flags += 0x1000;
    }
    if (Sorter == 0)
        flags += 0x4000;
    if (Sorter == 5)
        flags += 0x8000;
    return flags;
}

int Va100_DllMain(int reason)
{
    Va100State& s = Va100;
    if (reason == kLoadReason && !s.AutoSem100) {
        s.AutoSem100 = sem_open("/Va100_mutex", O_CREAT, 0600, 0);
        if (s.AutoSem100 == SEM_FAILED) {
            s.AutoSem100 = nullptr;
            LastSavedErrno = errno;
            TraceText("DllMain_Va100() - sem_open( reply = %d )", LastSavedErrno);
            return -1;
        }
        int value = 0;
        sem_getvalue(s.AutoSem100, &value);
        TraceText("DllMain_Va100() - AutoSem100 = %d", value);
    } else if (reason == kUnloadReason && s.AutoSem100) {
        sem_close(s.AutoSem100);
        s.AutoSem100 = nullptr;
    }
    return 1;
}

void Va100ResetDriver()
{
    Va100.Va100_ExecCmd = 0;
    if (Va100.Va100_flg_open > 0)
        VA100usbClose(nullptr, 'S');
    free(Va100.FrontImageFromPeriph);
    free(Va100.BackImageFromPeriph);
    Va100 = Va100State{};
    setVa100BusyWaitLimit(60000);
}

int VA100usbOpen(DV_HWND, DV_HINSTANCE, char Type_com)
{
    TraceFunction("VA100_Open", 0, 1);
    if (Va100.Va100_ExecCmd)
        return DV_ERR_RUNNING;
    Busy busy;
    if (Type_com != 'S' && Type_com != 'T')
        return kBadChannel;
    if (Va100.Va100_flg_open)
        return DV_ALREADY_OPEN;
    int rc = WmOpen_Va100();
    if (rc == DV_OK && !Va100.Va100_fLoadLibrary) {
        Va100_DllMain(kLoadReason);
        Va100.Va100_fLoadLibrary = 1;
    }
    TraceFunction("VA100_Open", rc, 2);
    return rc;
}

int VA100usbClose(DV_HWND, char Type_com)
{
    TraceFunction("VA100_Close", 0, 1);
    if (Va100.Va100_ExecCmd)
        return DV_ERR_RUNNING;
    Busy busy;
    if (Type_com != 'S')
        return kBadChannel;
    if (!Va100.Va100_flg_open)
        return DV_ERR_NOT_OPEN;
    int rc = WmClose();
    if (Va100.Va100_fLoadLibrary) {
        Va100_DllMain(kUnloadReason);
        Va100.Va100_fLoadLibrary = 0;
    }
    TraceFunction("VA100_Close", rc, 2);
    return rc;
}

int VA100usbIdentifyEx(DV_HWND, char, unsigned char* config, char* productId, char* dataFw, char* lemaId,
                       char* inkJetId, char* serialNr, unsigned char* board)
{
    TraceFunction("VA100_Identify", 0, 1);
    if (Va100.Va100_ExecCmd)
        return DV_ERR_RUNNING;
    Busy busy;
    if (!Va100.Va100_flg_open)
        return DV_ERR_NOT_OPEN;
    int rc = WmIdentify(config, productId, dataFw, lemaId, inkJetId, serialNr, board);
    TraceFunction("VA100_Identify", rc, 2);
    return rc;
}

int VA100usbPeripheralStatus(DV_HWND, unsigned char* senseKey, unsigned char* statusBytes)
{
    TraceFunction("VA100_PeripheralStatus", 0, 1);
    HandCsuApiErr(SCSILS_ReqSense(Va100.DVHandle100, senseKey, statusBytes), kMapStatus, &Va100.VA100_Reply);
    TraceFunction("VA100_PeripheralStatus", Va100.VA100_Reply, 2);
    return Va100.VA100_Reply;
}

int VA100usbDocHandle(DV_HWND, char Type_com, int16_t Stamp, int16_t Validate, int16_t CodeLine, char Side,
                      int16_t ScanMode, int16_t Feeder, int16_t Sorter, char WaitTimeout, int16_t Beep, long* NrDoc,
                      int16_t Reserved1, int64_t Reserved2)
{
    TraceFunction("VA100_DocHandle", 0, 1);
    TraceText("VA100_DocHandle( Type_com = %c, FrontStamp = %d, Validate = %d, CodeLine = %d, Side = %c, ScanMode = "
              "%d)",
              Type_com, Stamp, Validate, CodeLine, Side, ScanMode);
    TraceText("VA100_DocHandle( Feeder = %d, Sorter = %d, WaitTimeout = %d, Beep = %d, Reserved1 = %d, Reserved2 = "
              "%#lx)",
              Feeder, Sorter, WaitTimeout, Beep, Reserved1, static_cast<unsigned long>(Reserved2));
    Va100State& s = Va100;
    if (s.Va100_ExecCmd)
        return DV_ERR_RUNNING;
    Busy busy;
    if (!oneOf(Stamp, {0, 1}))
        return DV_ERR_STAMP;
    if (!oneOf(Validate, {0, 1, 2}))
        return DV_ERR_VALIDATE;
    if (oneOf(CodeLine, {15, 16})) {
        if (Side != 'X' && Side != 'F')
            return DV_ERR_SIDE;
        if (!s.Va100_fMOCRenabled)
            CodeLine = 1;
    } else if (!oneOf(CodeLine, {0, 1, 21, 22})) {
        return DV_ERR_CODE_LINE;
    }
    if (!oneOf(Side, {'X', 'F', 'B', 'N'}))
        return DV_ERR_SIDE;
    // The scan modes this library builds images for (16 and 256 grey levels at 100 and 200 dpi); the unit's
    // others (black and white, 120 and 240 dpi, its colour and linear-memory modes) are refused as the
    // option's error before anything is fed, as the ZO40 driver does: a slip scanned in one of them would
    // come back unconverted or without an image, with reply 0.
    if (!oneOf(ScanMode, {2, 3, 4, 5}))
        return DV_ERR_SCAN_MODE;
    if (!oneOf(Feeder, {0, 1}))
        return DV_ERR_FEEDER;
    if (!oneOf(Sorter, {0, 1, 5}))
        return DV_ERR_SORTER;
    if (!oneOf(WaitTimeout, {'G', 'W'}))
        return DV_ERR_WAIT_TIMEOUT;
    if (!NrDoc)
        return DV_ERR_NO_NRDOC;
    if (!oneOf(Beep, {0, 1}))
        return DV_ERR_BEEP;
    if (!s.Va100_flg_open)
        return DV_ERR_NOT_OPEN;

    // Every mode that passes is scanned as asked: none needs a conversion afterwards.
    s.Va100_fConvertInBW = s.Va100_fConvertTo120 = s.Va100_fConvertTo240 = 0;
    s.Va100_pm_dochandle = {Stamp,    Validate, CodeLine, Sorter, Side,
                            ScanMode, ScanMode, Feeder,   Beep,   static_cast<int16_t>(WaitTimeout),
                            NrDoc};
    int rc = WmDocHandle_Va100();
    TraceFunction("VA100_DocHandle", rc, 2);
    return rc;
}

int VA100usbReadImage(DV_HWND, char Type_com, int16_t ClearBlack, char Side, long NrDoc, DV_HIMAGE* front,
                      DV_HIMAGE* back, DV_HIMAGE* front2, DV_HIMAGE* back2)
{
    TraceFunction("VA100_ReadImage", 0, 1);
    TraceText("VA100_ReadImage( Type_com = %c, ClearBlack = %d, Side = %c, NrDoc = %ld)", Type_com, ClearBlack, Side,
              NrDoc);
    Va100State& s = Va100;
    if (s.Va100_ExecCmd)
        return DV_ERR_RUNNING;
    Busy busy;
    if (!oneOf(ClearBlack, {0, 1, 2}))
        return DV_ERR_CLEAR_BLACK;
    // A colour channel is an illegal command on a unit without colour. The colour sub-models' channels are
    // never scanned either (the colour modes are refused at the document) and this library builds no colour
    // image: there they are refused like any side it does not take, not answered with 0 and no image.
    if (oneOf(Side, {'G', 'C', 'Y', 'H', 'D', 'W', 'I', 'E', 'Z'}))
        return s.Type_VA100 == 104 || s.Type_VA100 == 105 ? DV_ERR_SIDE : DV_ILLEGAL_COMMAND;
    if (!oneOf(Side, {'F', 'B', 'X'}))
        return DV_ERR_SIDE;
    // Only the last five documents can still be read; a number not yet given is refused too.
    if (s.IndexEntryImageDH - static_cast<uint64_t>(NrDoc) > 5)
        return DV_ERR_NO_SUCH_DOCUMENT;
    for (DV_HIMAGE* h : {front, back, front2, back2})
        if (h)
            *h = 0;
    s.Va100_pm_readimage = {ClearBlack, Side, static_cast<uint64_t>(NrDoc), front, front2, back, back2};
    if (!s.Va100_flg_open)
        return DV_ERR_NOT_OPEN;
    int rc = WmReadImage_Va100();
    TraceFunction("VA100_ReadImage", rc, 2);
    return rc;
}

int VA100usbResetEx(DV_HWND, char Type_com, char resetType)
{
    TraceFunction("VA100_Reset", static_cast<unsigned char>(resetType), 1);
    if (Va100.Va100_ExecCmd)
        return DV_ERR_RUNNING;
    Busy busy;
    if (Type_com != 'S' && Type_com != 'T')
        return kBadChannel;
    if (!Va100.Va100_flg_open)
        return DV_ERR_NOT_OPEN;
    int rc = WmReset(resetType);
    TraceFunction("VA100_Reset", rc, 2);
    return rc;
}
