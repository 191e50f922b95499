/*
 * Carries the ZO40 unit's exchanges over libusb bulk transfers and turns their outcomes into
 * transport replies and library codes. Each public USB_*_Zo40 entry resolves its handle to a unit
 * record through recordOf and then calls one of the local exchanges. Inquiry fills the record's
 * identity fields, and TestUnit reads the status block. SetWindow sends a command with a payload
 * and can poll TestUnit while the unit reports BUSY. ReadData asks for a block on the status or
 * the data endpoint, and keeps the usbunit data bookkeeping (dataExpected, dataReceived,
 * dataClear, nothingBehind) in step around each read on the data endpoint. TraceSystemReply_Zo40
 * folds a system error into the reply at the end of each exchange, and HandCsuApiErr_Zo40 maps
 * that reply to a library code.
 */
#include "Zo40Transport.h"

#include "Trace.h"
#include "UnitTable.h"
#include "UsbUnit.h"
#include "scanner/include/ravavive.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <libusb.h>
#include <thread>

namespace {

using namespace zo40;
using usbunit::takeText;

// Pause after each TestUnit poll in USBSetWindow_Zo40's busy loop; USB_TestUnit_Zo40 polls without
// any pause.
constexpr int kBusyPauseMs = 33;

// System error numbers of a failed exchange (besides errno when a command buffer cannot be allocated).
constexpr int kStatusReadFailed = -2;
// Set by USBReadData_Zo40 when the command write fails with no refusal; the reply stays 0, and the
// caller's TraceSystemReply_Zo40 then turns it into USBLS_SYSTEM_ERR.
constexpr int kCommandWriteFailed = -2;
// Set when the data loop stops short or when nothingBehind finds data left from an earlier block;
// the reply itself stays 0 here as well.
constexpr int kDataStopped = -1;

// The unit's own waits have no end in the protocol; a unit that never stops being BUSY must not hang the
// program, so every busy wait ends after this long with a failed-transfer reply.
int s_busyWaitLimitMs = 60000;

// Every command write uses the per-transfer limit.
bool bulkWrite(DVInfo* rec, const uint8_t* data, int length)
{
    return usbunit::bulkWrite(rec, data, length, kZo40TransferTimeoutMs);
}

// Status and data reads default to the per-transfer limit; only the Inquiry read passes its own,
// longer limit.
bool bulkReadExact(DVInfo* rec, uint8_t endpoint, uint8_t* data, int length, unsigned timeout = kZo40TransferTimeoutMs)
{
    return usbunit::bulkReadExact(rec, endpoint, data, length, timeout);
}

// Sends the two-byte Inquiry command, then reads the fixed-length answer from ep_read1. A complete
// answer's configuration bytes and text fields are copied into the record.
int16_t USBInquiry_Zo40(DVInfo* rec, int* systemError)
{
    TraceText("USBInquiry_Zo40 inizio Reply %ld", static_cast<long>(errno));
    int16_t reply = 0;
    static const uint8_t command[2] = {kInquiry, kInquiry};
    if (!bulkWrite(rec, command, sizeof command)) {
        TraceText("USBInquiry() -*- libusb_bulk_write() error = %d", errno);
        // The reply for an unsent command comes from usbunit::notSent, given the record and
        // USBLS_TRANSFER_FAILED; systemError is read here but not changed.
        return TraceSystemReply_Zo40(usbunit::notSent(rec, USBLS_TRANSFER_FAILED), *systemError, "USBInquiry_Zo40");
    }
    TraceText("USBInquiry() -*-libusb_bulk_write() done - pLSInfo->ep_read1 %#x", rec->ep_read1);
    uint8_t answer[kInquiryLength] = {};
    if (!bulkReadExact(rec, rec->ep_read1, answer, sizeof answer, kZo40InquiryTimeoutMs)) {
        TraceText("USBInquiry( pLSInfo->udev %#lx ) -*- libusb_bulk_read() error = %d",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(rec->udev)), errno);
        reply = USBLS_TRANSFER_FAILED;
    } else {
        TraceText("USBInquiry() -*-libusb_bulk_read  ok()");
    }
    TraceText("USBInquiry_Zo40 after Read - reply %d", reply);
    if (reply == 0) {
        // Only a complete answer is copied, so a failed read leaves the record's earlier identity
        // in place.
        memcpy(rec->Config, answer + kInquiryConfig, sizeof rec->Config);
        // takeText copies a fixed-width field of the answer into a destination of the given size.
        takeText(rec->ProductVersion, sizeof rec->ProductVersion, answer + kInquiryFwName, kInquiryFwNameWidth);
        takeText(rec->FwVersion, sizeof rec->FwVersion, answer + kInquiryFwVersion, kInquiryFwVersionWidth);
        takeText(rec->Data_Fw, sizeof rec->Data_Fw, answer + kInquiryDataFw, kInquiryDataFwWidth);
        takeText(reinterpret_cast<char*>(rec->BoardAndFPGAnr), sizeof rec->BoardAndFPGAnr, answer + kInquiryBoard,
                 kInquiryBoardWidth);
        takeText(rec->SerialNumber, sizeof rec->SerialNumber, answer + kInquiryUnitId, kInquiryUnitIdWidth);
        takeText(rec->InkJetVersion, sizeof rec->InkJetVersion, answer + kInquiryInkJet, kInquiryInkJetWidth);
        TraceText("Inquiry( Config_0: %#x, Config_1: %#x, Config_2: %#x, Config_3: %#x )", rec->Config[0],
                  rec->Config[1], rec->Config[2], rec->Config[3]);
        TraceText("Inquiry( answer.FwName = %s )", rec->ProductVersion);
        TraceText("Inquiry( answer.FwVersion = %s )", rec->FwVersion);
        TraceText("Inquiry( answer.Data_Fw = %s )", rec->Data_Fw);
        TraceText("Inquiry( answer.UnitID = %s )", rec->SerialNumber);
        TraceText("Inquiry( answer.InkJet = %.12s )", rec->InkJetVersion);
    }
    return TraceSystemReply_Zo40(reply, *systemError, "USBInquiry_Zo40");
}

// One TestUnit exchange; the 16-byte status block lands in status.
int16_t USBTestUnit_Zo40(DVInfo* rec, uint8_t* status, int* systemError)
{
    // The command is the TestUnit opcode sent twice.
    static const uint8_t command[2] = {kTestUnit, kTestUnit};
    int16_t reply = 0;
    if (!bulkWrite(rec, command, sizeof command)) {
        TraceText("libusb_bulk_transfer_write() error");
        // A failed status read only sets systemError and leaves the reply at 0, so
        // TraceSystemReply_Zo40 returns USBLS_SYSTEM_ERR.
        reply = usbunit::notSent(rec, USBLS_TRANSFER_FAILED);
    } else if (!bulkReadExact(rec, rec->ep_read1, status, kStatusLength)) {
        *systemError = kStatusReadFailed;
    }
    return TraceSystemReply_Zo40(reply, *systemError, "USBTestUnit_Zo40");
}

// The timeout argument is ignored; a busy wait is bounded only by s_busyWaitLimitMs.
int16_t USBSetWindow_Zo40(DVInfo* rec, const uint8_t* payload, int length, int wait, int /*timeout*/, int* systemError)
{
    // The command byte goes in front of the payload, hence length + 1; a length of 0 still sends
    // the one-byte command.
    auto* buffer = static_cast<uint8_t*>(calloc(static_cast<size_t>(length) + 1, 1));
    if (!buffer) {
        *systemError = errno;
        return TraceSystemReply_Zo40(USBLS_SYSTEM_ERR, *systemError, "USBSetWindow_Zo40");
    }
    buffer[0] = kSetWindow;
    if (length > 0)
        memcpy(buffer + 1, payload, static_cast<size_t>(length));
    int16_t reply = 0;
    uint8_t status[kStatusLength] = {};
    if (!bulkWrite(rec, buffer, length + 1)) {
        reply = usbunit::notSent(rec, USBLS_TRANSFER_FAILED);
    } else if (!bulkReadExact(rec, rec->ep_read1, status, kStatusLength)) {
        reply = USBLS_TRANSFER_FAILED;
    } else {
        // The reply is the status block's sense byte, passed through UsbIoError_Zo40 so that an
        // unknown byte becomes USBLS_UNKNOWN_STATUS.
        reply = UsbIoError_Zo40(status[kStatusSense]);
        usbunit::BusyDeadline deadline(s_busyWaitLimitMs);
        // With wait set, TestUnit is polled until the sense byte is no longer BUSY, a TestUnit
        // exchange fails or the deadline passes.
        while (wait && reply == kBusy) {
            if (deadline.passed()) {
                reply = USBLS_TRANSFER_FAILED;
                break;
            }
            int testError = 0;
            uint8_t block[kStatusLength] = {};
            int16_t r = USBTestUnit_Zo40(rec, block, &testError);
            // testError is not looked at, because a failed status read already comes back as
            // USBLS_SYSTEM_ERR in r, and that ends the loop.
            reply = r == 0 ? UsbIoError_Zo40(block[kStatusSense]) : r;
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusyPauseMs));
        }
    }
    // Reached on every path after the allocation, so the buffer is freed whatever the outcome.
    free(buffer);
    return TraceSystemReply_Zo40(reply, *systemError, "USBSetWindow_Zo40");
}

// The status block always comes from ep_read1. The data comes from ep_read1, or from ep_read2 when
// the type is the document type or dataEndpoint is 1.
int16_t USBReadData_Zo40(DVInfo* rec, uint8_t* buffer, uint8_t type, uint8_t byte2, uint8_t byte3, uint32_t address,
                         uint16_t parameter1, uint16_t parameter2, uint32_t length, int dataEndpoint, int* systemError)
{
    TraceText("USBReadData_Zo40( BytesToRead = %ld ) - init", static_cast<long>(length));
    uint8_t endpoint = rec->ep_read1;
    if (type == kDataDocument || dataEndpoint == 1) {
        endpoint = rec->ep_read2;
        // On the data endpoint the count is rounded up to whole packets, which is why the caller's
        // buffer must hold the rounded length; with 512-byte packets, 1000 becomes 1024.
        length = roundUpToPacket(length);
    }
    const bool onDataEndpoint = endpoint == rec->ep_read2;
    // The slip's data must not follow what an earlier read left behind: that would be read as its start.
    if (onDataEndpoint && !usbunit::dataClear(rec))
        return usbunit::refusal(rec);
    // Fields sit at the kReadData* offsets, and multi-byte values are written little-endian.
    uint8_t command[kReadDataLength] = {kReadData};
    command[kReadDataType] = type;
    command[kReadDataByte2] = byte2;
    command[kReadDataByte3] = byte3;
    putLe32(command + kReadDataAddress, address);
    putLe16(command + kReadDataParameter1, parameter1);
    putLe16(command + kReadDataParameter2, parameter2);
    // The count sent is the rounded one, so the unit is asked for whole packets.
    putLe32(command + kReadDataCount, length);
    TraceText("USBReadData_Zo40( 1 )");

    // From the command on, the unit may send the data whatever becomes of the exchange.
    if (onDataEndpoint)
        usbunit::dataExpected(rec, static_cast<long>(length));
    // When the write fails and refusal is nonzero, the expected count is booked as received, which
    // cancels dataExpected. When refusal is zero, the expectation stays and the failure is
    // reported only through systemError.
    if (!bulkWrite(rec, command, sizeof command)) {
        // A command that was not sent at all asks for nothing.
        if (usbunit::refusal(rec) != 0) {
            if (onDataEndpoint)
                usbunit::dataReceived(rec, static_cast<long>(length));
            return usbunit::refusal(rec);
        }
        *systemError = kCommandWriteFailed;
        return 0;
    }
    TraceText("USBReadData_Zo40( 2 - WinErr = %d )", *systemError);
    uint8_t status[kStatusLength];
    // A failed status read returns at once, and the count booked by dataExpected stays booked; the
    // status block's contents are not examined.
    if (!bulkReadExact(rec, rec->ep_read1, status, kStatusLength))
        return USBLS_TRANSFER_FAILED;
    TraceText("USBReadData_Zo40( Leggo i dati dall'endpoint %#x - WinErr = %d )", endpoint, *systemError);

    TraceText("DV_ReadData - Faccio la libusb_bulk_transfer - da leggere %d bytes", static_cast<int>(length));
    uint32_t done = 0;
    // Reads in pieces of at most kZo40DataTransfer bytes; readPiece's last argument is true once
    // any bytes have arrived.
    while (done < length) {
        uint32_t chunk = length - done < kZo40DataTransfer ? length - done : kZo40DataTransfer;
        int got = 0;
        int rc = usbunit::readPiece(rec, endpoint, buffer + done, static_cast<int>(chunk), &got, kZo40TransferTimeoutMs,
                                    done > 0);
        // Bytes from a piece that then fails are still booked, so the bookkeeping matches what
        // actually left the pipe.
        if (onDataEndpoint && got > 0)
            usbunit::dataReceived(rec, got);
        // A failed or empty piece ends the read with kDataStopped and passes the outcome to
        // transferFailed; bytes already in the buffer stay there.
        if (rc != 0 || got <= 0) {
            if (rc != 0)
                TraceText("libusb_bulk_transfer( error = %d ", errno);
            *systemError = kDataStopped;
            usbunit::transferFailed(rec, endpoint, rc, got);
            break;
        }
        // got is capped at chunk, so done never passes length.
        done += static_cast<uint32_t>(got) < chunk ? static_cast<uint32_t>(got) : chunk;
    }
    // Data that ran behind: what was read may begin with an earlier block's end.
    if (onDataEndpoint && done >= length && !usbunit::nothingBehind(rec, static_cast<long>(length)))
        *systemError = kDataStopped;
    TraceText("DV_ReadData - DVReply = %d, eee = %d", 0, LastSavedErrno);
    // The reply is always 0; a failure reaches the caller only through systemError.
    return 0;
}

// Null destinations are skipped. Each non-null one must hold the full size of the record's field,
// because whole arrays are copied.
void copyIdentity(const DVInfo* rec, uint8_t* config, char* productVersion, char* fwVersion, char* dataFw,
                  char* inkJetVersion, char* serialNumber, uint8_t* board)
{
    if (config)
        memcpy(config, rec->Config, sizeof rec->Config);
    if (productVersion)
        memcpy(productVersion, rec->ProductVersion, sizeof rec->ProductVersion);
    if (fwVersion)
        memcpy(fwVersion, rec->FwVersion, sizeof rec->FwVersion);
    if (dataFw)
        memcpy(dataFw, rec->Data_Fw, sizeof rec->Data_Fw);
    if (inkJetVersion)
        memcpy(inkJetVersion, rec->InkJetVersion, sizeof rec->InkJetVersion);
    if (serialNumber)
        memcpy(serialNumber, rec->SerialNumber, sizeof rec->SerialNumber);
    if (board)
        memcpy(board, rec->BoardAndFPGAnr, sizeof rec->BoardAndFPGAnr);
}

DVInfo* recordOf(uint16_t handle)
{
    return GetLSInfoPointer(handle);
}

} // namespace

// The limit is read when each BusyDeadline is built, so a change applies only to waits that start
// afterwards.
void setZo40BusyWaitLimit(int milliseconds)
{
    s_busyWaitLimitMs = milliseconds;
}

// A nonzero systemError turns a 0 reply into USBLS_SYSTEM_ERR and leaves any other reply as it is.
// For example, (0, -2) gives 128, while (kBusy, -2) stays kBusy; text is not used.
int16_t TraceSystemReply_Zo40(int16_t reply, int systemError, const char* text)
{
    if (systemError != 0) {
        if (reply == 0)
            reply = USBLS_SYSTEM_ERR;
        TraceText("TraceSystemReply_Zo40 %d, WinErr %d", reply, systemError);
    }
    (void)text;
    return reply;
}

// Known status bytes, including kStatus48 to kStatus54, pass through unchanged; every other byte
// becomes USBLS_UNKNOWN_STATUS.
int16_t UsbIoError_Zo40(int status)
{
    TraceText("UsbIoError_Zo40 - Warning %d", status);
    switch (status) {
    case kFree:
    case kBusy:
    case kPaperJam:
    case kHardwareError:
    case kIllegalRequest:
    case kFeederEmpty:
    case kStatus7:
    case kIllegalCommand:
    case kUnknownCommand:
    case kStatus12:
    case kStatus16:
    case kStatus17:
    case kStatus25:
    case kStatus32:
    case kStatus63:
        return static_cast<int16_t>(status);
    default:
        if (status >= kStatus48 && status <= kStatus54)
            return static_cast<int16_t>(status);
        return USBLS_UNKNOWN_STATUS;
    }
}

// Returns 0 only for kFree, kBusy and kStatus25, and for kFeederEmpty when mode has bit 0x04;
// every other reply counts as an error.
int HandCsuApiErr_Zo40(int16_t reply, int mode, int* code)
{
    // Mode bit: an empty feeder is no error (the power-cycle check before a document).
    constexpr int kFeederEmptyIsFine = 0x04;
    int error = 1;
    switch (reply) {
    case kFree:
        *code = DV_OK;
        error = 0;
        break;
    case kBusy:
        *code = DV_BUSY;
        error = 0;
        break;
    case kPaperJam:
        *code = DV_ERR_PAPER_JAM;
        break;
    case kHardwareError:
    case USBLS_SYSTEM_ERR:
        *code = DV_ERR_HARDWARE;
        break;
    case kIllegalRequest:
    case kUnknownCommand:
        *code = DV_ERR_ILLEGAL_REQUEST;
        break;
    case kFeederEmpty:
        if (mode & kFeederEmptyIsFine) {
            *code = DV_OK;
            error = 0;
        } else {
            *code = DV_NO_DOCUMENT;
        }
        break;
    case kStatus7:
        *code = DV_ERR_STATUS_7;
        break;
    case kIllegalCommand:
        *code = DV_ILLEGAL_COMMAND;
        break;
    case kStatus12:
        *code = DV_ERR_STATUS_12;
        break;
    case kStatus16:
        *code = DV_ERR_STATUS_16;
        break;
    case kStatus17:
        *code = DV_ERR_STATUS_17;
        break;
    case kStatus25:
        *code = DV_STATUS_25;
        error = 0;
        break;
    case kStatus32:
        *code = DV_ERR_STATUS_32;
        break;
    case kStatus63:
        *code = DV_ERR_STATUS_63;
        break;
    case kStatus96:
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
    default:
        // Each status from kStatus48 to kStatus54 gets its own code, DV_ERR_STATUS_48_BASE minus
        // the status; any other reply becomes DV_ERR_TRANSFER.
        if (reply >= kStatus48 && reply <= kStatus54)
            *code = DV_ERR_STATUS_48_BASE - reply;
        else
            *code = DV_ERR_TRANSFER;
        break;
    }
    TraceText("HandCsuApiErr_Zo40 - Error %d,  DV_Reply %d", reply, *code);
    return error;
}

// Finds and opens the unit by vendor and product. It is refused when udev is missing or when the
// data pipe still owes bytes. Otherwise Inquiry runs if asked for and the record's identity is
// copied out; any nonzero reply closes the slot again.
int16_t USB_Open_Zo40(uint16_t* handle, uint8_t* config, char* productVersion, char* fwVersion, char* dataFw,
                      char* inkJetVersion, char* serialNumber, uint8_t* board, int inquiry)
{
    TraceText("USB_Open()");
    DVInfo* rec = nullptr;
    uint16_t slot = 0;
    if (!usbunit::openUnit(kVendor, kProduct, "Found  ZIV_ED40", &rec, &slot))
        return USBLS_SYSTEM_ERR;

    int16_t reply = 0;
    int systemError = 0;
    if (!rec->udev) {
        reply = USBLS_NO_DEVICE;
        TraceText("USB_Open() returns USBLS_NO_DEVICE: not found or not open\n");
    } else if (!usbunit::nothingOwed(rec)) {
        reply = usbunit::refusal(rec);
        TraceText("USB_Open() - the unit still owes what could not be cleared: %d", reply);
    } else {
        *handle = slot;
        if (inquiry) {
            reply = USBInquiry_Zo40(rec, &systemError);
            TraceText("USBInquiry - d USBInquiry ProductVersion %s, FwVersion %s, Data_Fw %s", rec->ProductVersion,
                      rec->FwVersion, rec->Data_Fw);
            TraceText("USBInquiry - d USBInquiry BoardAndFPGAnr %.2s, SerialNumber %s, InkJetVersion %.12s",
                      reinterpret_cast<const char*>(rec->BoardAndFPGAnr), rec->SerialNumber, rec->InkJetVersion);
            TraceText("USBInquiry() DVReply %d", reply);
        }
        // The copy runs even when Inquiry failed or was not asked for, and then gives whatever the
        // record already held.
        copyIdentity(rec, config, productVersion, fwVersion, dataFw, inkJetVersion, serialNumber, board);
    }
    reply = TraceSystemReply_Zo40(reply, systemError, "USBLS_Open - USBInquiry");
    // closeUnit runs for every failure after openUnit succeeded, a missing udev included.
    if (reply != 0)
        usbunit::closeUnit(slot);
    TraceText("UsbOpen() End DVReply %d", reply);
    return reply;
}

int16_t USB_Close_Zo40(uint16_t handle)
{
    if (!recordOf(handle))
        return USBLS_NO_RECORD;
    usbunit::closeUnit(handle);
    return 0;
}

// Unlike USB_Open_Zo40, the identity is copied only after a successful Inquiry, so the caller's
// buffers stay untouched on failure.
int16_t USB_Identify_Zo40(uint16_t handle, uint8_t* config, char* productVersion, char* fwVersion, char* dataFw,
                          char* inkJetVersion, char* serialNumber, uint8_t* board)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    int systemError = 0;
    int16_t reply = USBInquiry_Zo40(rec, &systemError);
    if (reply == 0)
        copyIdentity(rec, config, productVersion, fwVersion, dataFw, inkJetVersion, serialNumber, board);
    return TraceSystemReply_Zo40(reply, systemError, "USB_Identify_Zo40 - USBInquiry_Zo40");
}

// A reset is a SetWindow whose payload is the reset window code and the masked reset type, and it
// always waits out BUSY.
int16_t USB_Reset_Zo40(uint16_t handle, char resetType)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    uint8_t payload[kResetPayloadLength] = {kWindowReset, static_cast<uint8_t>(resetType & kResetTypeMask)};
    int systemError = 0;
    int16_t reply = USBSetWindow_Zo40(rec, payload, sizeof payload, 1, 0, &systemError);
    return TraceSystemReply_Zo40(reply, systemError, "USBLS_Reset - USBInquiry_Zo40");
}

int16_t USB_SetWindow_Zo40(uint16_t handle, const uint8_t* payload, int length, int wait, int timeout)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    int systemError = 0;
    int16_t reply = USBSetWindow_Zo40(rec, payload, length, wait, timeout, &systemError);
    return TraceSystemReply_Zo40(reply, systemError, "USB_SetWindow_Zo40 - USBSetWindow_Zo40");
}

// The text is clamped to 0..kPrintStringMax and sent as window code, print type and text, ending
// in a zero byte. For example, "AB" gives five bytes: code, type, 'A', 'B', 0.
int16_t USB_InvalStr_Zo40(uint16_t handle, const char* text, int textLength, int printType)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    if (textLength < 0)
        textLength = 0;
    if (textLength > kPrintStringMax)
        textLength = kPrintStringMax;
    // The extra 3 bytes leave room for the two header bytes and the terminator.
    auto* payload = static_cast<uint8_t*>(calloc(static_cast<size_t>(textLength) + 3, 1));
    if (!payload)
        return USBLS_NO_MEM;
    payload[0] = kWindowPrintString;
    payload[1] = static_cast<uint8_t>(printType);
    int length = 2;
    if (textLength > 0) {
        memcpy(payload + 2, text, static_cast<size_t>(textLength));
        length += textLength;
    }
    // Text that already ends in 0 gets no second terminator. With empty text the print type byte
    // is tested instead, so a print type of 0 is sent without one.
    if (payload[length - 1] != 0)
        payload[length++] = 0;
    int systemError = 0;
    int16_t reply = USBSetWindow_Zo40(rec, payload, length, 1, 0, &systemError);
    free(payload);
    return TraceSystemReply_Zo40(reply, systemError, "USBLS_InvalStr - USBSetWindow_Zo40");
}

int16_t USB_TestUnit_Zo40(uint16_t handle, int wait, uint8_t* senseKey, uint8_t* statusBytes, uint8_t* chargeLevel,
                          uint32_t* length1, uint32_t* length2)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    // All outputs are zeroed first, so an early return leaves them zero.
    if (senseKey)
        *senseKey = 0;
    if (statusBytes)
        memset(statusBytes, 0, 4);
    if (chargeLevel)
        *chargeLevel = 0;
    if (length1)
        *length1 = 0;
    if (length2)
        *length2 = 0;

    uint8_t block[kStatusLength];
    usbunit::BusyDeadline deadline(s_busyWaitLimitMs);
    // With wait set, polls without a pause until the sense byte leaves BUSY or the deadline
    // passes; a failed exchange returns at once.
    for (;;) {
        memset(block, 0, sizeof block);
        int systemError = 0;
        int16_t r = USBTestUnit_Zo40(rec, block, &systemError);
        if (r != 0)
            return TraceSystemReply_Zo40(r, 0, "USBLS_TestUnit - USBTestUnit_Zo40");
        if (!wait || block[kStatusSense] != kBusy)
            break;
        if (deadline.passed())
            return TraceSystemReply_Zo40(USBLS_TRANSFER_FAILED, 0, "USBLS_TestUnit - USBTestUnit_Zo40");
    }
    if (senseKey)
        *senseKey = block[kStatusSense];
    if (statusBytes)
        memcpy(statusBytes, block + kStatusBytes, 4);
    if (chargeLevel)
        *chargeLevel = block[kStatusCharge];
    if (length1)
        *length1 = le32(block + kStatusLength1);
    if (length2)
        *length2 = le32(block + kStatusLength2);
    int16_t reply = UsbIoError_Zo40(block[kStatusSense]);
    return TraceSystemReply_Zo40(reply, 0, "USBLS_TestUnit - USBTestUnit_Zo40");
}

int16_t USB_DataPipeClear_Zo40(uint16_t handle)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    // The reply is 0 only when dataClear succeeds; otherwise it is whatever refusal reports for
    // the record.
    return usbunit::dataClear(rec) ? 0 : usbunit::refusal(rec);
}

int16_t USB_ReadScannersData_Zo40(uint16_t handle, uint8_t* buffer, uint32_t length)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    int systemError = 0;
    // dataEndpoint is 0, so the endpoint and the rounding depend only on the type.
    int16_t reply = USBReadData_Zo40(rec, buffer, kDataCalibration, 0, 0, 0, 0, 0, length, 0, &systemError);
    return TraceSystemReply_Zo40(reply, systemError, "USB_ReadScannersData_Zo40 - USBReadData_Zo40");
}

int16_t USB_FilmRead_Zo40(uint16_t handle, uint8_t* buffer, uint32_t length)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    int systemError = 0;
    // The document type always reads from ep_read2 with the length rounded up to whole packets.
    int16_t reply = USBReadData_Zo40(rec, buffer, kDataDocument, 0, 0, 0, 0, 0, length, 0, &systemError);
    return TraceSystemReply_Zo40(reply, systemError, "USBLS_FilmRead - USBReadData_Zo40");
}
