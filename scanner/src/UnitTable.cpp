/*
 * Keeps unit records in a fixed array whose index is the handle. Creation fills the first empty
 * slot with a zeroed record; destruction closes the device, ends libusb when this record started
 * it, and frees and clears the slot.
 */
#include "UnitTable.h"

#include <cstdlib>
#include <libusb.h>

DVInfo* DVInfoList[kUnitSlots];

int CreateLSInfo(DVInfo** record, uint16_t* handle)
{
    for (int slot = 0; slot < kUnitSlots; ++slot) {
        if (DVInfoList[slot])
            continue;
        auto* info = static_cast<DVInfo*>(calloc(1, sizeof(DVInfo)));
        if (!info)
            return -1;
        DVInfoList[slot] = info;
        *record = info;
        *handle = static_cast<uint16_t>(slot);
        return 0;
    }
    return -1;
}

DVInfo* GetLSInfoPointer(unsigned handle)
{
    // Out-of-range handles give null instead of indexing past the array.
    return handle < kUnitSlots ? DVInfoList[handle] : nullptr;
}

void DestroyLSInfo(unsigned handle)
{
    DVInfo* info = GetLSInfoPointer(handle);
    if (!info)
        return;
    if (info->udev)
        libusb_close(info->udev);
    if (info->holdsUsbContext)
        libusb_exit(nullptr);
    free(info);
    DVInfoList[handle] = nullptr;
}
