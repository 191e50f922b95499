/*
 * Thresholds raw grey buffers of width × height bytes in two ways that share no state. otsu builds
 * a histogram of the buffer, picks the threshold between the lowest and highest occupied grey that
 * best splits it into two classes, then rewrites the buffer in place. binarize compares each pixel
 * with the mean of a window around it. It keeps running sums per column and slides a row sum
 * across them, so each pixel costs a fixed number of additions.
 */
#include "SvBinarizer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

unsigned char SvBinarizer::otsu(unsigned char* data, int width, int height, bool invert)
{
    const int64_t n = (width > 0 && height > 0) ? int64_t(width) * height : 0;

    // Bin k (1..256) counts grey value k - 1; the 1-based weights are part of the method's moments.
    int64_t count[257] = {};
    for (int64_t i = 0; i < n; ++i)
        ++count[data[i] + 1];

    int t = -1;
    if (n > 0) {
        float p[257] = {};
        for (int k = 1; k <= 256; ++k)
            p[k] = float(count[k]) / float(n);

        double mu = 0;
        for (int k = 1; k <= 256; ++k)
            mu += k * p[k];
        double sigma2 = 0;
        for (int k = 1; k <= 256; ++k)
            sigma2 += (k - mu) * (k - mu) * p[k];

        int first = 1;
        while (first <= 256 && !(p[first] > 0))
            ++first;
        int last = 256;
        while (last >= 1 && !(p[last] > 0))
            --last;

        // A single grey value has no variance: no threshold wins and the image turns white.
        if (sigma2 > 0) {
            double best = -1;
            double omega = 0;
            double muK = 0;
            for (int k = 1; k < first; ++k) {
                omega += p[k];
                muK += k * p[k];
            }
            for (int k = first; k <= last; ++k) {
                omega += p[k];
                muK += k * p[k];
                const double between = omega * (1 - omega);
                const double eta =
                    between > 0 ? (omega * mu - muK) * (omega * mu - muK) / between / sigma2 : 0 / sigma2;
                // For the greys {0, 0, 255, 255}, bins 2 to 255 are empty, so k = 1 to 255 all tie
                // and t ends at 255: 0 becomes 0 and 255 stays 255.
                if (eta >= best) { // on equal separation the later threshold wins
                    best = eta;
                    t = k;
                }
            }
        }
    }

    // With t still -1, every byte is >= t, so all become 255 (0 with invert).
    for (int64_t i = 0; i < n; ++i)
        data[i] = ((data[i] >= t) != invert) ? 255 : 0;
    return static_cast<unsigned char>(t);
}

namespace {

// The window is about an eighth of the side, rounded up to a power of two from 16 to 256: a side
// of 1000 gives f 125, exponent 7 and a window of 128.
int windowExponent(int side)
{
    const int f = (side + 7) / 8;
    if (f <= 16)
        return 4;
    if (f <= 32)
        return 5;
    if (f <= 64)
        return 6;
    if (f <= 128)
        return 7;
    return 8;
}

} // namespace

void SvBinarizer::binarize(const unsigned char* src, unsigned char* dst, int width, int height)
{
    if (width < 1 || height < 1)
        return;
    const int gx = windowExponent(width);
    const int gy = windowExponent(height);
    const int hx = 1 << (gx - 1);
    const int hy = 1 << (gy - 1);
    const int shift = gx + gy;
    auto row = [&](int y) { return src + int64_t(std::clamp(y, 0, height - 1)) * width; };
    auto col = [&](int x) { return std::clamp(x, 0, width - 1); };

    // One running sum per column over the window's rows (at most 256 rows × 255 fits an int).
    std::vector<int> colSum(width, 0);
    for (int x = 0; x < width; ++x) {
        // Rows above the top clamp to row 0, hence its hy + 1 copies; the window covers rows y -
        // hy to y + hy - 1, 2^gy rows in all.
        int s = (hy + 1) * row(0)[x];
        for (int y = 1; y < hy; ++y)
            s += row(y)[x];
        colSum[x] = s;
    }

    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            const unsigned char* add = row(y - 1 + hy);
            const unsigned char* drop = row(y - 1 - hy);
            for (int x = 0; x < width; ++x)
                colSum[x] += add[x] - drop[x];
        }
        int s = (hx + 1) * colSum[0];
        for (int x = 1; x < hx; ++x)
            s += colSum[col(x)];
        const unsigned char* in = row(y);
        unsigned char* out = dst + int64_t(y) * width;
        for (int x = 0; x < width; ++x) {
            if (x > 0)
                s += colSum[col(x - 1 + hx)] - colSum[col(x - 1 - hx)];
            // s sums 2^shift pixels, so this tests in + 3 < mean: with a 16 × 16 window and a mean
            // of 100, 96 gives 255 and 97 gives 0.
            out[x] = ((in[x] + 3) << shift) < s ? 255 : 0;
        }
    }
}
