#include "UsbUnit.h"

#include "Trace.h"
#include "UnitTable.h"

#include <cstring>
#include <libusb.h>

namespace usbunit {

namespace {

constexpr int kMinimumEndpoints = 3;
constexpr int kUsbDebugLevel = 3;

} // namespace

bool openUnit(uint16_t vendor, uint16_t product, const char* foundText, DVInfo** rec, uint16_t* slot)
{
    if (CreateLSInfo(rec, slot) != 0) {
        TraceText("USB_Open(1) returns USBLS_SYSTEM_ERR");
        return false;
    }
    TraceText("USB_Open(1)");
    if (libusb_init(nullptr) != 0) {
        TraceText("libusb_init() failed");
        return true;
    }
    (*rec)->holdsUsbContext = true;
    libusb_set_option(nullptr, LIBUSB_OPTION_LOG_LEVEL, kUsbDebugLevel);
    findAndOpen(*rec, vendor, product, foundText);
    return true;
}

void closeUnit(uint16_t slot)
{
    DVInfo* rec = GetLSInfoPointer(slot);
    if (rec && rec->udev)
        libusb_release_interface(rec->udev, 0);
    DestroyLSInfo(slot);
}

void findAndOpen(DVInfo* rec, uint16_t vendor, uint16_t product, const char* foundText)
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
        if (desc.idVendor != vendor || desc.idProduct != product)
            continue;

        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(list[i], &config) != 0 || !config)
            break;
        bool usable = false;
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
            if (alt.bNumEndpoints >= kMinimumEndpoints) {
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
            rec->productId = product;
            TraceText("%s", foundText);
        } else {
            rec->udev = nullptr;
            TraceText("libusb_open() failed");
        }
        break;
    }
    libusb_free_device_list(list, 1);
}

bool bulkWrite(DVInfo* rec, const uint8_t* data, int length, unsigned timeout)
{
    int sent = 0;
    int rc = libusb_bulk_transfer(rec->udev, rec->ep_write, const_cast<uint8_t*>(data), length, &sent, timeout);
    return rc == 0 && sent == length;
}

bool bulkReadExact(DVInfo* rec, uint8_t endpoint, uint8_t* data, int length, unsigned timeout)
{
    int got = 0;
    int rc = libusb_bulk_transfer(rec->udev, endpoint, data, length, &got, timeout);
    return rc == 0 && got == length;
}

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void putLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void takeText(char* field, size_t fieldSize, const uint8_t* text, size_t width)
{
    memset(field, 0, fieldSize);
    if (text[0] == 0 || text[0] == ' ')
        return;
    memcpy(field, text, width);
}

} // namespace usbunit
