#include "Va100Image.h"

#include "scanner/straightening/AlignImage.h"
#include "Bitmap.h"
#include "BorderRemoval.h"
#include "Trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kSpareBytes = 10000;
constexpr int kPpm100Dpi = 3937;
constexpr uint8_t kDarkLimit = 103;
constexpr int kCleanBorders = 1;
constexpr int kStraightenAndClean = 2;
constexpr int kColourBytes = 3;

// What counts as a black row or column, and how many black rows in a row end the document. A 24-bit row
// counts each colour byte, so its limit is three times the line limit.
BlackLimits lineLimits(const uint8_t* block)
{
    const bool at100Dpi = bmp::xPelsPerMeter(block) == kPpm100Dpi;
    const int64_t line = at100Dpi ? 114 : 228;
    const int64_t rowFactor = bmp::bitCount(block) == 24 ? kColourBytes : 1;
    return {line * rowFactor, line, at100Dpi ? 54 : 108};
}

void cleanOrStraighten(uint8_t* block, size_t blockSize, int ClearBlack)
{
    if (ClearBlack == kCleanBorders) {
        ClearAllBlack(block);
    } else if (ClearBlack == kStraightenAndClean) {
        TraceText("Smazzatura -*-RotateImage -*-inizio");
        AlignImage(block, nullptr, 0, blockSize, 0);
        ClearAllBlack(block);
        TraceText("Smazzatura -*-RotateImage -*-fine");
    }
}

// Whether the paper's far edge still rises at the last columns measured. A slip laid in turned has its
// highest corner wherever the angle puts it; while the edge rises, that corner lies in columns still
// unread, which a cut at the longest column measured would cut off. A squared slip's edge is level, and
// once a turned slip's edge falls its corner has passed. The edge is compared between the first and the
// last few columns of the stretch of paper measured last, by their middle values so that a speck or a
// ragged edge does not tip it; too little paper to tell counts as rising.
bool stillRising(const std::vector<uint32_t>& useful)
{
    constexpr size_t kStretch = 64, kEnds = 15;
    std::vector<uint32_t> paper;
    for (uint32_t u : useful)
        if (u != 0)
            paper.push_back(u);
    if (paper.size() < 2 * kEnds)
        return true;
    const auto middle = [](std::vector<uint32_t> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const size_t from = paper.size() > kStretch ? paper.size() - kStretch : 0;
    const std::vector<uint32_t> first(paper.begin() + static_cast<std::ptrdiff_t>(from),
                                      paper.begin() + static_cast<std::ptrdiff_t>(from + kEnds));
    const std::vector<uint32_t> last(paper.end() - static_cast<std::ptrdiff_t>(kEnds), paper.end());
    return middle(last) > middle(first);
}

} // namespace

void ClearAllBlack(uint8_t* block)
{
    removeBorders(block, lineLimits(block),
                  {BorderPass::DocumentEnd, BorderPass::BottomRows, BorderPass::LeftColumns, BorderPass::RightColumns});
}

int SmazzaturaFronte16(int ClearBlack, uint32_t rawLength, uint32_t columnLength, const uint8_t* raw, uint8_t* block,
                       size_t blockSize, uint32_t* pixelBytes, int dpi)
{
    TraceText("SmazzaturaFronte16( lpImgSrc = %#lx, LenData= %ld, n_row_bmap_smaz = %d )",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(raw)), static_cast<long>(rawLength),
              static_cast<int>(columnLength));
    const uint32_t columnBytes = columnLength / 2;
    const uint32_t columns = rawLength / columnBytes;
    const uint32_t rowBytes = (columns + 7) / 8 * 8 / 2;
    const uint32_t height = columnBytes * 2;
    TraceText("SmazzaturaFronte16( SaveCol = %ld, n_col_a = %d)", static_cast<long>(columns),
              static_cast<int>(rowBytes));
    uint8_t* pixels = block + bmp::kPixels16;
    const uint8_t* in = raw;
    for (uint32_t x = columns; x-- > 0;) {
        for (uint32_t y = 0; y < height; y += 2) {
            const uint8_t b = *in++;
            const uint8_t nibbles[2] = {static_cast<uint8_t>(b & 0x0F), static_cast<uint8_t>(b >> 4)};
            for (uint32_t k = 0; k < 2; ++k) {
                uint8_t& out = pixels[(y + k) * rowBytes + x / 2];
                out = static_cast<uint8_t>(out + (x % 2 == 0 ? nibbles[k] << 4 : nibbles[k]));
            }
        }
    }
    *pixelBytes = height * rowBytes;
    NSetInfoBmap_GR16(block, columns, height, dpi);
    TraceText("SmazzaturaFronte16() - chiamo ClearAllBlack");
    cleanOrStraighten(block, blockSize, ClearBlack);
    TraceText("SmazzaturaFronte16( fine )");
    return 0;
}

int SmazzaturaFronte256(int ClearBlack, uint32_t rawLength, uint32_t columnLength, const uint8_t* raw, uint8_t* block,
                        size_t blockSize, uint32_t* pixelBytes, int dpi)
{
    TraceText("Smazzatura( ImageDim = %d , *BMPImage = %#lx )", static_cast<int>(rawLength),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
    // Whole rows without padding: the columns received last that do not fill a group of four are left out.
    const uint32_t columns = rawLength / columnLength / 4 * 4;
    const uint32_t rows = columnLength;
    uint8_t* pixels = block + bmp::kPixels256;
    const uint8_t* in = raw;
    for (uint32_t x = columns; x-- > 0;)
        for (uint32_t y = 0; y < rows; ++y)
            pixels[y * columns + x] = *in++;
    *pixelBytes = rows * columns;
    NSetInfoBmap_GR256(block, columns, rows, static_cast<int16_t>(dpi));
    cleanOrStraighten(block, blockSize, ClearBlack);
    return 0;
}

int Smazzatura(uint32_t rawLength, uint32_t columnLength, const uint8_t* raw, DV_HIMAGE* image, DV_HIMAGE* /*image2*/,
               int scanMode, int sideCode, int ClearBlack)
{
    TraceText("Smazzatura( ImageDim = %d , *BMPImage = %#lx, ScanMode =%d)", static_cast<int>(rawLength),
              static_cast<unsigned long>(*image), scanMode);
    if (rawLength == 0)
        return kEmptyImage;
    uint32_t size = 0;
    switch (scanMode) {
    case 2:
    case 3:
        size = rawLength + bmp::kPixels16;
        break;
    case 4:
    case 5:
    case 100:
        size = rawLength + bmp::kPixels256;
        break;
    case 101:
        size = 2 * rawLength + bmp::kPixels256;
        break;
    default:
        // The black-and-white and colour builders are not part of this library.
        return 0;
    }
    if (*image == 0) {
        size += kSpareBytes;
        TraceText("Smazzatura( BMPImageSize = %d )", static_cast<int>(size));
        void* block = calloc(size, 1);
        if (!block)
            return DV_ERR_NO_MEMORY;
        *image = reinterpret_cast<uintptr_t>(block);
    }
    // A block the caller gave is known to hold the bitmap, not more: only a block made here has spare room.
    auto* block = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(*image));
    uint32_t pixelBytes = 0;
    // The rear builders lay the columns out as the front ones do.
    (void)sideCode;
    switch (scanMode) {
    case 3:
        SmazzaturaFronte16(ClearBlack, rawLength, columnLength, raw, block, size, &pixelBytes, 200);
        break;
    case 2:
        SmazzaturaFronte16(ClearBlack, rawLength, columnLength, raw, block, size, &pixelBytes, 100);
        break;
    case 5:
    case 101:
        SmazzaturaFronte256(ClearBlack, rawLength, columnLength, raw, block, size, &pixelBytes, 200);
        break;
    default:
        SmazzaturaFronte256(ClearBlack, rawLength, columnLength, raw, block, size, &pixelBytes, 100);
        break;
    }
    return 0;
}

uint32_t Va100ColumnStride(int scanMode)
{
    switch (scanMode) {
    case 2:
        return 212;
    case 3:
    case 4:
    case 10:
    case 12:
        return 424;
    default:
        return 848;
    }
}

void ClearBlackImage(const uint8_t* raw, uint32_t columns, uint32_t* columnLength, int scanMode)
{
    const uint32_t stride = Va100ColumnStride(scanMode);
    std::vector<uint32_t> useful;
    for (uint32_t c = 0; c < columns; ++c) {
        const uint8_t* col = raw + static_cast<size_t>(c) * stride;
        long i = static_cast<long>(*columnLength) - 1;
        for (;;) {
            while (i >= 0 && col[i] < kDarkLimit)
                --i;
            // A bright byte counts as the paper's end only with three bright bytes before it; a lone
            // bright speck in the black behind the document does not.
            if (i > 3 && (col[i - 1] < kDarkLimit || col[i - 2] < kDarkLimit || col[i - 3] < kDarkLimit)) {
                --i;
                continue;
            }
            break;
        }
        useful.push_back(static_cast<uint32_t>(i + 1));
    }
    const uint32_t longest = useful.empty() ? 0 : *std::max_element(useful.begin(), useful.end());
    if (longest != 0 && !stillRising(useful))
        *columnLength = longest;
}

void ShiftImage(uint8_t* raw, uint32_t newColumnLength, uint32_t columns, int scanMode)
{
    const uint32_t stride = Va100ColumnStride(scanMode);
    for (uint32_t c = 1; c < columns; ++c)
        memmove(raw + static_cast<size_t>(c) * newColumnLength, raw + static_cast<size_t>(c) * stride, newColumnLength);
}
