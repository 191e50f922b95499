#include "Zo40Transport.h"

#include "Trace.h"
#include "UnitTable.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <libusb.h>
#include <thread>

namespace {

constexpr unsigned kNoTimeLimit = 0;
constexpr unsigned kInquiryTimeout = 4000;
constexpr int kStatusLength = 16;
constexpr int kInquiryLength = 64;
constexpr int kBusyPauseMs = 33;

// The unit's own waits have no end in the protocol; a unit that never stops being BUSY must not hang the
// program, so every busy wait ends after this long with a failed-transfer reply.
int s_busyWaitLimitMs = 60000;

class BusyDeadline
{
public:
    BusyDeadline() : d_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(s_busyWaitLimitMs)) {}
    bool passed() const { return std::chrono::steady_clock::now() >= d_end; }

private:
    std::chrono::steady_clock::time_point d_end;
};

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void putLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

bool bulkWrite(DVInfo* rec, const uint8_t* data, int length)
{
    int sent = 0;
    int rc = libusb_bulk_transfer(rec->udev, rec->ep_write, const_cast<uint8_t*>(data), length, &sent, kNoTimeLimit);
    return rc == 0 && sent == length;
}

// A reply that arrives shorter than asked is as useless as none: its fields would be stale.
bool bulkReadExact(DVInfo* rec, uint8_t endpoint, uint8_t* data, int length, unsigned timeout)
{
    int got = 0;
    int rc = libusb_bulk_transfer(rec->udev, endpoint, data, length, &got, timeout);
    return rc == 0 && got == length;
}

// The text fields of the Inquiry reply: full width into a zero-filled field, or an empty field when the
// unit left the text blank.
void takeText(char* field, size_t fieldSize, const uint8_t* text, size_t width)
{
    memset(field, 0, fieldSize);
    if (text[0] == 0 || text[0] == ' ')
        return;
    memcpy(field, text, width);
}

int16_t USBInquiry_Zo40(DVInfo* rec, int* systemError)
{
    TraceText("USBInquiry_Zo40 inizio Reply %ld", static_cast<long>(errno));
    int16_t reply = 0;
    static const uint8_t command[2] = {0x12, 0x12};
    if (!bulkWrite(rec, command, sizeof command)) {
        TraceText("USBInquiry() -*- libusb_bulk_write() error = %d", errno);
        return TraceSystemReply_Zo40(-2, *systemError, "USBInquiry_Zo40");
    }
    TraceText("USBInquiry() -*-libusb_bulk_write() done - pLSInfo->ep_read1 %#x", rec->ep_read1);
    uint8_t answer[kInquiryLength] = {};
    if (!bulkReadExact(rec, rec->ep_read1, answer, sizeof answer, kInquiryTimeout)) {
        TraceText("USBInquiry( pLSInfo->udev %#lx ) -*- libusb_bulk_read() error = %d",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(rec->udev)), errno);
        reply = -2;
    } else {
        TraceText("USBInquiry() -*-libusb_bulk_read  ok()");
    }
    TraceText("USBInquiry_Zo40 after Read - reply %d", reply);
    if (reply == 0) {
        memcpy(rec->Config, answer, 4);
        takeText(rec->ProductVersion, sizeof rec->ProductVersion, answer + 4, 8);
        takeText(rec->FwVersion, sizeof rec->FwVersion, answer + 12, 8);
        takeText(rec->Data_Fw, sizeof rec->Data_Fw, answer + 20, 10);
        takeText(reinterpret_cast<char*>(rec->BoardAndFPGAnr), sizeof rec->BoardAndFPGAnr, answer + 30, 2);
        takeText(rec->SerialNumber, sizeof rec->SerialNumber, answer + 32, 12);
        takeText(rec->InkJetVersion, sizeof rec->InkJetVersion, answer + 44, 12);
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
    static const uint8_t command[2] = {0x03, 0x03};
    int16_t reply = 0;
    if (!bulkWrite(rec, command, sizeof command)) {
        TraceText("libusb_bulk_transfer_write() error");
        reply = -2;
    } else if (!bulkReadExact(rec, rec->ep_read1, status, kStatusLength, kNoTimeLimit)) {
        *systemError = -2;
    }
    return TraceSystemReply_Zo40(reply, *systemError, "USBTestUnit_Zo40");
}

int16_t USBSetWindow_Zo40(DVInfo* rec, const uint8_t* payload, int length, int wait, int /*timeout*/, int* systemError)
{
    auto* buffer = static_cast<uint8_t*>(calloc(static_cast<size_t>(length) + 1, 1));
    if (!buffer) {
        *systemError = errno;
        return TraceSystemReply_Zo40(USBLS_SYSTEM_ERR, *systemError, "USBSetWindow_Zo40");
    }
    buffer[0] = 0x24;
    if (length > 0)
        memcpy(buffer + 1, payload, static_cast<size_t>(length));
    int16_t reply = 0;
    uint8_t status[kStatusLength] = {};
    if (!bulkWrite(rec, buffer, length + 1) ||
        !bulkReadExact(rec, rec->ep_read1, status, kStatusLength, kNoTimeLimit)) {
        reply = -2;
    } else {
        reply = UsbIoError_Zo40(status[1]);
        BusyDeadline deadline;
        while (wait && reply == 2) {
            if (deadline.passed()) {
                reply = -2;
                break;
            }
            int testError = 0;
            uint8_t block[kStatusLength] = {};
            int16_t r = USBTestUnit_Zo40(rec, block, &testError);
            reply = r == 0 ? UsbIoError_Zo40(block[1]) : r;
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusyPauseMs));
        }
    }
    free(buffer);
    return TraceSystemReply_Zo40(reply, *systemError, "USBSetWindow_Zo40");
}

int16_t USBReadData_Zo40(DVInfo* rec, uint8_t* buffer, uint8_t type, uint8_t byte2, uint8_t byte3, uint32_t address,
                         uint16_t parameter1, uint16_t parameter2, uint32_t length, int dataEndpoint, int* systemError)
{
    TraceText("USBReadData_Zo40( BytesToRead = %ld ) - init", static_cast<long>(length));
    uint8_t endpoint = rec->ep_read1;
    if (type == 0 || dataEndpoint == 1) {
        endpoint = rec->ep_read2;
        length = roundUp512(length);
    }
    uint8_t command[16] = {0x28, type, byte2, byte3};
    putLe32(command + 4, address);
    command[8] = static_cast<uint8_t>(parameter1);
    command[9] = static_cast<uint8_t>(parameter1 >> 8);
    command[10] = static_cast<uint8_t>(parameter2);
    command[11] = static_cast<uint8_t>(parameter2 >> 8);
    putLe32(command + 12, length);
    TraceText("USBReadData_Zo40( 1 )");

    if (!bulkWrite(rec, command, sizeof command)) {
        *systemError = -2;
        return 0;
    }
    TraceText("USBReadData_Zo40( 2 - WinErr = %d )", *systemError);
    uint8_t status[kStatusLength];
    if (!bulkReadExact(rec, rec->ep_read1, status, kStatusLength, kNoTimeLimit))
        return -2;
    TraceText("USBReadData_Zo40( Leggo i dati dall'endpoint %#x - WinErr = %d )", endpoint, *systemError);

    TraceText("DV_ReadData - Faccio la libusb_bulk_transfer - da leggere %d bytes", static_cast<int>(length));
    uint32_t done = 0;
    while (done < length) {
        uint32_t chunk = length - done < kZo40MaxDataLength ? length - done : kZo40MaxDataLength;
        int got = 0;
        int rc = libusb_bulk_transfer(rec->udev, endpoint, buffer + done, static_cast<int>(chunk), &got, kNoTimeLimit);
        if (rc != 0 || got <= 0) {
            if (rc != 0)
                TraceText("libusb_bulk_transfer( error = %d ", errno);
            *systemError = -1;
            break;
        }
        done += static_cast<uint32_t>(got) < chunk ? static_cast<uint32_t>(got) : chunk;
    }
    TraceText("DV_ReadData - DVReply = %d, eee = %d", 0, LastSavedErrno);
    return 0;
}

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

// Finds the first ZO40 on the bus and opens it into the record.
void findAndOpen(DVInfo* rec)
{
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(nullptr, &list);
    if (count < 0) {
        TraceText("libusb_get_device_list() failed");
        return;
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(list[i], &desc) != 0) {
            TraceText("libusb_get_device_descriptor() failed");
            continue;
        }
        TraceText("desc.idVendor = %#x, desc.idProduct = %#x", desc.idVendor, desc.idProduct);
        if (desc.idVendor != kZo40Vendor || desc.idProduct != kZo40Product)
            continue;

        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(list[i], &config) != 0 || !config)
            break;
        bool usable = false;
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
            if (alt.bNumEndpoints >= 3) {
                rec->ep_read1 = alt.endpoint[0].bEndpointAddress;
                rec->ep_write = alt.endpoint[1].bEndpointAddress;
                rec->ep_read2 = alt.endpoint[2].bEndpointAddress;
                usable = true;
            }
            TraceText("USB_Open() *-* bNumInterfaces = %d, bNumEndpoints = %d, pipe 1 = %#x, pipe 2 = %#x, pipe 3 = "
                      "%#x",
                      config->bNumInterfaces, alt.bNumEndpoints, rec->ep_read1, rec->ep_write, rec->ep_read2);
        }
        libusb_free_config_descriptor(config);
        if (!usable)
            break;

        if (libusb_open(list[i], &rec->udev) == 0 && rec->udev) {
            if (libusb_claim_interface(rec->udev, 0) != 0)
                TraceText("libusb_claim_interface() failed");
            rec->productId = kZo40Product;
            TraceText("Found  ZIV_ED40");
        } else {
            rec->udev = nullptr;
            TraceText("libusb_open() failed");
        }
        break;
    }
    libusb_free_device_list(list, 1);
}

DVInfo* recordOf(uint16_t handle)
{
    return GetLSInfoPointer(handle);
}

} // namespace

void setZo40BusyWaitLimit(int milliseconds)
{
    s_busyWaitLimitMs = milliseconds;
}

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

int16_t UsbIoError_Zo40(int status)
{
    TraceText("UsbIoError_Zo40 - Warning %d", status);
    switch (status) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 11:
    case 12:
    case 16:
    case 17:
    case 25:
    case 32:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 63:
        return static_cast<int16_t>(status);
    default:
        return 255;
    }
}

int HandCsuApiErr_Zo40(int16_t reply, int mode, int* code)
{
    int error = 1;
    switch (reply) {
    case 0:
        *code = 0;
        error = 0;
        break;
    case 2:
        *code = 6;
        error = 0;
        break;
    case 3:
        *code = -7;
        break;
    case 4:
    case USBLS_SYSTEM_ERR:
        *code = -4;
        break;
    case 5:
    case 11:
        *code = -9;
        break;
    case 6:
        if (mode & 0x04) {
            *code = 0;
            error = 0;
        } else {
            *code = 1;
        }
        break;
    case 7:
        *code = -85;
        break;
    case 9:
        *code = 19;
        break;
    case 12:
        *code = -101;
        break;
    case 16:
        *code = -66;
        break;
    case 17:
        *code = -15;
        break;
    case 25:
        *code = 7;
        error = 0;
        break;
    case 32:
        *code = -95;
        break;
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
        *code = -300 - reply;
        break;
    case 63:
        *code = -363;
        break;
    case 96:
        *code = -1;
        break;
    case USBLS_NO_DEVICE:
        *code = -3;
        break;
    case USBLS_NO_RECORD:
        *code = -16;
        break;
    default:
        *code = -2;
        break;
    }
    TraceText("HandCsuApiErr_Zo40 - Error %d,  DV_Reply %d", reply, *code);
    return error;
}

int16_t USB_Open_Zo40(uint16_t* handle, uint8_t* config, char* productVersion, char* fwVersion, char* dataFw,
                      char* inkJetVersion, char* serialNumber, uint8_t* board, int inquiry)
{
    TraceText("USB_Open()");
    DVInfo* rec = nullptr;
    uint16_t slot = 0;
    if (CreateLSInfo(&rec, &slot) != 0) {
        TraceText("USB_Open(1) returns USBLS_SYSTEM_ERR");
        return USBLS_SYSTEM_ERR;
    }
    TraceText("USB_Open(1)");

    if (libusb_init(nullptr) != 0) {
        TraceText("libusb_init() failed");
    } else {
        rec->holdsUsbContext = true;
        libusb_set_option(nullptr, LIBUSB_OPTION_LOG_LEVEL, 3);
        findAndOpen(rec);
    }

    int16_t reply = 0;
    int systemError = 0;
    if (!rec->udev) {
        reply = USBLS_NO_DEVICE;
        TraceText("USB_Open() returns USBLS_NO_DEVICE: not found or not open\n");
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
        copyIdentity(rec, config, productVersion, fwVersion, dataFw, inkJetVersion, serialNumber, board);
    }
    reply = TraceSystemReply_Zo40(reply, systemError, "USBLS_Open - USBInquiry");
    if (reply != 0) {
        if (rec->udev)
            libusb_release_interface(rec->udev, 0);
        DestroyLSInfo(slot);
    }
    TraceText("UsbOpen() End DVReply %d", reply);
    return reply;
}

int16_t USB_Close_Zo40(uint16_t handle)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    if (rec->udev)
        libusb_release_interface(rec->udev, 0);
    DestroyLSInfo(handle);
    return 0;
}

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

int16_t USB_Reset_Zo40(uint16_t handle, char resetType)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    uint8_t payload[5] = {0x01, static_cast<uint8_t>(resetType & 0x0F), 0, 0, 0};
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

int16_t USB_InvalStr_Zo40(uint16_t handle, const char* text, int textLength, int printType)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    if (textLength < 0)
        textLength = 0;
    if (textLength > 70)
        textLength = 70;
    auto* payload = static_cast<uint8_t*>(calloc(static_cast<size_t>(textLength) + 3, 1));
    if (!payload)
        return USBLS_NO_MEM;
    payload[0] = 0x02;
    payload[1] = static_cast<uint8_t>(printType);
    int length = 2;
    if (textLength > 0) {
        memcpy(payload + 2, text, static_cast<size_t>(textLength));
        length += textLength;
    }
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
    BusyDeadline deadline;
    for (;;) {
        memset(block, 0, sizeof block);
        int systemError = 0;
        int16_t r = USBTestUnit_Zo40(rec, block, &systemError);
        if (r != 0)
            return TraceSystemReply_Zo40(r, 0, "USBLS_TestUnit - USBTestUnit_Zo40");
        if (!wait || block[1] != 2)
            break;
        if (deadline.passed())
            return TraceSystemReply_Zo40(-2, 0, "USBLS_TestUnit - USBTestUnit_Zo40");
    }
    if (senseKey)
        *senseKey = block[1];
    if (statusBytes)
        memcpy(statusBytes, block + 2, 4);
    if (chargeLevel)
        *chargeLevel = block[7];
    if (length1)
        *length1 = le32(block + 8);
    if (length2)
        *length2 = le32(block + 12);
    int16_t reply = UsbIoError_Zo40(block[1]);
    return TraceSystemReply_Zo40(reply, 0, "USBLS_TestUnit - USBTestUnit_Zo40");
}

int16_t USB_ReadScannersData_Zo40(uint16_t handle, uint8_t* buffer, uint32_t length)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    int systemError = 0;
    int16_t reply = USBReadData_Zo40(rec, buffer, 0xF9, 0, 0, 0, 0, 0, length, 0, &systemError);
    return TraceSystemReply_Zo40(reply, systemError, "USB_ReadScannersData_Zo40 - USBReadData_Zo40");
}

int16_t USB_FilmRead_Zo40(uint16_t handle, uint8_t* buffer, uint32_t length)
{
    DVInfo* rec = recordOf(handle);
    if (!rec)
        return USBLS_NO_RECORD;
    int systemError = 0;
    int16_t reply = USBReadData_Zo40(rec, buffer, 0, 0, 0, 0, 0, 0, length, 0, &systemError);
    return TraceSystemReply_Zo40(reply, systemError, "USBLS_FilmRead - USBReadData_Zo40");
}
