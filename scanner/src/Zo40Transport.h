#pragma once
// USB transport of the ZO40: finds the unit (vendor 0x1136, product 0x3531), keeps its unit record and
// carries the four commands Inquiry, TestUnit, SetWindow and ReadData as bulk transfers. Every public
// operation returns a transport reply: 0 done, a device status byte (2 BUSY, 3 PaperJam, ...), 255 an
// unknown status, -2 a failed transfer, or one of the codes below.
#include "Zo40Protocol.h"

#include <cstdint>

constexpr int16_t USBLS_SYSTEM_ERR = 128;
constexpr int16_t USBLS_NO_DEVICE = 129;
constexpr int16_t USBLS_NO_RECORD = 131;
constexpr int16_t USBLS_NO_MEM = 132;
// Any other non-zero device status.
constexpr int16_t USBLS_UNKNOWN_STATUS = 255;
// A transfer failed.
constexpr int16_t USBLS_TRANSFER_FAILED = -2;

// Every bulk transfer has a time limit, so that a unit that stops answering, part-way through a data block
// included, ends the exchange as a failed transfer instead of blocking the caller for ever (the
// application polls on its user-interface thread). The data block is read in transfers of at most
// kZo40DataTransfer bytes, each with the per-transfer limit; the Inquiry read keeps its own limit.
constexpr unsigned kZo40TransferTimeoutMs = 3000;
constexpr unsigned kZo40InquiryTimeoutMs = 4000;
constexpr uint32_t kZo40DataTransfer = 128 * zo40::kPacketLength;

int16_t USB_Open_Zo40(uint16_t* handle, uint8_t* config, char* productVersion, char* fwVersion, char* dataFw,
                      char* inkJetVersion, char* serialNumber, uint8_t* board, int inquiry);
int16_t USB_Close_Zo40(uint16_t handle);
int16_t USB_Identify_Zo40(uint16_t handle, uint8_t* config, char* productVersion, char* fwVersion, char* dataFw,
                          char* inkJetVersion, char* serialNumber, uint8_t* board);
int16_t USB_Reset_Zo40(uint16_t handle, char resetType);
int16_t USB_SetWindow_Zo40(uint16_t handle, const uint8_t* payload, int length, int wait, int timeout);
int16_t USB_InvalStr_Zo40(uint16_t handle, const char* text, int textLength, int printType);
int16_t USB_TestUnit_Zo40(uint16_t handle, int wait, uint8_t* senseKey, uint8_t* statusBytes, uint8_t* chargeLevel,
                          uint32_t* length1, uint32_t* length2);
// 0 once nothing waits on the data endpoint (UsbUnit.h), a failed transfer when that cannot be proven.
int16_t USB_DataPipeClear_Zo40(uint16_t handle);
int16_t USB_ReadScannersData_Zo40(uint16_t handle, uint8_t* buffer, uint32_t length);
// The buffer must hold the length rounded up to 512.
int16_t USB_FilmRead_Zo40(uint16_t handle, uint8_t* buffer, uint32_t length);

int16_t UsbIoError_Zo40(int deviceStatus);
// Sets the library reply code for a transport reply; 1 when it counts as an error.
int HandCsuApiErr_Zo40(int16_t reply, int mode, int* code);
int16_t TraceSystemReply_Zo40(int16_t reply, int systemError, const char* text);

// How long a wait for a BUSY unit may last before it ends as a failed transfer.
void setZo40BusyWaitLimit(int milliseconds);
