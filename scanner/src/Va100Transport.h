#pragma once
// USB transport of the VA100: finds the unit (vendor 0x1136, product 0x3231), keeps its unit record in
// the shared unit table and carries Inquiry, TestUnit, SetWindow and ReadData as bulk transfers. Every
// operation returns a transport reply: 0 done, a sense key kept by UsbIoError (2 BUSY, 3 PaperJam, ...),
// 255 an unknown device code, -1 a data transfer that delivered nothing, -2 a failed transfer, or one of
// the codes below. HandCsuApiErr turns a transport reply into a library reply (ravavive.h).
#include "scanner/include/ravavive.h"

#include <cstdint>

struct DVInfo;

namespace va100 {

constexpr int16_t USBLS_SYSTEM_ERR = 128;
constexpr int16_t USBLS_NO_DEVICE = 129;
constexpr int16_t USBLS_NO_RECORD = 131;
constexpr int16_t USBLS_NO_MEM = 132;
constexpr int16_t kTransferFailed = -2;
constexpr int16_t kNoData = -1;
constexpr int16_t kUnknownDeviceCode = 255;

// A channel letter the driver does not take (the library's other replies are named in ravavive.h).
constexpr int kBadChannel = -31;

// Modes of HandCsuApiErr; only the status request before a document or an image read lets an empty
// feeder pass.
constexpr int kMapOpen = 0;
constexpr int kMapStatus = 1;
constexpr int kMapCommand = 3;
constexpr int kMapFeederEmptyIsNoError = 5;

} // namespace va100

// Opens the first unit of the product id and, with the Inquiry flag, copies its identity out.
int16_t PERIPH_Open(uint16_t* handle, uint8_t* config, char* productVersion, char* dataFw, char* inkJetVersion,
                    char* lemaVersion, char* serialNumber, uint8_t* board, uint16_t productId, int inquiry);
int16_t PERIPH_Close(uint16_t handle);
// SetWindow with the reset payload, waiting while the unit is busy.
int16_t PERIPH_Reset(uint16_t handle, char resetType);

int16_t SCSIInquiry(DVInfo* record);
// One TestUnit exchange. The outputs are written only when it succeeds; transferStatus is 0, or -2 when a
// transfer failed.
int16_t SCSITestUnit(DVInfo* record, uint8_t* senseKey, uint8_t* statusBytes, uint16_t* readyWord, uint32_t* frontWord,
                     uint32_t* rearWord, int32_t* transferStatus);
// TestUnit repeated while the unit is busy.
int16_t SCSILS_TestUnit(uint16_t handle);
// One TestUnit for the sense key and the status bytes.
int16_t SCSILS_ReqSense(uint16_t handle, uint8_t* senseKey, uint8_t* statusBytes);
// The ready word and the two data words, waiting while the ready word is 0 when asked.
int16_t SCSILS_GetDataStat(uint16_t handle, int wait, uint16_t* readyWord, uint32_t* frontWord, uint32_t* rearWord);
int16_t SCSISetWindow(DVInfo* record, const uint8_t* payload, int length, int wait, int32_t* transferStatus);
int16_t SCSILS_SetWindow(uint16_t handle, const uint8_t* payload, int length, int wait);
// 0 once nothing waits on the data endpoint (UsbUnit.h), -2 when that cannot be proven.
int16_t SCSILS_DataPipeClear(uint16_t handle);
// The buffer must hold the byte count rounded up to 512 for an image out of the unit memory. 0 when all the
// data came, whatever the status reply said; otherwise the status reply's sense key when it was not FREE,
// else -1 (no data) or -2 (a failed command, or something of an earlier read still waiting, so that nothing
// was sent). A count of 0 is not sent (-1).
int16_t SCSIReadData(DVInfo* record, uint8_t* buffer, uint8_t type, uint8_t depth, uint8_t sideResolution,
                     uint32_t address, uint16_t word, uint16_t columnLength, uint32_t count, int dataPath);
int16_t SCSILS_FilmRead(uint16_t handle, uint8_t* buffer, char side, int scanMode, int pelsPerMeter, uint32_t address,
                        uint16_t word, uint16_t columnLength, uint32_t count, int dataPath);

int16_t UsbIoError(int deviceCode);
// Writes the library reply of a transport reply; 1 when it counts as an error.
int HandCsuApiErr(int16_t reply, int mode, int* code);

// How long a wait for a BUSY unit may last before it ends as a failed transfer.
void setVa100BusyWaitLimit(int milliseconds);
