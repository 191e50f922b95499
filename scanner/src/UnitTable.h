#pragma once
// The table of opened units, shared by the ZO40 and VA100 transports. A unit's slot number is its
// transport handle, which the drivers keep and pass to every transport call.
#include <cstdint>

struct libusb_device_handle;
namespace usbunit {
struct PipeState;
}

// One opened unit. Text fields are zero-filled, so every text stays terminated.
struct DVInfo
{
    libusb_device_handle* udev;
    uint8_t ep_read1;
    uint8_t ep_write;
    uint8_t ep_read2;
    uint16_t productId;
    char ProductVersion[12];
    char FwVersion[12];
    char Data_Fw[12];
    char InkJetVersion[12];
    char SerialNumber[16];
    uint8_t BoardAndFPGAnr[4];
    uint8_t Config[4];
    char LemaID[12];          // VA100 only
    usbunit::PipeState* pipe; // what the host can vouch for in the unit's pipe; outlives the record
    bool holdsUsbContext;     // this record's open initialised libusb; its destruction ends that again
};

constexpr int kUnitSlots = 8;
extern DVInfo* DVInfoList[kUnitSlots];

// Puts a zero-filled record into the first free slot; 0, or -1 when no slot is free or memory runs out.
int CreateLSInfo(DVInfo** record, uint16_t* handle);
DVInfo* GetLSInfoPointer(unsigned handle);
// Closes the record's USB handle when it is open, frees the record and clears the slot.
void DestroyLSInfo(unsigned handle);
