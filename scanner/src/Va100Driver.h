#pragma once
// Back end of the library for model 100. The VA100 keeps every scanned document in its own memory: the
// driver feeds a document, records where the unit stored it in its document table, hands the caller a
// running document number, and reads the image of that number back when asked.
#include "scanner/include/ravavive.h"

#include <cstdint>
#include <semaphore.h>

constexpr int kVa100Documents = 256;

// One document of the table. Lengths and addresses count bytes of the unit's stored form.
struct Va100DocRecord
{
    int16_t state; // 0 free, 1 both sides to read, 2 one side to read, 3 read and memory given back
    char side;
    int16_t scanMode;
    uint64_t NrDoc;
    uint64_t frontLength, rearLength;
    uint64_t frontAddress, frontEnd, rearAddress, rearEnd;
};

struct Va100DocHandleParams
{
    int16_t Stamp, Validate, CodeLine, Sorter;
    char Side;
    int16_t scanModeToScan, scanModeAsked, Feeder, Beep, WaitTimeout;
    long* NrDoc;
};

struct Va100ReadImageParams
{
    int16_t ClearBlack;
    char Side;
    uint64_t NrDoc;
    DV_HIMAGE *front, *front2, *back, *back2;
};

// The driver's whole state; the library serves one VA100 per process.
struct Va100State
{
    int Va100_ExecCmd = 0;
    int Va100_flg_open = 0;
    int Va100_fLoadLibrary = 0;
    int VA100_Reply = 0;
    int16_t CsuReply = 0;
    uint16_t DVHandle100 = 0;
    uint16_t Va100_LSHandle = 0;
    uint8_t Config_Ls[4] = {};
    char ProductID[12] = {};
    char Data_Fw[12] = {};
    char InkJetID[12] = {};
    char LemaID[12] = {};
    char SerialNr[16] = {};
    uint8_t BoardAndFPGANr[4] = {};
    int16_t Type_VA100 = 0;
    int fSerialNumber = 0;
    int f15CharForInch = 0;
    int Va100_fMOCRenabled = 0;
    int Va100_fNewDoubleLeafing = 0;
    int fOCRPresent = 0;
    uint64_t AmountPerifMemory = 0x800000;
    uint64_t FreePerifMemory = 0x800000;
    uint64_t Va100_MaxDimDocument = 2457600;
    uint64_t IndexEntryImageDH = 1;
    // The driver no longer knows where the unit's memory holds what (a scan or a reset failed part-way):
    // the document table is empty, and the unit is reset before the next document is fed.
    int Va100_fMemoryUnsure = 0;
    Va100DocRecord infoDoc[kVa100Documents] = {};
    int lastRecordIndex = 0; // the record of the last document, for a later code-line read
    uint8_t* FrontImageFromPeriph = nullptr;
    uint8_t* BackImageFromPeriph = nullptr;
    int Va100_fConvertInBW = 0;
    int Va100_fConvertTo120 = 0;
    int Va100_fConvertTo240 = 0;
    Va100DocHandleParams Va100_pm_dochandle = {};
    Va100ReadImageParams Va100_pm_readimage = {};
    sem_t* AutoSem100 = nullptr;
};

extern Va100State Va100;

int VA100usbOpen(DV_HWND hWnd, DV_HINSTANCE instance, char Type_com);
int VA100usbClose(DV_HWND hWnd, char Type_com);
int VA100usbIdentifyEx(DV_HWND hWnd, char Type_com, unsigned char* config, char* productId, char* dataFw, char* lemaId,
                       char* inkJetId, char* serialNr, unsigned char* board);
int VA100usbPeripheralStatus(DV_HWND hWnd, unsigned char* senseKey, unsigned char* statusBytes);
int VA100usbDocHandle(DV_HWND hWnd, char Type_com, int16_t Stamp, int16_t Validate, int16_t CodeLine, char Side,
                      int16_t ScanMode, int16_t Feeder, int16_t Sorter, char WaitTimeout, int16_t Beep, long* NrDoc,
                      int16_t Reserved1, int64_t Reserved2);
int VA100usbReadImage(DV_HWND hWnd, char Type_com, int16_t ClearBlack, char Side, long NrDoc, DV_HIMAGE* front,
                      DV_HIMAGE* back, DV_HIMAGE* front2, DV_HIMAGE* back2);
int VA100usbResetEx(DV_HWND hWnd, char Type_com, char resetType);

// Brings the driver back to its state at load: closes the unit when it is open and frees the raw image
// buffers. Tests start every case from there.
void Va100ResetDriver();

// Process load and unload of the driver: reason 1 creates the named semaphore, reason 2 destroys it.
int Va100_DllMain(int reason);

// The document flags word sent with SetWindow for one document.
uint32_t Va100DocumentFlags(int16_t Stamp, int16_t Validate, int16_t CodeLine, char Side, int16_t ScanMode,
                            int16_t Feeder, int16_t Sorter, int16_t Beep);
