#include "Va100Image.h"

#include "scanner/straightening/AlignImage.h"
#include "Bitmap.h"
#include "Trace.h"

#include <cstdlib>
#include <cstring>

uint8_t Limite16Grigi = 4;
uint8_t Limite256Grigi = 68;

namespace {

constexpr uint32_t kSpareBytes = 10000;
constexpr int kPpm100Dpi = 3937;
constexpr uint8_t kDarkLimit = 103;
constexpr int kCleanBorders = 1;
constexpr int kStraightenAndClean = 2;

// What counts as a black row or column, and how many black rows in a row end the document.
struct LineLimits
{
    int line;
    int run;
};

LineLimits lineLimits(const uint8_t* block)
{
    return bmp::xPelsPerMeter(block) == kPpm100Dpi ? LineLimits{114, 54} : LineLimits{228, 108};
}

// One pixel layout of the border removal: 8 bits a byte per pixel, 4 bits two pixels per byte with the
// high nibble first.
struct Layout
{
    int bits;
    uint8_t* pixels;
    int rowBytes;

    int rowPixels() const { return bits == 4 ? 2 * rowBytes : rowBytes; }
    bool bright(const uint8_t* row, int x) const
    {
        if (bits == 4)
            return ((x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F)) > Limite16Grigi;
        return row[x] > Limite256Grigi;
    }
    int brightInRow(int y, int pixelsCounted) const
    {
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
        int n = 0;
        for (int x = 0; x < pixelsCounted; ++x)
            n += bright(row, x);
        return n;
    }
    int brightInColumn(int x, int height) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            n += bright(pixels + static_cast<size_t>(y) * static_cast<size_t>(rowBytes), x);
        return n;
    }
};

int rowBytesOf(int bits, int width)
{
    return bits == 4 ? (width + 7) / 8 * 4 : (width + 3) / 4 * 4;
}

void setRows(uint8_t* block, int height, int rowBytes)
{
    bmp::setHeight(block, height);
    bmp::setSizeImage(block, static_cast<uint32_t>(height) * static_cast<uint32_t>(rowBytes));
}

// Rewrites every row from `from` bytes apart to `to` bytes apart (to <= from), starting each row at byte
// `skip` of the old row and zero-filling up to the new row length.
void repackRows(uint8_t* pixels, int height, int from, int to, int skip, int keep)
{
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = pixels + static_cast<size_t>(y) * static_cast<size_t>(to);
        memmove(dst, pixels + static_cast<size_t>(y) * static_cast<size_t>(from) + static_cast<size_t>(skip),
                static_cast<size_t>(keep));
        memset(dst + keep, 0, static_cast<size_t>(to - keep));
    }
}

void clearAllBlackGrey(uint8_t* block, int bits)
{
    const LineLimits limits = lineLimits(block);
    Layout l{bits, bmp::pixels(block), rowBytesOf(bits, bmp::width(block))};
    int height = bmp::height(block);

    // 1. The end of the document: the first run of black rows long enough, from the bottom up.
    int run = 0, seen = 0;
    for (int y = 0; y < height && run < limits.run; ++y) {
        ++seen;
        run = l.brightInRow(y, l.rowPixels()) <= limits.line ? run + 1 : 0;
    }
    if (run != 0 && run < height) {
        height = seen == run ? seen : seen - run;
        setRows(block, height, l.rowBytes);
    }

    // 2. Black rows at the bottom.
    const int counted = bits == 4 ? bmp::width(block) / 2 * 2 : l.rowPixels();
    int black = 0;
    while (black < height && l.brightInRow(black, counted) <= limits.line)
        ++black;
    if (black != 0 && black < height) {
        height -= black;
        memmove(l.pixels, l.pixels + static_cast<size_t>(black) * static_cast<size_t>(l.rowBytes),
                static_cast<size_t>(height) * static_cast<size_t>(l.rowBytes));
        setRows(block, height, l.rowBytes);
    }

    // 3. Black columns at the left.
    int c = 0;
    while (c < l.rowPixels() && l.brightInColumn(c, height) <= limits.line)
        ++c;
    if (c != 0 && c < l.rowPixels()) {
        const int width = l.rowPixels() - c;
        const int newRow = rowBytesOf(bits, width);
        const int skip = bits == 4 ? c / 2 : c;
        const int keep = l.rowBytes - skip < newRow ? l.rowBytes - skip : newRow;
        repackRows(l.pixels, height, l.rowBytes, newRow, skip, keep);
        bmp::setWidth(block, width);
        l.rowBytes = newRow;
        setRows(block, height, newRow);
    }

    // 4. Black columns at the right, padding included.
    const int width = bmp::width(block);
    l.rowBytes = rowBytesOf(bits, width);
    int k = 0;
    while (k < l.rowPixels() && l.brightInColumn(l.rowPixels() - 1 - k, height) <= limits.line)
        ++k;
    if (bits == 4 && k % 2 != 0)
        --k;
    // A count beyond the width would leave no width at all.
    if (k != 0 && k < l.rowPixels() && k < width) {
        const int newWidth = width - k;
        const int newRow = rowBytesOf(bits, newWidth);
        repackRows(l.pixels, height, l.rowBytes, newRow, 0, newRow);
        bmp::setWidth(block, newWidth);
        setRows(block, height, newRow);
    }
}

void cleanOrStraighten(uint8_t* block, int ClearBlack)
{
    if (ClearBlack == kCleanBorders) {
        ClearAllBlack(block);
    } else if (ClearBlack == kStraightenAndClean) {
        TraceText("Smazzatura -*-RotateImage -*-inizio");
        AlignImage(block, nullptr, 0);
        ClearAllBlack(block);
        TraceText("Smazzatura -*-RotateImage -*-fine");
    }
}

} // namespace

void ClearAllBlack(uint8_t* block)
{
    const int bits = bmp::bitCount(block);
    if (bits == 4 || bits == 8)
        clearAllBlackGrey(block, bits);
}

int SmazzaturaFronte16(int ClearBlack, uint32_t rawLength, uint32_t columnLength, const uint8_t* raw, uint8_t* block,
                       uint32_t* pixelBytes, int dpi)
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
    cleanOrStraighten(block, ClearBlack);
    TraceText("SmazzaturaFronte16( fine )");
    return 0;
}

int SmazzaturaFronte256(int ClearBlack, uint32_t rawLength, uint32_t columnLength, const uint8_t* raw, uint8_t* block,
                        uint32_t* pixelBytes, int dpi)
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
    cleanOrStraighten(block, ClearBlack);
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
    auto* block = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(*image));
    uint32_t pixelBytes = 0;
    // The rear builders lay the columns out as the front ones do.
    (void)sideCode;
    switch (scanMode) {
    case 3:
        SmazzaturaFronte16(ClearBlack, rawLength, columnLength, raw, block, &pixelBytes, 200);
        break;
    case 2:
        SmazzaturaFronte16(ClearBlack, rawLength, columnLength, raw, block, &pixelBytes, 100);
        break;
    case 5:
    case 101:
        SmazzaturaFronte256(ClearBlack, rawLength, columnLength, raw, block, &pixelBytes, 200);
        break;
    default:
        SmazzaturaFronte256(ClearBlack, rawLength, columnLength, raw, block, &pixelBytes, 100);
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
    uint32_t longest = 0;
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
        const uint32_t useful = static_cast<uint32_t>(i + 1);
        if (useful > longest)
            longest = useful;
    }
    if (longest != 0)
        *columnLength = longest;
}

void ShiftImage(uint8_t* raw, uint32_t newColumnLength, uint32_t columns, int scanMode)
{
    const uint32_t stride = Va100ColumnStride(scanMode);
    for (uint32_t c = 1; c < columns; ++c)
        memmove(raw + static_cast<size_t>(c) * newColumnLength, raw + static_cast<size_t>(c) * stride, newColumnLength);
}
