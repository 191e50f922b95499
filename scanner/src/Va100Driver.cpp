#include "Va100Driver.h"

// The VA100 driver is not part of this build yet: until it is, the library finds no VA100 on the bus
// (-3, as for an unplugged unit) and every unit call answers "not open".

int VA100usbOpen(DV_HWND, DV_HINSTANCE, char)
{
    return -3;
}

int VA100usbClose(DV_HWND, char)
{
    return -30;
}

int VA100usbIdentifyEx(DV_HWND, char, unsigned char*, char*, char*, char*, char*, char*, unsigned char*)
{
    return -30;
}

int VA100usbPeripheralStatus(DV_HWND, unsigned char*, unsigned char*)
{
    return -30;
}

int VA100usbDocHandle(DV_HWND, char, int16_t, int16_t, int16_t, char, int16_t, int16_t, int16_t, char, int16_t, long*,
                      int16_t, int64_t)
{
    return -30;
}

int VA100usbReadImage(DV_HWND, char, int16_t, char, long, DV_HIMAGE*, DV_HIMAGE*, DV_HIMAGE*, DV_HIMAGE*)
{
    return -30;
}

int VA100usbResetEx(DV_HWND, char, char)
{
    return -30;
}
