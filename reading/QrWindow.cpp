/*
 * Turns a page's pixel size and resolution into the strips to crop so that only the payment part's
 * QR section remains, and guesses a picture's resolution from its proportions when the stated one
 * is implausible.
 */
#include "QrWindow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinDpi = 100;
constexpr int kMaxDpi = 600;
constexpr int kDefaultDpi = 200;

bool plausible(int dpi)
{
    return dpi >= kMinDpi && dpi <= kMaxDpi;
}

unsigned short margin(long value)
{
    return static_cast<unsigned short>(std::clamp(value, 0L, 65535L));
}

} // namespace

QrWindow QrWindow::forPage(int width, int height, int dpi)
{
    // The payment part in pixels: 148 mm = 5.8333 in wide, 105 mm = 4.125 in high.
    const long pw = static_cast<long>(dpi * 5.833333333333333 + 0.5);
    const long ph = static_cast<long>(dpi * 4.125 + 0.5);
    QrWindow w;
    w.left = margin(std::max(0L, width - pw));
    // Cuts down to 95 mm above the bottom: for an A4 page of 1654 × 2339 at 200 dpi, ph is 825,
    // giving left 487, top 1592, right 725 and bottom 235.
    w.top = margin(std::max(0L, height - ph + (10 * ph) / 105));
    w.right = margin((92 * pw) / 148);
    w.bottom = margin((30 * ph) / 105);
    return w;
}

int QrWindow::resolutionOf(int width, int height, int statedDpi)
{
    if (plausible(statedDpi))
        return statedDpi;
    // Pages in either orientation, by their long and short side in millimetres.
    static const struct
    {
        double longMm, shortMm;
    } kPages[] = {{297, 210}, {210, 105}};
    const int longSide = std::max(width, height);
    const int shortSide = std::min(width, height);
    if (shortSide > 0) {
        for (const auto& page : kPages) {
            const double ratio = double(longSide) / shortSide;
            const double expected = page.longMm / page.shortMm;
            // Sides within 2% of a page's ratio count as that page: 2339 / 1654 is 1.4141 against
            // 1.4143, and 2339 × 25.4 / 297 rounds to 200 dpi.
            if (std::fabs(ratio - expected) > expected * 0.02)
                continue;
            const int dpi = int(std::lround(longSide * 25.4 / page.longMm));
            if (plausible(dpi))
                return dpi;
        }
    }
    return kDefaultDpi;
}
