#pragma once
// Back end of the library for model 100.
#include "ravavive.h"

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
