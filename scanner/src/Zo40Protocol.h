#pragma once
// The ZO40 wire protocol: the command blocks the host sends on the write endpoint and the layout of every
// reply the unit sends back. Multi-byte numbers are little-endian throughout.
#include <cstdint>

namespace zo40 {

// USB identity of the unit.
constexpr uint16_t kVendor = 0x1136;
constexpr uint16_t kProduct = 0x3531;

// Command codes: the first byte of every command block. Inquiry and TestUnit are sent as the code twice;
// SetWindow is the code followed by a payload; ReadData is a 16-byte block.
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kTestUnit = 0x03;
constexpr uint8_t kSetWindow = 0x24;
constexpr uint8_t kReadData = 0x28;

// Device status (the sense key, byte 1 of the status block).
enum DeviceStatus : uint8_t
{
    kFree = 0,
    kBusy = 2,
    kPaperJam = 3,
    kHardwareError = 4,
    kIllegalRequest = 5,
    kFeederEmpty = 6,
    kStatus7 = 7,
    kIllegalCommand = 9,
    kUnknownCommand = 11,
    kStatus12 = 12,
    kStatus16 = 16,
    kStatus17 = 17,
    kStatus25 = 25,
    kStatus32 = 32,
    kStatus48 = 48, // 48 .. 54 are one family
    kStatus54 = 54,
    kStatus63 = 63,
    kStatus96 = 96
};

// Status block: the reply to TestUnit, SetWindow and the command part of ReadData.
constexpr int kStatusLength = 16;
constexpr int kStatusSense = 1;   // device status
constexpr int kStatusBytes = 2;   // the 4 status bytes
constexpr int kStatusCharge = 7;  // charge level of a unit with condenser
constexpr int kStatusLength1 = 8; // 32 bits: after a scan, the length of the data block
constexpr int kStatusLength2 = 12;

// Flags of status byte 0.
constexpr uint8_t kDocumentPresent = 0x01;
constexpr uint8_t kCondenserCharged = 0x40;
constexpr uint8_t kPowerCycled = 0x80; // switched off and on since the last reset

// Inquiry reply: offset and width of each field.
constexpr int kInquiryLength = 64;
constexpr int kInquiryConfig = 0; // 4 configuration bytes
constexpr int kInquiryFwName = 4;
constexpr int kInquiryFwNameWidth = 8;
constexpr int kInquiryFwVersion = 12;
constexpr int kInquiryFwVersionWidth = 8;
constexpr int kInquiryDataFw = 20;
constexpr int kInquiryDataFwWidth = 10;
constexpr int kInquiryBoard = 30;
constexpr int kInquiryBoardWidth = 2;
constexpr int kInquiryUnitId = 32;
constexpr int kInquiryUnitIdWidth = 12;
constexpr int kInquiryInkJet = 44;
constexpr int kInquiryInkJetWidth = 12;

// Bits of the configuration bytes: byte 0 and byte 2.
constexpr uint8_t kConfig0Condenser = 0x10;
constexpr uint8_t kConfig2Ultraviolet = 0x01;
constexpr uint8_t kConfig2Colour = 0x02;

// Firmware version text of a unit that runs its boot firmware: these two characters at positions 5 and 6.
constexpr int kBootMarkAt = 5;
constexpr char kBootMark[2] = {'B', 'T'};

// SetWindow payloads. Reset: kind, reset type AND 0x0F, three zero bytes. Print string: kind, print type,
// the text and a terminating zero. Document: the 32-bit document flags word and a zero byte.
constexpr uint8_t kWindowReset = 0x01;
constexpr int kResetPayloadLength = 5;
constexpr uint8_t kResetTypeMask = 0x0F;
constexpr uint8_t kWindowPrintString = 0x02;
constexpr int kPrintStringMax = 70;
constexpr int kDocumentPayloadLength = 5;

// Document flags word.
constexpr uint32_t kFlagStamp = 0x100;
constexpr uint32_t kFlagNoBeep = 0x200;
constexpr uint32_t kFlagValidate = 0x400;
constexpr uint32_t kFlagDocType2 = 0x800;
constexpr uint32_t kFlagDocType3 = 0x1000;
constexpr uint32_t kFlagUltraviolet = 0x2000;
constexpr uint32_t kFlagSorter0 = 0x4000;
constexpr uint32_t kFlagSorter5 = 0x8000;
constexpr uint32_t kFlagFront = 0x10000;
constexpr uint32_t kFlagRear = 0x20000;
constexpr uint32_t kFlagCard = 0x40000;
constexpr uint32_t kFlagColour = 0x100000;

// ReadData command block.
constexpr int kReadDataLength = 16;
constexpr int kReadDataType = 1;
constexpr int kReadDataByte2 = 2;
constexpr int kReadDataByte3 = 3;
constexpr int kReadDataAddress = 4;    // 32 bits
constexpr int kReadDataParameter1 = 8; // 16 bits
constexpr int kReadDataParameter2 = 10;
constexpr int kReadDataCount = 12; // 32 bits
// Data types: the scanned document (from the third endpoint, length rounded up to whole packets) and the
// calibration block (from the first endpoint).
constexpr uint8_t kDataDocument = 0x00;
constexpr uint8_t kDataCalibration = 0xF9;

// Scanned data block: packets of 512 bytes, each a 16-bit E13B sample, a 16-bit CMC7 sample and 254
// (front, rear) sample pairs.
constexpr uint32_t kPacketLength = 512;
constexpr int kPacketE13B = 0;
constexpr int kPacketCMC7 = 2;
constexpr int kPacketPairs = 4;
constexpr int kPairsPerPacket = 254;
// The largest data block of one document; a reported length of 0 stands for it.
constexpr uint32_t kMaxDataLength = 8759296;

// Calibration block: 16-bit entries, gain in the upper 9 bits, dark level in the lower 7.
constexpr int kGainShift = 7;
constexpr uint16_t kDarkMask = 0x7F;

inline uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void putLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void putLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline uint32_t roundUpToPacket(uint32_t n)
{
    return (n + kPacketLength - 1) / kPacketLength * kPacketLength;
}

} // namespace zo40
