#pragma once
// Back end of the library for model 40: option checks, the busy guard, and the command layer that drives
// one document from the battery test to the split raw data, over the ZO40 transport.
#include "scanner/include/ravavive.h"

#include <cstdint>

constexpr int kZo40LinePixels = 1296;

// Parameter blocks that the entry functions fill for the command layer.
struct Zo40DocHandleParams
{
    int16_t Stamp, Validate, CodeLine, Sorter;
    char Side;
    int16_t scanModeToScan, scanModeAsked, Feeder, Beep, WaitTimeout, ScanDocType;
};
struct Zo40ReadImageParams
{
    int16_t ClearBlack;
    char Side;
    DV_HIMAGE *front, *back, *front2, *back2;
};
struct Zo40IdentifyParams
{
    unsigned char* config;
    char *product, *fwVersion, *dataFw, *serialNumber, *inkJetVersion;
    unsigned char* board;
};

// The driver's whole state. The driver keeps one, zero at load, for the process; nothing outside the
// driver reads it (the image building gets the calibration tables from it).
struct Zo40State
{
    int Zo40_ExecCmd;       // 1 while an entry function works
    int Zo40_flg_open;      // open count; 0 means not open
    uint16_t Zo40_LSHandle; // transport handle of the opened unit
    uint8_t Zo40_Config[4];
    char Zo40_SerialNumber[16];
    // Identity texts as the unit reported them at open.
    char Zo40_ProductID[12];
    char Zo40_FwVersion[12];
    char Zo40_DataFw[12];
    char Zo40_InkJetVersion[12];
    uint8_t Zo40_BoardNr[4];
    int fZo40WithCondenser;
    int Zo40_fScannerUV;
    int Zo40_fColorVersion;
    int Zo40_fCoeffScannersRead; // the calibration block was read in this process

    // Calibration: the raw entries, and the gain and dark level of every sensor pixel.
    uint16_t ValueAdjustPixelFront[kZo40LinePixels];
    uint16_t ValueAdjustPixelRear[kZo40LinePixels];
    int16_t MoltiplicatoreFronte[kZo40LinePixels];
    int16_t SottrattoreFronte[kZo40LinePixels];
    int16_t MoltiplicatoreRetro[kZo40LinePixels];
    int16_t SottrattoreRetro[kZo40LinePixels];

    // Work buffers of the last document, all made for one data length (0: none).
    uint8_t* Zo40_DataFromPeriph;
    uint8_t* Zo40_E13BsignalFromPeriph;
    uint8_t* Zo40_CMC7DataBuffer;
    uint8_t* Zo40_FrontImageFromPeriph;
    uint8_t* Zo40_RearImageFromPeriph;
    uint8_t* Zo40_FrontImage2FromPeriph;
    uint32_t Zo40_CurrentDimBufferDati;
    // The buffers hold the whole data block of the slip last drawn in. A slip whose data did not arrive
    // whole (or at all) must never come out of DVReadImage: its buffers hold part of it, or the slip before.
    int Zo40_fDataWhole;

    Zo40DocHandleParams Zo40_pm_dochandle;
    Zo40ReadImageParams Zo40_pm_readimage;
    Zo40IdentifyParams Zo40_pm_identify;
    char Zo40_pm_reset;

    int DV_Reply; // reply code of the last mapped exchange
    int Zo40_fConvertInBW;
    int Zo40_fConvertTo120;
    int Zo40_fConvertTo240;
};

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

// Brings the driver back to its state at load: closes the unit when it is open and frees the work
// buffers. Tests start every case from there.
void Zo40ResetDriver();

// The document flags word sent with SetWindow for one document.
uint32_t Zo40DocumentFlags(int16_t Stamp, int16_t Validate, char Side, int16_t ScanMode, int16_t Sorter, int16_t Beep,
                           int16_t ScanDocType);

// Splits a raw data block into the per-side sample buffers (and the two code-line signal buffers).
void SeparazioneDatiLetti_Zo40(uint32_t length, const uint8_t* data, uint8_t* e13b, uint8_t* cmc7, uint8_t* front,
                               uint8_t* rear);
