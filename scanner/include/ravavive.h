#ifndef RAVAVIVE_H
#define RAVAVIVE_H
/*
 * ravavive: the scanner library. A plain function interface for the ZO40 and VA100 document scanners.
 *
 * Every function returns a reply code: 0 success, positive values warnings or conditions (1 no document,
 * 5 unit already open, 6 unit busy, 7 device status 25, 11 unit memory full, 14 opened but reset failed,
 * 15 version text truncated, 19 illegal command, which is an error), negative values errors (-3 no unit
 * of the model on USB, -5 and -6 nothing sent to a unit that still owes something from before, -7 paper
 * jam, -11 another command is running, -30 not open, -1000 bad connection handle or model, -1002 model not
 * supported, ...).
 *
 * All functions run on the caller's thread and serve one calling thread only.
 */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(RAVAVIVE_BUILDING)
#define RAVAVIVE_API __attribute__((visibility("default")))
#else
#define RAVAVIVE_API
#endif

/* Accepted and ignored window and instance handles. */
typedef void* DV_HWND;
typedef void* DV_HINSTANCE;

/* Address of one heap block holding a packed bottom-up grey bitmap: 40-byte info header, grey palette
 * of 16 or 256 entries, rows padded to 4 bytes. The caller owns it and gives it back with DVFreeImage. */
typedef uint64_t DV_HIMAGE;

/* Model numbers for DVConnect. */
#define DV_MODEL_ZO40 40
#define DV_MODEL_VA100 100

/* Reply codes. 0 is success, positive codes are warnings or conditions (19 is an error although it is
 * positive), negative codes are errors. */
#define DV_OK 0                       /* success; device status FREE */
#define DV_NO_DOCUMENT 1              /* the feeder is empty (WaitTimeout 'G', device status FeederEmpty) */
#define DV_ALREADY_OPEN 5             /* DVConnect: the unit was open already */
#define DV_BUSY 6                     /* device status BUSY */
#define DV_STATUS_25 7                /* device status 25 */
#define DV_MEMORY_FULL 11             /* VA100: no room in the unit for another document */
#define DV_RESET_FAILED 14            /* DVConnect: the unit was opened, but its reset failed */
#define DV_VERSION_TRUNCATED 15       /* DVGetVersion: the text was cut to the buffer */
#define DV_ILLEGAL_COMMAND 19         /* ZO40 device status IllegalCommand */
#define DV_ERR_NO_MEMORY (-1)         /* device status 96; ZO40 work buffers or image blocks not allocated */
#define DV_ERR_TRANSFER (-2)          /* a USB transfer failed, or a device status without a code of its own */
#define DV_ERR_NO_UNIT (-3)           /* no unit of the model on USB */
#define DV_ERR_HARDWARE (-4)          /* device status HardwareError, or a system error of the transport */
#define DV_ERR_PIPE_IN_DOUBT (-5)     /* nothing sent: the unit still owes something a USB reset has not cleared */
#define DV_ERR_UNIT_STUCK (-6)        /* as -5, and its USB resets keep failing: unplug it, or switch it off and on */
#define DV_ERR_PAPER_JAM (-7)         /* device status PaperJam */
#define DV_ERR_ILLEGAL_REQUEST (-9)   /* device status IllegalRequest or UnknownCommand; null handle pointer */
#define DV_ERR_RUNNING (-11)          /* another command of the same model is running */
#define DV_ERR_STATUS_17 (-15)        /* ZO40 device status 17 */
#define DV_ERR_NO_RECORD (-16)        /* no unit record for the transport handle; zero handle to DVFreeImage */
#define DV_ERR_FILE (-18)             /* the BMP file could not be written */
#define DV_ERR_NO_SUCH_DOCUMENT (-20) /* VA100: the document number is no longer in the document table */
#define DV_ERR_NOT_OPEN (-30)         /* the unit is not open in its driver; no connection open */
#define DV_ERR_CLEAR_BLACK (-32)      /* ClearBlack not 0, 1 or 2 */
#define DV_ERR_SIDE (-33)             /* Side letter not allowed */
#define DV_ERR_NO_IMAGE (-34)         /* DVSaveDIB: zero image handle */
#define DV_ERR_STAMP (-39)            /* Stamp not allowed */
#define DV_ERR_WAIT_TIMEOUT (-40)     /* WaitTimeout not 'G' or 'W' */
#define DV_ERR_VALIDATE (-41)         /* Validate not 0, 1 or 2 */
#define DV_ERR_CODE_LINE (-42)        /* CodeLine not allowed */
#define DV_ERR_NO_NRDOC (-43)         /* VA100: null NrDoc pointer */
#define DV_ERR_SCAN_MODE (-44)        /* ScanMode not allowed */
#define DV_ERR_BEEP (-45)             /* Beep not 0 or 1 */
#define DV_ERR_FEEDER (-46)           /* Feeder not 0 or 1 */
#define DV_ERR_SORTER (-47)           /* Sorter not allowed */
#define DV_ERR_STATUS_16 (-66)        /* ZO40 device status 16 */
#define DV_ERR_STATUS_7 (-85)         /* device status 7 */
#define DV_ERR_RESET_TYPE (-87)       /* ZO40 reset type not '0', '1' or 0x60 */
#define DV_ERR_STATUS_32 (-95)        /* ZO40 device status 32 */
#define DV_ERR_CHARGE_LOW (-99)       /* ZO40 with condenser: charge too low to scan */
#define DV_ERR_SCAN_DOC_TYPE (-100)   /* ScanDocType not 0 to 3 */
#define DV_ERR_STATUS_12 (-101)       /* ZO40 device status 12 */
#define DV_ERR_STATUS_48_BASE (-300)  /* ZO40 device status 48 .. 54: this minus the status (-348 .. -354) */
#define DV_ERR_STATUS_63 (-363)       /* ZO40 device status 63 */
#define DV_ERR_BAD_HANDLE (-1000)     /* connection handle not open or outside the table; unknown model */
#define DV_ERR_UNSUPPORTED (-1002)    /* model known but not supported */

/* Scan modes of DVDocHandle. */
#define DV_SCAN_GREY16_200 3
#define DV_SCAN_GREY256_200 5
#define DV_SCAN_GREY16_300 20  /* ZO40 only */
#define DV_SCAN_GREY256_300 21 /* ZO40 only */

/* Copies the version text into buffer; a length below 51 truncates (reply 15). */
RAVAVIVE_API int DVGetVersion(char* buffer, int16_t length);

/* Opens the unit of the model and writes its connection handle (0 ZO40, 1 VA100; -1000 on failure). */
RAVAVIVE_API int DVConnect(DV_HWND hWnd, DV_HINSTANCE instance, int Peripheral, int16_t* hConnect);

RAVAVIVE_API int DVDisconnect(int16_t hConnect, DV_HWND hWnd);

/* The unit's identity; every pointer may be null. Text outputs receive zero-terminated texts of up to 12
 * characters and must hold 13 bytes each; a3 receives the 4 configuration bytes, a8 the 2 board-number
 * bytes. a7 is the serial number. */
RAVAVIVE_API int DVUnitIdentify(int16_t hConnect, DV_HWND hWnd, unsigned char* a3, char* a4, char* a5, char* a6,
                                char* a7, unsigned char* a8, char* a9, char* a10, char* a11, char* a12, char* a13,
                                char* a14, char* a15);

/* One status exchange: the sense key and the 4 status bytes. Bit 0x01 of StatusByte[0]: a document lies
 * in the feeder. */
RAVAVIVE_API int DVPeripheralStatus(int16_t hConnect, DV_HWND hWnd, unsigned char* SenseKey, unsigned char* StatusByte);

/* Feeds and scans one document. ScanMode: 3 = 16 grey levels at 200 dpi, 5 = 256 at 200 dpi,
 * 20 = 16 at 300 dpi, 21 = 256 at 300 dpi (20 and 21 ZO40 only). Side 'X' both, 'F' front, 'B' rear.
 * WaitTimeout 'G' scans only when a document is present, else replies 1. */
RAVAVIVE_API int DVDocHandle(int16_t hConnect, DV_HWND hWnd, int16_t Stamp, int16_t Validate, int16_t CodeLine,
                             char Side, int16_t ScanMode, int16_t Feeder, int16_t Sorter, char WaitTimeout,
                             int16_t Beep, long* NrDoc, int16_t ScanDocType, int64_t Reserved2);

/* Builds the bitmaps of the last document (ZO40) or of document NrDoc (VA100). ClearBlack 1 removes the
 * black borders. Every non-zero handle written must be freed with DVFreeImage, also after a failure. */
RAVAVIVE_API int DVReadImage(int16_t hConnect, DV_HWND hWnd, int16_t ClearBlack, char Side, int16_t ReadMode,
                             long NrDoc, DV_HIMAGE* FrontImage, DV_HIMAGE* BackImage, DV_HIMAGE* FrontImage2,
                             DV_HIMAGE* BackImage2);

/* Writes the image as a BMP file (at most 255 characters of file name). */
RAVAVIVE_API int DVSaveDIB(DV_HWND hWnd, DV_HIMAGE hImage, const char* filename);

/* Frees the image and writes 0 into the caller's variable; a zero handle replies -16. */
RAVAVIVE_API int DVFreeImage(DV_HWND hWnd, DV_HIMAGE* hImage);

/* Resets the unit; the application passes '0'. */
RAVAVIVE_API int DVReset(int16_t hConnect, DV_HWND hWnd, char ResetType);

#ifdef __cplusplus
}
#endif

#endif
