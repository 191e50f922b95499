// Slips laid into the feeder at any angle from 0 to 90 degrees, with specks and a short streak in the dark
// margin around them, through the simulated ZO40 and VA100: the bitmap the library hands on holds the
// whole slip, and the code on it reads with the real recogniser; so does the straight slip after them.
#include "ScannerFixture.h"
#include "Zo40Expect.h"
#include "recognition/ByteImage.h"
#include "recognition/Recognizer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

const QString kBill = QStringLiteral("/qrbills/set-b/qrbill_ex1");

QByteArray billPayload()
{
    return testsupport::readFile(testsupport::fixturesDir() + kBill + "-png.payload.txt");
}

// Millimetres as pixels at dpi.
int px(double mm, int dpi)
{
    return static_cast<int>(std::lround(mm * dpi / 25.4));
}

// A slip cut out of a real QR-bill (300 dpi) around its code, widthMm × heightMm, at dpi.
QImage slipOf(double widthMm, double heightMm, int dpi)
{
    static const QImage bill =
        QImage(testsupport::fixturesDir() + kBill + ".png").convertToFormat(QImage::Format_Grayscale8);
    // The bill's code is 46 mm wide, its top-left corner 67 mm from the left and 17 mm from the top.
    const double left = 67 - (widthMm - 46) / 2, top = 17 - (heightMm - 46) / 2;
    const QImage cut = bill.copy(px(left, 300), px(top, 300), px(widthMm, 300), px(heightMm, 300));
    return dpi == 300 ? cut
                      : cut.scaled(px(widthMm, dpi), px(heightMm, dpi), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
}

// A plain slip of 90 × 60 mm with another real bill's code on it, at dpi.
QImage otherSlip(int dpi)
{
    QImage slip(px(90, dpi), px(60, dpi), QImage::Format_Grayscale8);
    slip.fill(235);
    QPainter painter(&slip);
    const QImage code(testsupport::fixture("/qrbills/set-a/qr-full-set.png"));
    painter.drawImage(QRect(px(30, dpi), px(7, dpi), px(46, dpi), px(46, dpi)),
                      code.convertToFormat(QImage::Format_Grayscale8));
    return slip;
}

// The page the unit sees, top-down: dark with a little noise, the slip turned counter-clockwise by
// `degrees` about the page's middle column, its lowest point `bottomGap` rows above the bottom (in the
// middle when negative); with `specks`, single bright pixels near every border, a 3 × 3 speck near a
// corner and a streak 4 mm long near another. Those the slip does not cover lie in its margin.
QImage pageWith(const QImage& slip, int degrees, int width, int height, int bottomGap, bool specks)
{
    // The dark background, made once per size.
    static std::map<std::pair<int, int>, QImage> s_backgrounds;
    QImage& background = s_backgrounds[{width, height}];
    if (background.isNull()) {
        background = QImage(width, height, QImage::Format_Grayscale8);
        uint32_t noise = 2024;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = background.scanLine(y);
            for (int x = 0; x < width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                row[x] = static_cast<uint8_t>((noise >> 27) * 3 / 4); // up to 23
            }
        }
    }
    QImage page = background.copy();
    const double a = degrees * M_PI / 180;
    const double extent = slip.width() * std::sin(a) + slip.height() * std::cos(a);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(width / 2.0, bottomGap < 0 ? height / 2.0 : height - bottomGap - extent / 2);
        painter.rotate(-degrees);
        painter.drawImage(QPointF(-slip.width() / 2.0, -slip.height() / 2.0), slip);
    }
    if (specks) {
        const QPoint single[] = {{width / 2, height - 3}, {width / 3, height - 1}, {width / 2, 2},
                                 {2 * width / 3, 0},      {4, height / 2},         {width - 5, height / 3}};
        for (const QPoint& p : single)
            page.scanLine(p.y())[p.x()] = 255;
        for (int y = height - 12; y < height - 9; ++y)
            for (int x = width - 14; x < width - 11; ++x)
                page.scanLine(y)[x] = 230;
        for (int y = 10; y < 12; ++y)
            for (int x = 12; x < 12 + width / 30; ++x)
                page.scanLine(y)[x] = 240;
    }
    return page;
}

int brightIn(const QImage& grey)
{
    int n = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            n += grey.constScanLine(y)[x] > 128;
    return n;
}

int brightIn(const Grey& grey)
{
    return static_cast<int>(std::count_if(grey.px.begin(), grey.px.end(), [](int v) { return v > 128; }));
}

// Every `step` degrees from 0 to 90, and with `around45` every degree from 41 to 49, around where the
// ZO40's straightening gives up.
std::vector<int> sweep(int step, bool around45)
{
    std::vector<int> angles;
    for (int d = 0; d <= 90; ++d)
        if (d % step == 0 || (around45 && d > 40 && d < 50))
            angles.push_back(d);
    return angles;
}

// A dark page wide enough for the slip at any angle, with room for the specks beside it.
int pageWidthFor(const QImage& slip)
{
    return static_cast<int>(std::hypot(slip.width(), slip.height())) + 60;
}

class TurnedSlip : public ScannerTest
{
protected:
    // The code in an image block, read as the reader reads it: top row first.
    QByteArray codeIn(const Block& block)
    {
        QByteArray top;
        top.reserve(block.width * block.height);
        for (int y = block.height - 1; y >= 0; --y)
            for (int x = 0; x < block.width; ++x)
                top.append(static_cast<char>(block.grey.at(x, y)));
        return d_recognizer.readQrCode(
            ByteImage(static_cast<unsigned short>(block.width), static_cast<unsigned short>(block.height), top),
            nullptr);
    }

    Recognizer d_recognizer{nullptr, QByteArray(), false};
};

// ZO40, 256 grey levels at 200 dpi as the program scans: the slip, turned about the middle of the sensor,
// is straightened where its corners are found and left turned where they are not (about 42 to 48
// degrees). Either way, with specks above, below and beside it, it comes back whole and reads.
TEST_F(TurnedSlip, Zo40SlipAtEveryAngleReads)
{
    auto unit = plugZo40();
    const int16_t handle = connectZo40();
    const QByteArray payload = billPayload();
    const auto scan = [&](const QImage& page, DV_HIMAGE* front, DV_HIMAGE* rear) {
        unit->feedScan(usbsim::zo40ScanPage(page.constBits(), page.width(), page.height(), page.bytesPerLine()));
        long nr = 0;
        ASSERT_EQ(DVDocHandle(handle, nullptr, 0, 0, 0, 'X', DV_SCAN_GREY256_200, 0, 1, 'G', 0, &nr, 0, 0), 0);
        ASSERT_EQ(DVReadImage(handle, nullptr, 1, 'X', 0, 0, front, rear, nullptr, nullptr), 0);
    };
    const struct
    {
        double widthMm, heightMm;
        std::vector<int> angles;
    } cases[] = {{60, 50, sweep(10, true)}, {90, 60, sweep(15, false)}};
    for (const auto& c : cases) {
        const QImage slip = slipOf(c.widthMm, c.heightMm, 300);
        // At 200 dpi the slip's paper is four ninths of its pixels at 300.
        const double paper = brightIn(slip) * 4.0 / 9.0;
        for (int degrees : c.angles) {
            SCOPED_TRACE(testing::Message() << c.widthMm << " x " << c.heightMm << " mm, " << degrees << " degrees");
            DV_HIMAGE front = 0, rear = 0;
            scan(pageWith(slip, degrees, pageWidthFor(slip), usbsim::kZo40Pixels, -1, true), &front, &rear);
            const Block f = readBlock(front);
            // Straightening may trim a few pixels of the edge; a corner cut off would take far more.
            EXPECT_GT(brightIn(f.grey), 0.97 * paper) << f.width << " x " << f.height;
            EXPECT_EQ(codeIn(f), payload) << f.width << " x " << f.height;
            EXPECT_EQ(DVFreeImage(nullptr, &front), 0);
            EXPECT_EQ(DVFreeImage(nullptr, &rear), 0);
        }
    }
    // The next slip, laid in straight, is itself.
    DV_HIMAGE front = 0, rear = 0;
    scan(pageWith(otherSlip(300), 0, pageWidthFor(otherSlip(300)), usbsim::kZo40Pixels, -1, true), &front, &rear);
    const Block f = readBlock(front);
    EXPECT_NEAR(f.width, px(90, 200), 6);
    EXPECT_NEAR(f.height, px(60, 200), 6);
    EXPECT_EQ(codeIn(f), testsupport::readFile(testsupport::fixture("/qrbills/set-a/qr-full-set.payload.txt")));
    EXPECT_EQ(DVFreeImage(nullptr, &front), 0);
    EXPECT_EQ(DVFreeImage(nullptr, &rear), 0);
}

// VA100, which never straightens: a sheet laid in at an angle rests on its lowest corner against the
// bottom of the column; one may also lie higher up. Its bitmap is the page as the unit stored it, so the
// bitmap handed on holds every bright pixel of the slip. Sub-model 101 measures the first 60 mm of the
// sheet and has the unit cut the rest of the columns to that length; a turned sheet's highest corner may
// come later.
TEST_F(TurnedSlip, Va100SlipAtEveryAngleReads)
{
    const QByteArray payload = billPayload();
    struct Case
    {
        int subModel;
        double widthMm, heightMm;
        int bottomGap;
        std::vector<int> angles;
    };
    const Case cases[] = {
        {103, 60, 50, 6, sweep(10, false)},
        {103, 90, 60, 6, sweep(10, false)},
        {101, 60, 50, 6, sweep(10, false)},
        {101, 90, 60, 6, sweep(10, false)},
        {103, 60, 50, -1, sweep(15, false)},
    };
    for (const Case& c : cases) {
        auto unit = plugVa100(c.subModel);
        const int16_t handle = connectVa100();
        const QImage slip = slipOf(c.widthMm, c.heightMm, 200);
        const auto scan = [&](const QImage& page) {
            unit->feed(
                {usbsim::va100StorePage(page.constBits(), page.width(), page.height(), page.bytesPerLine()), {}});
            long nr = 0;
            EXPECT_EQ(DVDocHandle(handle, nullptr, 0, 0, 0, 'F', DV_SCAN_GREY256_200, 0, 1, 'G', 0, &nr, 0, 0), 0);
            DV_HIMAGE front = 0;
            EXPECT_EQ(DVReadImage(handle, nullptr, 1, 'F', 0, nr, &front, nullptr, nullptr, nullptr), 0);
            const Block b = readBlock(front);
            EXPECT_EQ(DVFreeImage(nullptr, &front), 0);
            return b;
        };
        for (int degrees : c.angles) {
            SCOPED_TRACE(testing::Message()
                         << "sub-model " << c.subModel << ", " << c.widthMm << " x " << c.heightMm << " mm, "
                         << (c.bottomGap < 0 ? "in the middle, " : "on the bottom, ") << degrees << " degrees");
            const int paper =
                brightIn(pageWith(slip, degrees, pageWidthFor(slip), usbsim::kVa100Column, c.bottomGap, false));
            const Block b = scan(pageWith(slip, degrees, pageWidthFor(slip), usbsim::kVa100Column, c.bottomGap, true));
            EXPECT_GE(brightIn(b.grey), paper) << b.width << " x " << b.height;
            EXPECT_EQ(codeIn(b), payload) << b.width << " x " << b.height;
        }
        const Block next =
            scan(pageWith(otherSlip(200), 0, pageWidthFor(otherSlip(200)), usbsim::kVa100Column, 6, true));
        EXPECT_NEAR(next.width, px(90, 200), 1);
        EXPECT_NEAR(next.height, px(60, 200), 1);
        EXPECT_EQ(codeIn(next),
                  testsupport::readFile(testsupport::fixture("/qrbills/set-a/qr-full-set.payload.txt")));
        EXPECT_EQ(DVDisconnect(handle, nullptr), 0);
        bus().reset();
    }
}

} // namespace
