#pragma once
// The VA100's wire protocol in one place: the command bytes the host sends, the payloads of its
// SetWindow commands, and where each field lies in the unit's replies. All multi-byte fields are
// little-endian.
#include <cstdint>

namespace va100 {

constexpr uint16_t kVendor = 0x1136;
constexpr uint16_t kProduct = 0x3231;

// Command codes: Inquiry and TestUnit are one byte, SetWindow is the code followed by a payload, ReadData
// is a 16-byte block.
constexpr uint8_t INQUIRY_code = 0x12;
constexpr uint8_t TEST_UNIT_code = 0x03;
constexpr uint8_t SET_WINDOW_code = 0x24;
constexpr uint8_t READ_DATA_code = 0x28;

// SetWindow payloads (5 bytes): a reset is 1 followed by the reset type's low four bits; a document is
// its 32-bit flags word followed by 0.
constexpr int kPayloadLength = 5;
constexpr uint8_t kResetPayload = 0x01;
constexpr uint8_t kResetTypeMask = 0x0F;

// Status reply of TestUnit, SetWindow and ReadData: 16 bytes, 12 on the sub-model without a rear
// data word.
constexpr int kStatusLength = 16;
constexpr int kShortStatusLength = 12;
constexpr int kStatusSenseKey = 1;
constexpr int kStatusBytes = 2;     // StatusByte 0 .. 3
constexpr int kStatusReadyWord = 6; // 16-bit: the unit has the data of the last document
constexpr int kStatusFrontWord = 8; // 32-bit
constexpr int kStatusRearWord = 12; // 32-bit, absent from the short reply

// Bits of StatusByte 0.
constexpr uint8_t kDocumentInFeeder = 0x01;
constexpr uint8_t kDocumentReady = 0x02; // the second feeder condition the driver needs before a feed
constexpr uint8_t kPowerCycled = 0x80;   // switched off and on since the last reset

// Inquiry reply: 68 bytes from the status endpoint.
constexpr int kInquiryLength = 68;
constexpr int kInquiryConfig = 0;  // 4 configuration bytes
constexpr int kInquiryProduct = 4; // 10 characters each, up to the serial number
constexpr int kInquiryDataFw = 14;
constexpr int kInquiryInkJet = 24;
constexpr int kInquiryLema = 34;
constexpr int kInquirySerial = 44; // 12 characters
constexpr int kInquiryBoard = 56;  // 2 bytes
constexpr int kInquiryTextLength = 10;
constexpr int kInquirySerialLength = 12;
constexpr int kInquiryBoardLength = 2;
constexpr uint8_t kConfigOwnCodeLineReader = 0x02; // in configuration byte 0

// ReadData block.
constexpr int kReadDataLength = 16;
constexpr int kReadType = 1;           // 0: an image out of the unit memory
constexpr int kReadDepth = 2;          // kDepth16Grey for 16 grey levels
constexpr int kReadSideResolution = 3; // kSideRear and kResolution200 added
constexpr int kReadAddress = 4;        // 32-bit
constexpr int kReadWord = 8;           // 16-bit, 0
constexpr int kReadColumnLength = 10;  // 16-bit, pixels of a column
constexpr int kReadByteCount = 12;     // 32-bit
constexpr uint8_t kImageFromMemory = 0;
constexpr uint8_t kDepth16Grey = 1;
constexpr uint8_t kDepthMode69 = 2;
constexpr uint8_t kSideRear = 1;
constexpr uint8_t kResolution200 = 16;

// Image data come in bulk pieces of at most this many bytes, in 512-byte packets.
constexpr uint32_t kDataPiece = 0x10000;
constexpr uint32_t kPacket = 512;

// Sense keys (the unit's status codes).
enum SenseKey : uint8_t
{
    FREE = 0,
    BUSY = 2,
    PaperJam = 3,
    HardwareError = 4,
    IllegalRequest = 5,
    FeederEmpty = 6,
    IllegalCommand = 9,
    UnknownCommand = 11
};

// The unit keeps every image as 8-bit grey at 200 dpi, one sensor line of this many pixels per column.
constexpr uint32_t kColumnBytes = 848;

} // namespace va100
