#pragma once
// Back end of the library for model 40: option checks, the busy guard, and the command layer that drives
// one document from the battery test to the split raw data, over the ZO40 transport.
#include "ravavive.h"

#include <cstdint>

constexpr int kZo40LinePixels = 1296;

// Driver state, process-wide.
extern int Zo40_ExecCmd;
extern int Zo40_flg_open;
extern uint16_t Zo40_LSHandle;
extern uint8_t Zo40_Config[4];
extern char Zo40_SerialNumber[16];
extern int fZo40WithCondenser;
extern int Zo40_fScannerUV;
extern int Zo40_fColorVersion;
extern int Zo40_fCoeffScannersRead;
extern uint16_t ValueAdjustPixelFront[kZo40LinePixels];
extern uint16_t ValueAdjustPixelRear[kZo40LinePixels];
extern int16_t MoltiplicatoreFronte[kZo40LinePixels];
extern int16_t SottrattoreFronte[kZo40LinePixels];
extern int16_t MoltiplicatoreRetro[kZo40LinePixels];
extern int16_t SottrattoreRetro[kZo40LinePixels];
extern uint8_t* Zo40_DataFromPeriph;
extern uint8_t* Zo40_E13BsignalFromPeriph;
extern uint8_t* Zo40_CMC7DataBuffer;
extern uint8_t* Zo40_FrontImageFromPeriph;
extern uint8_t* Zo40_RearImageFromPeriph;
extern uint8_t* Zo40_FrontImage2FromPeriph;
extern uint32_t Zo40_CurrentDimBufferDati;
extern int DV_Reply;

int ZO40usbOpen(DV_HWND hWnd, DV_HINSTANCE instance);
int ZO40usbClose(DV_HWND hWnd);
int ZO40usbIdentify(DV_HWND hWnd, unsigned char* config, char* product, char* fwVersion, char* dataFw,
                    char* serialNumber, unsigned char* board, char* inkJetVersion, char* more);
int ZO40usbPeripheralStatus(DV_HWND hWnd, unsigned char* senseKey, unsigned char* statusBytes);
int ZO40usbDocHandle(DV_HWND hWnd, int16_t Stamp, int16_t Validate, int16_t CodeLine, char Side, int16_t ScanMode,
                     int16_t Feeder, int16_t Sorter, char WaitTimeout, int16_t Beep, int16_t ScanDocType,
                     int64_t Reserved2);
int ZO40usbReadImage(DV_HWND hWnd, int16_t ClearBlack, char Side, DV_HIMAGE* FrontImage, DV_HIMAGE* BackImage,
                     DV_HIMAGE* FrontImage2, DV_HIMAGE* BackImage2);
int ZO40usbReset(DV_HWND hWnd, char resetType);

// The document flags word sent with SetWindow for one document.
uint32_t Zo40DocumentFlags(int16_t Stamp, int16_t Validate, char Side, int16_t ScanMode, int16_t Sorter, int16_t Beep,
                           int16_t ScanDocType);

// Splits a raw data block into the per-side sample buffers (and the two code-line signal buffers).
void SeparazioneDatiLetti_Zo40(uint32_t length, const uint8_t* data, uint8_t* e13b, uint8_t* cmc7, uint8_t* front,
                               uint8_t* rear);
