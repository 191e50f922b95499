/*
 * Builds the grey bitmaps of one ZO40 document from its per-side sample buffers. Smazzatura_Zo40
 * allocates one zeroed block per side asked and works out the sample count. The two builders
 * calibrate each sample and turn every scan line into one bitmap column at 300 dpi. cleanUp then
 * straightens the bitmap and removes black borders as ClearBlack asks. Last,
 * ConvertImageResolution may scale the bitmap to 200 dpi and/or repack it to 16 greys, in place.
 * The 3x3-to-2x2 filter and the packing into two pixels per byte are shared by the converters.
 */
#include "Zo40Image.h"

#include "scanner/straightening/AlignImage.h"
#include "Bitmap.h"
#include "BorderRemoval.h"
#include "Trace.h"
#include "Zo40Driver.h"
#include "Zo40Protocol.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A gain of 128 leaves a dark-corrected sample unchanged; 192 multiplies it by 1.5.
constexpr int kDivisor = 128;
// Room behind the bitmap that straightening may use, added to every image block.
constexpr int kSpareBytes = 7000;
// Pixels per metre of 100 and 200 dpi (dpi / 0.0254 m), as stored in the bitmap header.
constexpr int32_t kPpm100Dpi = 3937;
constexpr int32_t kPpm200Dpi = 7874;

int linePixels(int dpi)
{
    // Any resolution other than 100 and 200 is taken as the full 300 dpi sensor line.
    return dpi == 200 ? 864 : dpi == 100 ? 432 : kZo40LinePixels;
}

// Calibrates the samples and lays scan line t into column column(t, n).
template <typename Column>
void buildBitmap(uint32_t samples, const uint8_t* data, int divisor, const int16_t* dark, const int16_t* gain,
                 uint8_t* image, int dpi, Column column)
{
    const int N = linePixels(dpi);
    // Samples left over after the last whole line are dropped: 5080 samples at 1296 per line give
    // 3 lines and 1192 unused.
    const int64_t n = samples / static_cast<uint32_t>(N);
    const int64_t R = bmp::rowLength8(n);
    uint8_t* pix = image + bmp::kPixels256;
    for (int64_t t = 0; t < n; ++t) {
        const uint8_t* line = data + t * N;
        int64_t x = column(t, n);
        for (int p = 0; p < N; ++p) {
            int v = line[p] - dark[p];
            if (v < 0)
                v = 0;
            // The dark level is subtracted and clamped at 0 before the gain is applied. Example:
            // sample 100, dark 20, gain 192 gives 80 * 192 / 128 = 120. Results above 255 are
            // clamped.
            v = v * gain[p] / divisor;
            // Sensor pixel p goes to bitmap row p and scan line t to column x, so the bitmap is n
            // pixels wide and N high.
            pix[x + p * R] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
    NSetInfoBmap_GR256(image, n, N, static_cast<int16_t>(dpi));
}

void cleanUp(int ClearBlack, int ScanDocType, uint8_t* image, size_t blockSize)
{
    // Mode 2 straightens once with the document type before the border pass, which straightens
    // again with type 0. Mode 1 only runs the border pass.
    if (ClearBlack == 2)
        AlignImage(image, nullptr, ScanDocType, blockSize, 0);
    // Cards (ScanDocType 1) would need their own cleaner, which this library does not have.
    if ((ClearBlack == 1 || ClearBlack == 2) && ScanDocType != 1)
        ClearAllBlack_Zo40(image, blockSize);
}

// Bright pixels a black row or column may hold, and the black rows in a row that end the document, by the
// horizontal resolution.
BlackLimits zo40Limits(int32_t pelsPerMeter)
{
    // Every other resolution gets the 300 dpi limits, which are three times those of 100 dpi.
    if (pelsPerMeter == kPpm100Dpi)
        return {114, 114, 54};
    if (pelsPerMeter == kPpm200Dpi)
        return {228, 228, 108};
    return {342, 342, 162};
}

// Copies the three source rows of one block into scratch rows, so the result rows written in place never
// overwrite a source row that is still to be read. A row at or beyond the height repeats the row below.
void loadBlock(const uint8_t* pix, int64_t Rs, int64_t H, int64_t k, std::vector<uint8_t>* scratch, int64_t width)
{
    for (int r = 0; r < 3; ++r) {
        // Row 0 of each block is always inside the height, since 2k < 2H/3 gives 3k < H; so
        // scratch[r - 1] is only read for r of 1 or 2.
        int64_t y = 3 * k + r;
        uint8_t* dst = scratch[r].data();
        if (y < H) {
            memcpy(dst, pix + y * Rs, static_cast<size_t>(Rs));
            // Bytes past the source row are zeroed so reads up to eight columns beyond it see
            // black.
            memset(dst + Rs, 0, static_cast<size_t>(width - Rs));
        } else {
            memcpy(dst, scratch[r - 1].data(), static_cast<size_t>(width));
        }
    }
}

struct Quad
{
    uint8_t lowerLeft, lowerRight, upperLeft, upperRight;
};

uint8_t filtered(float sum)
{
    // 2.25 is the total of the weights in twoThirds (1 + 1/2 + 1/2 + 1/4), so a flat area keeps
    // its value: nine pixels of 90 give 90.
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(sum) / 2.25));
}

Quad twoThirds(int a, int b, int c, int d, int e, int f, int g, int h, int i)
{
    const float fa = static_cast<float>(a), fb = static_cast<float>(b), fc = static_cast<float>(c);
    const float fd = static_cast<float>(d), fe = static_cast<float>(e), ff = static_cast<float>(f);
    const float fg = static_cast<float>(g), fh = static_cast<float>(h), fi = static_cast<float>(i);
    // Each result pixel weights its corner source pixel fully, the two edge pixels next to it by
    // half and the centre by a quarter.
    return {filtered(fa + fb / 2.0f + fd / 2.0f + fe / 4.0f), filtered(fb / 2.0f + fc + fe / 4.0f + ff / 2.0f),
            filtered(fd / 2.0f + fe / 4.0f + fg + fh / 2.0f), filtered(fe / 4.0f + ff / 2.0f + fh / 2.0f + fi)};
}

void Convert300dpito200(uint8_t* bitmap)
{
    const int64_t W = bmp::width(bitmap), H = bmp::height(bitmap);
    const int64_t Rs = bmp::rowLength8(W);
    // Both sides shrink to two thirds: a sensor height of 1296 becomes 864, the 200 dpi line
    // length.
    const int64_t Wd = 2 * W / 3, Hd = 2 * H / 3, Rd = bmp::rowLength8(Wd);
    uint8_t* pix = bitmap + bmp::kPixels256;
    const int64_t scratchWidth = Rs + 8;
    std::vector<uint8_t> rows[3] = {std::vector<uint8_t>(static_cast<size_t>(scratchWidth)),
                                    std::vector<uint8_t>(static_cast<size_t>(scratchWidth)),
                                    std::vector<uint8_t>(static_cast<size_t>(scratchWidth))};
    // Complete blocks of three rows; when two rows are left over, the last result row repeats the row
    // below it for the missing third row, as the 4-bit conversion does.
    for (int64_t k = 0; 2 * k < Hd; ++k) {
        loadBlock(pix, Rs, H, k, rows, scratchWidth);
        const uint8_t *r0 = rows[0].data(), *r1 = rows[1].data(), *r2 = rows[2].data();
        // The result rows of block k lie at or before source row 3k in the same buffer, which is
        // why the sources were copied to scratch first.
        uint8_t* lower = pix + 2 * k * Rd;
        uint8_t* upper = pix + (2 * k + 1) * Rd;
        for (int64_t j = 0; 2 * j < Rd; ++j) {
            int64_t x = 3 * j;
            // At the right edge, missing source columns repeat their left neighbour.
            bool bIn = x + 1 < W, cIn = x + 2 < W;
            int a = r0[x], b = bIn ? r0[x + 1] : a, c = cIn ? r0[x + 2] : b;
            int d = r1[x], e = bIn ? r1[x + 1] : d, f = cIn ? r1[x + 2] : e;
            int g = r2[x], h = bIn ? r2[x + 1] : g, i = cIn ? r2[x + 2] : h;
            Quad q = twoThirds(a, b, c, d, e, f, g, h, i);
            lower[2 * j] = q.lowerLeft;
            if (2 * k + 1 < Hd)
                upper[2 * j] = q.upperLeft;
            // Result pixels are written up to the padded row length Rd, and the right-hand one
            // only when it still falls inside that row.
            if (2 * j + 1 < Rd) {
                lower[2 * j + 1] = q.lowerRight;
                if (2 * k + 1 < Hd)
                    upper[2 * j + 1] = q.upperRight;
            }
        }
    }
    // The header is updated only after every row has been read with the old width and height.
    bmp::setWidth(bitmap, static_cast<int32_t>(Wd));
    bmp::setHeight(bitmap, static_cast<int32_t>(Hd));
    bmp::setSizeImage(bitmap, static_cast<uint32_t>(Rd * Hd));
    bmp::setResolution(bitmap, 200);
}

void makeGrey16(uint8_t* bitmap)
{
    bmp::put16(bitmap, 14, 4);
    bmp::writeGrey16Palette(bitmap);
}

void Convert300dpi256to200a16(uint8_t* bitmap)
{
    const int64_t W = bmp::width(bitmap), H = bmp::height(bitmap);
    const int64_t Rs = bmp::rowLength8(W);
    const int64_t Wd = 2 * W / 3, Hd = 2 * H / 3, Rd = bmp::rowLength4(Wd);
    const uint8_t* src = bitmap + bmp::kPixels256;
    uint8_t* dst = bitmap + bmp::kPixels16;
    const int64_t scratchWidth = Rs + 8;
    std::vector<uint8_t> rows[3] = {std::vector<uint8_t>(static_cast<size_t>(scratchWidth)),
                                    std::vector<uint8_t>(static_cast<size_t>(scratchWidth)),
                                    std::vector<uint8_t>(static_cast<size_t>(scratchWidth))};
    // Source columns at or beyond the source row length repeat their left neighbour.
    auto at = [Rs](const uint8_t* row, int64_t x) { return row[x < Rs ? x : Rs - 1]; };
    for (int64_t k = 0; 2 * k < Hd; ++k) {
        loadBlock(src, Rs, H, k, rows, scratchWidth);
        const uint8_t *r0 = rows[0].data(), *r1 = rows[1].data(), *r2 = rows[2].data();
        uint8_t* lower = dst + 2 * k * Rd;
        uint8_t* upper = dst + (2 * k + 1) * Rd;
        for (int64_t j = 0; j < Rd; ++j) {
            int64_t x = 3 * j;
            Quad q = twoThirds(at(r0, x), at(r0, x + 1), at(r0, x + 2), at(r1, x), at(r1, x + 1), at(r1, x + 2),
                               at(r2, x), at(r2, x + 1), at(r2, x + 2));
            // Two pixels share a byte: the left in the upper nibble, the right in the lower.
            // Example: left 0xA7 and right 0x3C give 0xA3.
            lower[j] = static_cast<uint8_t>((q.lowerLeft & 0xF0) + (q.lowerRight >> 4));
            if (2 * k + 1 < Hd)
                upper[j] = static_cast<uint8_t>((q.upperLeft & 0xF0) + (q.upperRight >> 4));
        }
    }
    makeGrey16(bitmap);
    bmp::setWidth(bitmap, static_cast<int32_t>(Wd));
    bmp::setHeight(bitmap, static_cast<int32_t>(Hd));
    bmp::setSizeImage(bitmap, static_cast<uint32_t>(Rd * Hd));
    bmp::setResolution(bitmap, 200);
}

void Convert300dpi256to16(uint8_t* bitmap)
{
    const int64_t W = bmp::width(bitmap), H = bmp::height(bitmap);
    const int64_t Rs = bmp::rowLength8(W);
    const int64_t Rd = bmp::rowLength4(W);
    const uint8_t* src = bitmap + bmp::kPixels256;
    uint8_t* dst = bitmap + bmp::kPixels16;
    std::vector<uint8_t> row(static_cast<size_t>(Rs));
    // A document shorter than one scan line has no columns: there is no row to copy.
    for (int64_t y = 0; y < H && Rs > 0; ++y) {
        memcpy(row.data(), src + y * Rs, static_cast<size_t>(Rs));
        uint8_t* out = dst + y * Rd;
        // Keeps the upper nibble of each 256-grey pixel, at the same resolution: 0xA7 followed by
        // 0x3C becomes 0xA3.
        for (int64_t x = 0; x < Rs; ++x) {
            if (x % 2 == 0)
                out[x / 2] = row[x] & 0xF0;
            else
                out[x / 2] = static_cast<uint8_t>(out[x / 2] + (row[x] >> 4));
        }
        // The bytes behind the converted source row are padding; they are cleared rather than left
        // holding stale pixels.
        for (int64_t b = (Rs + 1) / 2; b < Rd; ++b)
            out[b] = 0;
    }
    makeGrey16(bitmap);
    // Width, height and resolution stay as they are; only the pixel data size changes.
    bmp::setSizeImage(bitmap, static_cast<uint32_t>(Rd * H));
}

} // namespace

void SmazzaturaFronte256_Zo40(int ClearBlack, uint32_t samples, const uint8_t* data, int divisor, const int16_t* dark,
                              const int16_t* gain, int ScanDocType, uint8_t* image, size_t blockSize,
                              uint8_t* /*image2*/, int dpi)
{
    // The front side is laid mirrored: the first scan line goes to the last column.
    buildBitmap(samples, data, divisor, dark, gain, image, dpi, [](int64_t t, int64_t n) { return n - 1 - t; });
    cleanUp(ClearBlack, ScanDocType, image, blockSize);
    TraceText("SmazzaturaFronte256( fine )");
}

void SmazzaturaRetro256_Zo40(int ClearBlack, uint32_t samples, const uint8_t* data, const int16_t* dark,
                             const int16_t* gain, int ScanDocType, uint8_t* image, size_t blockSize, int dpi)
{
    // The rear side keeps scan order, with the first scan line in column 0.
    buildBitmap(samples, data, kDivisor, dark, gain, image, dpi, [](int64_t t, int64_t) { return t; });
    cleanUp(ClearBlack, ScanDocType, image, blockSize);
}

int Smazzatura_Zo40(const Zo40State& calibration, const uint8_t* front, const uint8_t* rear, const uint8_t* /*front2*/,
                    uint32_t length, char Side, int scanMode, int ClearBlack, int convert, int ScanDocType,
                    DV_HIMAGE* FrontImage, DV_HIMAGE* BackImage, DV_HIMAGE* /*FrontImage2*/)
{
    const size_t header =
        (scanMode == DV_SCAN_GREY16_200 || scanMode == DV_SCAN_GREY16_300) ? bmp::kPixels16 : bmp::kPixels256;
    // Each 512-byte packet carries 254 samples per side, so half the data length holds one side's
    // samples. The header size depends on the final depth.
    const size_t blockSize = length / 2 + header + kSpareBytes;
    uint8_t* frontBlock = nullptr;
    uint8_t* rearBlock = nullptr;
    // Side 'X' builds both sides; a null output pointer skips its side.
    if ((Side == 'X' || Side == 'F') && FrontImage) {
        frontBlock = static_cast<uint8_t*>(calloc(blockSize, 1));
        if (!frontBlock)
            return DV_ERR_NO_MEMORY;
        *FrontImage = reinterpret_cast<uintptr_t>(frontBlock);
    }
    if ((Side == 'X' || Side == 'B') && BackImage) {
        rearBlock = static_cast<uint8_t*>(calloc(blockSize, 1));
        // A front block made before this failure stays in *FrontImage.
        if (!rearBlock)
            return DV_ERR_NO_MEMORY;
        *BackImage = reinterpret_cast<uintptr_t>(rearBlock);
    }
    // Example: a length of 10240 is 20 packets, so 5080 samples per side.
    const uint32_t samples = length / zo40::kPacketLength * zo40::kPairsPerPacket;
    if (frontBlock) {
        SmazzaturaFronte256_Zo40(ClearBlack, samples, front, kDivisor, calibration.SottrattoreFronte,
                                 calibration.MoltiplicatoreFronte, ScanDocType, frontBlock, blockSize, nullptr, 300);
        if (convert)
            ConvertImageResolution(scanMode, frontBlock);
    }
    if (rearBlock) {
        SmazzaturaRetro256_Zo40(ClearBlack, samples, rear, calibration.SottrattoreRetro,
                                calibration.MoltiplicatoreRetro, ScanDocType, rearBlock, blockSize, 300);
        if (convert)
            ConvertImageResolution(scanMode, rearBlock);
    }
    return DV_OK;
}

void ClearAllBlack_Zo40(uint8_t* bitmap, size_t blockSize)
{
    // A document that could not be straightened stays as it was fed, turned or not: the border removal
    // keeps every part of it either way.
    AlignImage(bitmap, nullptr, 0, blockSize, 0);
    // The limits are chosen by the resolution now stored in the bitmap header. The four passes run
    // in the order listed.
    removeBorders(bitmap, zo40Limits(bmp::xPelsPerMeter(bitmap)),
                  {BorderPass::BottomRows, BorderPass::LeftColumns, BorderPass::RightColumns, BorderPass::DocumentEnd});
}

void ConvertImageResolution(int scanMode, uint8_t* bitmap)
{
    switch (scanMode) {
    case DV_SCAN_GREY16_200:
        Convert300dpi256to200a16(bitmap);
        break;
    case DV_SCAN_GREY256_200:
        Convert300dpito200(bitmap);
        break;
    case DV_SCAN_GREY16_300:
        Convert300dpi256to16(bitmap);
        break;
    // Any other mode keeps the 256-grey 300 dpi bitmap as built.
    default:
        break;
    }
}
