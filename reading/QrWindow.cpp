#include "QrWindow.h"

#include <algorithm>

namespace {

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
    w.top = margin(std::max(0L, height - ph + (10 * ph) / 105));
    w.right = margin((92 * pw) / 148);
    w.bottom = margin((30 * ph) / 105);
    return w;
}
