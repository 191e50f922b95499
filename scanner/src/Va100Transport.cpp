/*
 * The VA100's USB exchanges. Each exchange writes a command to the unit and reads a fixed-size
 * status reply from ep_read1, while image data arrive on ep_read2. The functions that take a
 * handle (SCSILS_*, PERIPH_*) look the unit record up in the unit table, answer USBLS_NO_RECORD
 * when the handle has none, and otherwise call the record-level SCSI* functions. Replies are
 * 16-bit codes: a sense key filtered by UsbIoError, a transfer failure or a table code, and
 * HandCsuApiErr turns any of them into a DV_ code. Every busy wait ends after s_busyWaitLimitMs,
 * and image reads report the data they expect and receive to usbunit, so that bytes left on the
 * data pipe are never taken for a later image.
 */
#include "Va100Transport.h"

#include "Trace.h"
#include "UnitTable.h"
#include "UsbUnit.h"
#include "Va100Protocol.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <libusb.h>
#include <thread>

using namespace va100;
using usbunit::bulkReadExact;
using usbunit::bulkWrite;
using usbunit::le32;
using usbunit::putLe32;
using usbunit::takeText;

namespace {

// Every transfer has a time limit, so that a unit that stops answering, part-way through an image
// included, ends the exchange as a failed transfer instead of blocking the caller for ever (the
// application polls on its user-interface thread). Image data move in pieces, each with this limit.
constexpr unsigned kTransferTimeoutMs = 3000;
// Pause between the TestUnit polls of a SetWindow that waits for a busy unit; SCSILS_TestUnit and
// SCSILS_GetDataStat poll with no pause.
constexpr int kSetWindowBusyPauseMs = 33;
// libusb log level used when USB_DEBUG is set in the environment.
constexpr int kUsbDebugLevel = 3;

// The unit's own waits have no end in the protocol; a unit that never stops being BUSY must not hang the
// program, so every busy wait ends after this long with a failed-transfer reply.
int s_busyWaitLimitMs = 60000;

// Low byte first: 0x0350 is written as 0x50, 0x03.
void putLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The sub-model without a rear data word sends the short status reply; until the Inquiry has told the
// product text, the reply is the long one.
int statusLength(const DVInfo* rec)
{
    // Only the first eight characters are compared, so a product text that has more after
    // "VA100USB" also gets the 12-byte reply.
    return strncmp(rec->ProductVersion, "VA100USB", 8) == 0 ? kShortStatusLength : kStatusLength;
}

void traceIdentity(const DVInfo* rec)
{
    TraceText("Inquiry:\n\t\tConfig\t%#x %#x %#x %#x\n\t\tProductVersion\t%s\n\t\tData_Fw\t%s\n\t\tInkJetVersion\t%s\n"
              "\t\tLemaVersion\t%s\n\t\tSerial Nr\t%s",
              rec->Config[0], rec->Config[1], rec->Config[2], rec->Config[3], rec->ProductVersion, rec->Data_Fw,
              rec->InkJetVersion, rec->LemaID, rec->SerialNumber);
}

// A null destination is skipped. Each text is copied at the full size of the record's field, so a
// destination must hold at least that many bytes. The board copy is limited to its two bytes.
void copyIdentity(const DVInfo* rec, uint8_t* config, char* productVersion, char* dataFw, char* inkJetVersion,
                  char* lemaVersion, char* serialNumber, uint8_t* board)
{
    if (config)
        memcpy(config, rec->Config, sizeof rec->Config);
    if (productVersion)
        memcpy(productVersion, rec->ProductVersion, sizeof rec->ProductVersion);
    if (dataFw)
        memcpy(dataFw, rec->Data_Fw, sizeof rec->Data_Fw);
    if (inkJetVersion)
        memcpy(inkJetVersion, rec->InkJetVersion, sizeof rec->InkJetVersion);
    if (lemaVersion)
        memcpy(lemaVersion, rec->LemaID, sizeof rec->LemaID);
    if (serialNumber)
        memcpy(serialNumber, rec->SerialNumber, sizeof rec->SerialNumber);
    if (board)
        memcpy(board, rec->BoardAndFPGAnr, kInquiryBoardLength);
}

// The sense key of a finished exchange, or what became of it: a unit that did not answer, or was sent
// nothing, has not said that it is free.
int16_t senseReply(int32_t transferStatus, uint8_t senseKey)
{
    // A nonzero transfer status wins over the sense key. Callers start the key at 0, so without
    // this rule a failed exchange would read as FREE.
    return transferStatus != 0 ? static_cast<int16_t>(transferStatus) : UsbIoError(senseKey);
}

} // namespace

void setVa100BusyWaitLimit(int milliseconds)
{
    // Each wait builds its deadline from this value when the wait starts, so a change affects only
    // the waits that begin after it.
    s_busyWaitLimitMs = milliseconds;
}

int16_t UsbIoError(int deviceCode)
{
    TraceText("UsbIoError - Target_Status %d", deviceCode);
    // The listed codes pass through unchanged. Any other code, 1 or 8 for example, becomes
    // kUnknownDeviceCode.
    switch (deviceCode) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 11:
    case 25:
    case 64:
    case 65:
    case 66:
        return static_cast<int16_t>(deviceCode & 0xFF);
    default:
        return kUnknownDeviceCode;
    }
}

int HandCsuApiErr(int16_t reply, int mode, int* code)
{
    // Only FREE, BUSY, status 25 and an empty feeder under mode bit 0x04 clear the error flag;
    // every other reply returns 1.
    int error = 1;
    switch (reply) {
    case FREE:
        *code = DV_OK;
        error = 0;
        break;
    case BUSY:
        *code = DV_BUSY;
        error = 0;
        break;
    case PaperJam:
        *code = DV_ERR_PAPER_JAM;
        break;
    case HardwareError:
    case USBLS_SYSTEM_ERR:
        *code = DV_ERR_HARDWARE;
        break;
    case IllegalRequest:
    case UnknownCommand:
        *code = DV_ERR_ILLEGAL_REQUEST;
        break;
    // Mode bit 0x04 makes an empty feeder acceptable. Mode 4 gives DV_OK and 0, while mode 2 gives
    // DV_NO_DOCUMENT and 1.
    case FeederEmpty:
        if (mode & 0x04) {
            *code = DV_OK;
            error = 0;
        } else {
            *code = DV_NO_DOCUMENT;
        }
        break;
    case 7:
        *code = DV_ERR_STATUS_7;
        break;
    case IllegalCommand:
        *code = DV_ILLEGAL_COMMAND;
        break;
    case 25:
        *code = DV_STATUS_25;
        error = 0;
        break;
    case 96:
        *code = DV_ERR_NO_MEMORY;
        break;
    case USBLS_NO_DEVICE:
        *code = DV_ERR_NO_UNIT;
        break;
    case USBLS_NO_RECORD:
        *code = DV_ERR_NO_RECORD;
        break;
    case usbunit::kPipeInDoubt:
        *code = DV_ERR_PIPE_IN_DOUBT;
        break;
    case usbunit::kUnitStuck:
        *code = DV_ERR_UNIT_STUCK;
        break;
    // Any reply not listed above, such as kUnknownDeviceCode, becomes DV_ERR_TRANSFER.
    default:
        *code = DV_ERR_TRANSFER;
        break;
    }
    TraceText("HandCsuApiErr - Error %d,  VA100_Reply %d", reply, *code);
    return error;
}

int16_t SCSIInquiry(DVInfo* rec)
{
    TraceText("SCSIInquiry( inizio )");
    TraceText("SCSIInquiry() Linux handle %#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(rec->udev)));
    // The reply stays 0 only when both the one-byte command and the whole 68-byte answer go
    // through.
    int16_t reply = 0;
    const uint8_t command[1] = {INQUIRY_code};
    uint8_t answer[kInquiryLength] = {};
    if (!bulkWrite(rec, command, sizeof command, kTransferTimeoutMs)) {
        TraceText("SCSIInquiry( write error ) -*- pLSInfo->ep_write = %#x", rec->ep_write);
        reply = usbunit::notSent(rec, kTransferFailed);
    } else if (!bulkReadExact(rec, rec->ep_read1, answer, sizeof answer, kTransferTimeoutMs)) {
        // A failed read is a failed transfer, whatever the system's error number was at that moment.
        TraceText("SCSIInquiry( pLSInfo->udev = %#lx, pLSInfo->ep_read1 = %#x ) -*- libusb_bulk_transfer() error = %d",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(rec->udev)), rec->ep_read1, errno);
        reply = kTransferFailed;
    } else {
        // Each field is taken from its fixed offset in the answer at its fixed width: 10
        // characters for the four version texts and 12 for the serial number.
        memcpy(rec->Config, answer + kInquiryConfig, sizeof rec->Config);
        takeText(rec->ProductVersion, sizeof rec->ProductVersion, answer + kInquiryProduct, kInquiryTextLength);
        takeText(rec->Data_Fw, sizeof rec->Data_Fw, answer + kInquiryDataFw, kInquiryTextLength);
        takeText(rec->InkJetVersion, sizeof rec->InkJetVersion, answer + kInquiryInkJet, kInquiryTextLength);
        takeText(rec->LemaID, sizeof rec->LemaID, answer + kInquiryLema, kInquiryTextLength);
        takeText(rec->SerialNumber, sizeof rec->SerialNumber, answer + kInquirySerial, kInquirySerialLength);
        // The two board bytes go through the same copy as the texts.
        takeText(reinterpret_cast<char*>(rec->BoardAndFPGAnr), sizeof rec->BoardAndFPGAnr, answer + kInquiryBoard,
                 kInquiryBoardLength);
        TraceText("Inquiry( Config_0: %#x, Config_1: %#x, Config_2: %#x, Config_3: %#x )", rec->Config[0],
                  rec->Config[1], rec->Config[2], rec->Config[3]);
        TraceText("Inquiry( answer.VerVA100 = %s )", rec->ProductVersion);
        TraceText("Inquiry( answer.Exp1 = %s )", rec->Data_Fw);
        TraceText("Inquiry( answer.Exp2 = %s )", rec->InkJetVersion);
        TraceText("Inquiry( answer.Exp3 = %s )", rec->LemaID);
        TraceText("Inquiry( answer.Exp4 = %s )", rec->SerialNumber);
    }
    // The identity is traced on failure as well; in that case it shows whatever the record held
    // before.
    traceIdentity(rec);
    return reply;
}

int16_t SCSITestUnit(DVInfo* rec, uint8_t* senseKey, uint8_t* statusBytes, uint16_t* readyWord, uint32_t* frontWord,
                     uint32_t* rearWord, int32_t* transferStatus)
{
    // On a failed exchange the outputs are not touched and keep the caller's values. Failure shows
    // only in *transferStatus, because the return value is always 0.
    if (transferStatus)
        *transferStatus = 0;
    const uint8_t command[1] = {TEST_UNIT_code};
    uint8_t reply[kStatusLength] = {};
    const bool sent = bulkWrite(rec, command, sizeof command, kTransferTimeoutMs);
    // The short reply fills only 12 bytes of the zeroed 16-byte buffer, so rearWord comes out as
    // 0.
    if (!sent || !bulkReadExact(rec, rec->ep_read1, reply, statusLength(rec), kTransferTimeoutMs)) {
        if (transferStatus)
            *transferStatus = sent ? kTransferFailed : usbunit::notSent(rec, kTransferFailed);
        return 0;
    }
    if (senseKey)
        *senseKey = reply[kStatusSenseKey];
    if (statusBytes)
        memcpy(statusBytes, reply + kStatusBytes, 4);
    if (readyWord)
        *readyWord = static_cast<uint16_t>(reply[kStatusReadyWord] | reply[kStatusReadyWord + 1] << 8);
    if (frontWord)
        *frontWord = le32(reply + kStatusFrontWord);
    if (rearWord)
        *rearWord = le32(reply + kStatusRearWord); // zero-filled on the short reply
    return 0;
}

int16_t SCSILS_TestUnit(uint16_t handle)
{
    DVInfo* rec = GetLSInfoPointer(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    // The deadline starts before the first poll, and the polls follow each other with no pause.
    usbunit::BusyDeadline deadline(s_busyWaitLimitMs);
    for (;;) {
        uint8_t sense = 0;
        int32_t status = 0;
        SCSITestUnit(rec, &sense, nullptr, nullptr, nullptr, nullptr, &status);
        int16_t reply = senseReply(status, sense);
        // Any reply other than BUSY ends the wait, a transfer failure included.
        if (reply != BUSY)
            return reply;
        if (deadline.passed())
            return kTransferFailed;
    }
}

int16_t SCSILS_ReqSense(uint16_t handle, uint8_t* senseKey, uint8_t* statusBytes)
{
    DVInfo* rec = GetLSInfoPointer(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    // The 0xFF prefill means a failed exchange gives the caller sense 0xFF and status bytes FF FF
    // 0 0, not zeros that would read as FREE. The return value still carries the failure.
    uint8_t sense = 0xFF;
    uint8_t bytes[4] = {0xFF, 0xFF, 0, 0};
    int32_t status = 0;
    SCSITestUnit(rec, &sense, bytes, nullptr, nullptr, nullptr, &status);
    if (senseKey)
        *senseKey = sense;
    if (statusBytes)
        memcpy(statusBytes, bytes, 4);
    return senseReply(status, sense);
}

// With wait 0 this makes a single TestUnit. With wait nonzero it polls until a FREE reply carries
// a nonzero ready word, or until the deadline passes.
int16_t SCSILS_GetDataStat(uint16_t handle, int wait, uint16_t* readyWord, uint32_t* frontWord, uint32_t* rearWord)
{
    DVInfo* rec = GetLSInfoPointer(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    uint16_t ready = 0;
    uint32_t front = 0, rear = 0;
    usbunit::BusyDeadline deadline(s_busyWaitLimitMs);
    int16_t reply = 0;
    for (;;) {
        uint8_t sense = 0;
        uint16_t r = 0;
        uint32_t f = 0, b = 0;
        int32_t status = 0;
        SCSITestUnit(rec, &sense, nullptr, &r, &f, &b, &status);
        // A transfer failure ends the loop with that status as the reply; the outputs then keep
        // what was last accepted.
        if (status != 0) {
            reply = static_cast<int16_t>(status);
            break;
        }
        // Without waiting the reply's values are the answer, whatever the sense key: the driver asks after
        // a TestUnit that answered status 25, and the unit reports the document all the same.
        if (sense == FREE || !wait) {
            ready = r;
            front = f;
            rear = b;
        }
        // While waiting, a BUSY reply does not overwrite the values, so polling goes on until a
        // FREE reply reports the document ready.
        if (!wait || ready != 0)
            break;
        if (deadline.passed()) {
            reply = kTransferFailed;
            break;
        }
    }
    // The outputs are written on every path, with zeros when no reply was accepted.
    if (readyWord)
        *readyWord = ready;
    if (frontWord)
        *frontWord = front;
    if (rearWord)
        *rearWord = rear;
    return reply;
}

int16_t SCSISetWindow(DVInfo* rec, const uint8_t* payload, int length, int wait, int32_t* transferStatus)
{
    if (transferStatus)
        *transferStatus = 0;
    TraceText("SCSISetWindow( Len = %d ) - pSetWCom[0] = %#x, pSetWCom[1] = %#x, pSetWCom[2] = %#x, pSetWCom[3] = %#x",
              length, length > 0 ? payload[0] : 0, length > 1 ? payload[1] : 0, length > 2 ? payload[2] : 0,
              length > 3 ? payload[3] : 0);
    // The buffer holds the command code followed by the payload; a 5-byte payload is sent as 6
    // bytes.
    auto* buffer = static_cast<uint8_t*>(calloc(static_cast<size_t>(length) + 1, 1));
    // Nothing is sent when the buffer cannot be allocated.
    if (!buffer)
        return USBLS_NO_MEM;
    buffer[0] = SET_WINDOW_code;
    if (length > 0)
        memcpy(buffer + 1, payload, static_cast<size_t>(length));
    int16_t reply = 0;
    uint8_t status[kStatusLength] = {};
    if (!bulkWrite(rec, buffer, length + 1, kTransferTimeoutMs)) {
        reply = usbunit::notSent(rec, kTransferFailed);
    } else if (!bulkReadExact(rec, rec->ep_read1, status, statusLength(rec), kTransferTimeoutMs)) {
        reply = kTransferFailed;
    } else {
        // With wait 0 a BUSY sense key is returned as it is. Otherwise TestUnit is polled every 33
        // ms until the reply changes or the busy limit passes.
        reply = UsbIoError(status[kStatusSenseKey]);
        usbunit::BusyDeadline deadline(s_busyWaitLimitMs);
        while (wait && reply == BUSY) {
            if (deadline.passed()) {
                reply = kTransferFailed;
                break;
            }
            uint8_t sense = 0;
            int32_t testStatus = 0;
            SCSITestUnit(rec, &sense, nullptr, nullptr, nullptr, nullptr, &testStatus);
            reply = senseReply(testStatus, sense);
            if (reply == BUSY)
                std::this_thread::sleep_for(std::chrono::milliseconds(kSetWindowBusyPauseMs));
        }
    }
    // Only a reply equal to kTransferFailed is reported here; any other reply leaves
    // *transferStatus at 0.
    if (reply == kTransferFailed && transferStatus)
        *transferStatus = kTransferFailed;
    // The buffer is freed on every path after the allocation.
    free(buffer);
    return reply;
}

int16_t SCSILS_SetWindow(uint16_t handle, const uint8_t* payload, int length, int wait)
{
    DVInfo* rec = GetLSInfoPointer(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    // The caller gets no transfer status, only the reply.
    return SCSISetWindow(rec, payload, length, wait, nullptr);
}

int16_t SCSIReadData(DVInfo* rec, uint8_t* buffer, uint8_t type, uint8_t depth, uint8_t sideResolution,
                     uint32_t address, uint16_t word, uint16_t columnLength, uint32_t count, int dataPath)
{
    TraceText("DV_ReadData 100 - totale bytes da leggere %ld", static_cast<long>(count));
    // Status replies use ep_read1. An image from memory, or data path 1, uses ep_read2 and rounds
    // the count up to whole 512-byte packets, so 1000 becomes 1024; the caller's buffer must hold
    // the rounded count.
    uint8_t endpoint = rec->ep_read1;
    if (type == kImageFromMemory || dataPath == 1) {
        endpoint = rec->ep_read2;
        count = (count + kPacket - 1) / kPacket * kPacket;
        TraceText("DV_ReadData() - DMA transfer");
    }
    // Byte 0 is the command code; the fields not set below stay 0.
    uint8_t block[kReadDataLength] = {READ_DATA_code};
    block[kReadType] = type;
    block[kReadDepth] = depth;
    block[kReadSideResolution] = sideResolution;
    putLe32(block + kReadAddress, address);
    putLe16(block + kReadWord, word);
    putLe16(block + kReadColumnLength, columnLength);
    putLe32(block + kReadByteCount, count);
    // A read of nothing would leave the unit's answer queued for the next read.
    if (count == 0)
        return kNoData;
    // Whatever an earlier read left on the data endpoint would be taken for the first bytes of this image.
    const bool image = endpoint == rec->ep_read2;
    if (image && !usbunit::dataClear(rec))
        return usbunit::refusal(rec);
    // From the command on, the unit may send the data whatever becomes of the exchange.
    if (image)
        usbunit::dataExpected(rec, static_cast<long>(count));
    uint8_t status[kStatusLength] = {};
    if (!bulkWrite(rec, block, sizeof block, kTransferTimeoutMs)) {
        // A command that was not sent at all asks for nothing.
        if (image && usbunit::refusal(rec) != 0)
            usbunit::dataReceived(rec, static_cast<long>(count));
        return usbunit::notSent(rec, kTransferFailed);
    }
    if (!bulkReadExact(rec, rec->ep_read1, status, statusLength(rec), kTransferTimeoutMs))
        return kTransferFailed;
    // The status is not examined: a unit that answers busy or status 25 may send the image all the same,
    // and data left unread would become the next slip's image. The data decide: whole, they are the image;
    // missing or cut short, the read fails with what the unit said (or as a read without data) and leaves
    // the pipe empty.
    const uint8_t sense = status[kStatusSenseKey];
    uint32_t done = 0;
    while (done < count) {
        // Pieces are at most 64 KiB. A count of 150000 is read as 65536, 65536 and 18928 bytes.
        const uint32_t piece = count - done < kDataPiece ? count - done : kDataPiece;
        TraceText("DV_ReadData - Faccio la ReadFile - da leggere %d bytes su endpoint %#x", static_cast<int>(piece),
                  endpoint);
        int got = 0;
        // The last argument tells readPiece whether this image has already delivered data.
        int rc = usbunit::readPiece(rec, endpoint, buffer + done, static_cast<int>(piece), &got, kTransferTimeoutMs,
                                    done > 0);
        if (rc != 0)
            TraceText("DV_ReadData - libusb_bulk_transfer error!");
        TraceText("DV_ReadData - Esco dalla ReadFile - letti %d bytes", got);
        if (image && got > 0)
            usbunit::dataReceived(rec, got);
        if (got <= 0) {
            usbunit::transferFailed(rec, endpoint, rc, got);
            // No data: a sense key other than FREE is returned, filtered by UsbIoError; a FREE key
            // gives kNoData.
            return sense != FREE ? UsbIoError(sense) : kNoData;
        }
        // A short piece moves done on by what arrived, and the next pass asks for the rest.
        done += static_cast<uint32_t>(got) < piece ? static_cast<uint32_t>(got) : piece;
    }
    // Data that ran behind: what was read may begin with an earlier image's end.
    if (image && !usbunit::nothingBehind(rec, static_cast<long>(count)))
        return kTransferFailed;
    return 0;
}

int16_t SCSILS_DataPipeClear(uint16_t handle)
{
    DVInfo* rec = GetLSInfoPointer(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    // The reply is 0 when the data pipe is clear; otherwise it is what usbunit::refusal gives.
    return usbunit::dataClear(rec) ? 0 : usbunit::refusal(rec);
}

int16_t SCSILS_FilmRead(uint16_t handle, uint8_t* buffer, char side, int scanMode, int pelsPerMeter, uint32_t address,
                        uint16_t word, uint16_t columnLength, uint32_t count, int dataPath)
{
    DVInfo* rec = GetLSInfoPointer(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    uint8_t depth = 0;
    // Modes 2 and 3 ask for 16 grey levels and mode 69 for its own depth; every other mode sends
    // depth 0.
    if (scanMode == 2 || scanMode == 3)
        depth = kDepth16Grey;
    else if (scanMode == 69)
        depth = kDepthMode69;
    uint8_t sideResolution = 0;
    // 'F' means the front; any other side character asks for the rear.
    if (side != 'F')
        sideResolution += kSideRear;
    // 3937 pels per metre is 100 dpi, and any other value asks for 200 dpi. A rear read at 7874
    // sends 1 + 16 = 17.
    if (pelsPerMeter != 3937)
        sideResolution += kResolution200;
    return SCSIReadData(rec, buffer, kImageFromMemory, depth, sideResolution, address, word, columnLength, count,
                        dataPath);
}

int16_t PERIPH_Open(uint16_t* handle, uint8_t* config, char* productVersion, char* dataFw, char* inkJetVersion,
                    char* lemaVersion, char* serialNumber, uint8_t* board, uint16_t productId, int inquiry)
{
    // Any value of USB_DEBUG, even an empty one, raises the libusb log level.
    if (getenv("USB_DEBUG"))
        libusb_set_option(nullptr, LIBUSB_OPTION_LOG_LEVEL, kUsbDebugLevel);
    TraceText("PERIPH_Open( ini )");
    DVInfo* rec = nullptr;
    uint16_t slot = 0;
    // When the unit cannot be opened there is no slot to close, so the function returns at once.
    if (!usbunit::openUnit(kVendor, productId, "Found VA100", &rec, &slot))
        return USBLS_SYSTEM_ERR;

    int16_t reply = 0;
    if (!rec->udev) {
        TraceText("USB_Open() returns USBLS_NO_DEVICE: not found or not open\n");
        reply = USBLS_NO_DEVICE;
    } else if (!usbunit::nothingOwed(rec)) {
        reply = usbunit::refusal(rec);
        TraceText("PERIPH_Open() - the unit still owes what could not be cleared: %d", reply);
    } else {
        *handle = slot;
        // With inquiry 0 the identity outputs are left untouched.
        if (inquiry) {
            reply = SCSIInquiry(rec);
            if (reply == 0)
                copyIdentity(rec, config, productVersion, dataFw, inkJetVersion, lemaVersion, serialNumber, board);
        }
        TraceText("PERIPH_Open() - FeederID = %s", rec->ProductVersion);
    }
    // Every failure after openUnit closes the slot, so no half-opened unit stays in the table.
    if (reply != 0)
        usbunit::closeUnit(slot);
    TraceText("PERIPH_Open(end) - DVReply = %d", reply);
    return reply;
}

int16_t PERIPH_Close(uint16_t handle)
{
    // An unknown handle closes nothing.
    if (!GetLSInfoPointer(handle))
        return USBLS_NO_RECORD;
    usbunit::closeUnit(handle);
    return 0;
}

int16_t PERIPH_Reset(uint16_t handle, char resetType)
{
    DVInfo* rec = GetLSInfoPointer(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    // The payload is 1, the low four bits of resetType, then three zeros; resetType 0x32 sends
    // 0x02.
    const uint8_t payload[kPayloadLength] = {kResetPayload, static_cast<uint8_t>(resetType & kResetTypeMask), 0, 0, 0};
    // Wait is 1, so the reset returns only once the unit stops answering BUSY or the busy limit
    // passes.
    return SCSISetWindow(rec, payload, sizeof payload, 1, nullptr);
}
