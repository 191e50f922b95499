/*
 * Checks ByteImage, a grey image of one byte per pixel, against references it cannot share code
 * with: Qt's pixel colours and smooth scaling, an adaptive threshold summed pixel by pixel, and
 * thresholds, crops and geometry worked out by hand. Small images built from listed values keep
 * each expected byte traceable, while seeded random images cover many sizes and remainders.
 * Several cases also check that refused input leaves the image as it was and puts a message into
 * the log that LogCapture collects.
 */
#include "recognition/ByteImage.h"
#include "QrSamples.h"
#include "recognition/SvBinarizer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

using qrsamples::LogCapture;

namespace {

ByteImage imageOf(int w, int h, std::vector<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    // The constructor refuses fewer than w * h bytes and keeps only the first w * h of more.
    return ByteImage(ushort(w), ushort(h), bytes);
}

std::vector<int> valuesOf(const ByteImage& image)
{
    std::vector<int> v;
    for (char c : image.bytes())
        v.push_back(uchar(c));
    return v;
}

ByteImage randomImage(int w, int h, unsigned seed)
{
    // A fixed seed gives the same image on every run, so a failure repeats.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 255);
    QByteArray bytes(w * h, '\0');
    for (char& c : bytes)
        c = char(d(rng));
    return ByteImage(ushort(w), ushort(h), bytes);
}

// The adaptive threshold written the slow, obvious way: the window sum pixel by pixel.
std::vector<unsigned char> naiveAdaptive(const ByteImage& image)
{
    auto exponent = [](int side) {
        // The window side is a power of two chosen from the image side: f is the side over 8
        // rounded up, so a side of 130 gives f = 17, exponent 5 and a 32-pixel window, while any
        // side up to 128 gets 16.
        const int f = (side + 7) / 8;
        return f <= 16 ? 4 : f <= 32 ? 5 : f <= 64 ? 6 : f <= 128 ? 7 : 8;
    };
    const int w = image.width(), h = image.height();
    const int gx = exponent(w), gy = exponent(h);
    const uchar* src = reinterpret_cast<const uchar*>(image.bytes().constData());
    std::vector<unsigned char> out(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            long sum = 0;
            // The window reaches half its side each way, the upper end exclusive, and coordinates
            // past an edge clamp to the nearest pixel, so edge pixels count more than once.
            for (int wy = y - (1 << (gy - 1)); wy < y + (1 << (gy - 1)); ++wy)
                for (int wx = x - (1 << (gx - 1)); wx < x + (1 << (gx - 1)); ++wx)
                    sum += src[std::clamp(wy, 0, h - 1) * w + std::clamp(wx, 0, w - 1)];
            // Shifting by gx + gy multiplies by the window area, so this asks without division
            // whether the pixel plus 3 lies below the window mean; such darker pixels become 255.
            out[size_t(y) * w + x] = (long(src[y * w + x] + 3) << (gx + gy)) < sum ? 255 : 0;
        }
    return out;
}

TEST(ByteImage, GreyWeights)
{
    // Each expected grey is (11 r + 16 g + 5 b) >> 5: red gives 2805 >> 5 = 87, green 4080 >> 5 =
    // 127, blue 1275 >> 5 = 39, and (100, 150, 200) gives 4500 >> 5 = 140.
    struct Case
    {
        QRgb colour;
        int grey;
    } cases[] = {{qRgb(255, 255, 255), 255}, {qRgb(255, 0, 0), 87}, {qRgb(0, 255, 0), 127},
                 {qRgb(0, 0, 255), 39},      {qRgb(0, 0, 0), 0},    {qRgb(100, 150, 200), (1100 + 2400 + 1000) >> 5}};
    for (const Case& c : cases) {
        QImage rgb(2, 1, QImage::Format_RGB32);
        rgb.fill(c.colour);
        const ByteImage grey(rgb);
        EXPECT_EQ(valuesOf(grey), (std::vector<int>{c.grey, c.grey})) << std::hex << c.colour;
    }
}

TEST(ByteImage, EveryImageFormatConvertsAsPixelGivesIt)
{
    const QImage source = randomImage(37, 23, 7).toImage(false, false).convertToFormat(QImage::Format_ARGB32);
    QImage withAlpha = source;
    // Row 3 gets an alpha rising by 7 per column, so every format meets partly transparent pixels.
    for (int x = 0; x < withAlpha.width(); ++x)
        withAlpha.setPixel(x, 3, qRgba(200, 30, 90, x * 7));
    for (QImage::Format f :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_Grayscale8,
          QImage::Format_Indexed8, QImage::Format_RGB888, QImage::Format_Mono, QImage::Format_RGB16}) {
        const QImage image = withAlpha.convertToFormat(f);
        const ByteImage grey(image);
        ASSERT_EQ(grey.width(), image.width());
        ASSERT_EQ(grey.height(), image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // The reference is what pixel() reads back in each format, so the grey must follow
                // that format's own loss, as in 16-bit or one-bit colour.
                ASSERT_EQ(uchar(grey.bytes()[y * image.width() + x]),
                          (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5)
                    << "format " << f << " at " << x << "," << y;
            }
    }
}

TEST(ByteImage, ConstructionRefusesWhatItCannotHold)
{
    {
        LogCapture log;
        // A 10 × 10 image needs 100 bytes; 99 leave it empty and put a message in the log.
        const ByteImage tooShort(10, 10, QByteArray(99, 'x'));
        EXPECT_EQ(tooShort.width(), 0);
        EXPECT_EQ(tooShort.height(), 0);
        EXPECT_TRUE(tooShort.bytes().isEmpty());
        EXPECT_TRUE(log.contains("%%% ByteImage"));
    }
    const ByteImage longer(2, 2, QByteArray("abcdef"));
    EXPECT_EQ(longer.bytes(), QByteArray("abcd"));

    // A side above 65535 pixels would wrap to a small, wrong size.
    LogCapture log;
    const ByteImage wide(QImage(70000, 1, QImage::Format_Grayscale8));
    EXPECT_EQ(wide.width(), 0);
    EXPECT_TRUE(wide.bytes().isEmpty());
    EXPECT_TRUE(log.contains("too large"));

    ByteImage sized(3, 2);
    EXPECT_EQ(valuesOf(sized), std::vector<int>(6, 0));
    sized.resize(1, 4);
    EXPECT_EQ(sized.width(), 1);
    EXPECT_EQ(sized.height(), 4);
    EXPECT_EQ(sized.bytes().size(), 4);
}

TEST(ByteImage, Thresholds)
{
    ByteImage a = imageOf(4, 1, {10, 20, 200, 250});
    // The mean of 10, 20, 200 and 250 is 120, and 120 × 0.3 = 36; only pixels above 36 turn white,
    // and invert swaps that.
    EXPECT_EQ(a.autoThreshold(0.3, false), 36);
    EXPECT_EQ(valuesOf(a), (std::vector<int>{0, 0, 255, 255}));

    ByteImage b = imageOf(4, 1, {10, 20, 200, 250});
    EXPECT_EQ(b.autoThreshold(0.3, true), 36);
    EXPECT_EQ(valuesOf(b), (std::vector<int>{255, 255, 0, 0}));

    // A factor that takes the threshold beyond a byte stays at its edge instead of wrapping round.
    ByteImage c = imageOf(3, 1, {100, 150, 250});
    // The mean 500 / 3 times 3 is 500, held at 255; no pixel lies above 255, so all go black.
    EXPECT_EQ(c.autoThreshold(3.0, false), 255);
    EXPECT_EQ(valuesOf(c), (std::vector<int>{0, 0, 0}));
    ByteImage d = imageOf(3, 1, {0, 1, 250});
    // Held at 0, so every pixel above 0 turns white and only the 0 stays black.
    EXPECT_EQ(d.autoThreshold(-1.0, false), 0);
    EXPECT_EQ(valuesOf(d), (std::vector<int>{0, 255, 255}));

    // 20 million white pixels add up beyond 32 bits; a wrapped sum would give a dark mean.
    ByteImage large(5000, 4000, QByteArray(5000 * 4000, char(255)));
    // Every pixel is 255 and none lies above the threshold 255, so all turn black.
    EXPECT_EQ(large.autoThreshold(1.0, false), 255);
    EXPECT_EQ(large.bytes(), QByteArray(5000 * 4000, '\0'));

    ByteImage empty;
    EXPECT_EQ(empty.autoThreshold(0.3, false), 0);
    EXPECT_TRUE(empty.bytes().isEmpty());

    ByteImage f = imageOf(4, 1, {0, 99, 100, 101});
    f.fixThreshold(100, false);
    // Only 101 lies above 100, so a pixel equal to the threshold stays black.
    EXPECT_EQ(valuesOf(f), (std::vector<int>{0, 0, 0, 255}));
    f.invert();
    EXPECT_EQ(valuesOf(f), (std::vector<int>{255, 255, 255, 0}));
    EXPECT_TRUE(f.isBinary());
    EXPECT_FALSE(imageOf(2, 1, {0, 1}).isBinary());
    EXPECT_TRUE(ByteImage().isBinary());
}

TEST(ByteImage, Otsu)
{
    struct Case
    {
        std::vector<int> in;
        bool invert;
        int t;
        std::vector<int> out;
    } cases[] = {
        {{0, 0, 255, 255}, false, 255, {0, 0, 255, 255}},     // equal separation everywhere: the later wins
        {{77, 77, 77, 77}, false, 255, {255, 255, 255, 255}}, // one grey value: nothing wins, all white
        {{77, 77, 77, 77}, true, 255, {0, 0, 0, 0}},
        {{50, 200, 50, 200}, false, 200, {0, 255, 0, 255}},
        {{50, 200, 50, 200}, true, 200, {255, 0, 255, 0}},
        {{10, 12, 11, 240, 250, 245}, false, 240, {0, 0, 0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        ByteImage image = imageOf(int(c.in.size()), 1, c.in);
        EXPECT_EQ(image.binarize(c.invert, false), c.t);
        EXPECT_EQ(valuesOf(image), c.out);
    }
    unsigned char none = 0;
    // The binarizer itself gives 255 for no pixels, while an empty ByteImage reports 0.
    EXPECT_EQ(SvBinarizer::otsu(&none, 0, 0, false), 255);
    ByteImage empty;
    EXPECT_EQ(empty.binarize(false, false), 0);
}

TEST(ByteImage, AdaptiveThresholdMatchesTheWindowMean)
{
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {3, 200}, {17, 5}, {130, 140}, {300, 20}, {520, 9}, {64, 1100}};
    unsigned seed = 1;
    for (const auto& s : sizes) {
        const ByteImage image = randomImage(s[0], s[1], seed++);
        // Filled with 7, neither 0 nor 255, so any pixel the binarizer leaves unwritten shows as a
        // mismatch.
        std::vector<unsigned char> dst(size_t(s[0]) * s[1], 7);
        SvBinarizer::binarize(reinterpret_cast<const uchar*>(image.bytes().constData()), dst.data(), s[0], s[1]);
        EXPECT_EQ(dst, naiveAdaptive(image)) << s[0] << "x" << s[1];

        ByteImage viaImage = image;
        viaImage.binarizeAdaptive(false);
        const std::vector<unsigned char> expected = naiveAdaptive(image);
        // binarizeAdaptive(false) gives the complement of SvBinarizer's output, pixel for pixel.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(uchar(viaImage.bytes()[int(i)]), 255 - expected[i]);
    }
    ByteImage uniform(40, 30, QByteArray(1200, char(128)));
    // On a flat page no pixel is 3 below its mean, so the naive rule gives 0 everywhere; the false
    // form would give 255, and true gives 0.
    uniform.binarizeAdaptive(true);
    EXPECT_EQ(uniform.bytes(), QByteArray(1200, '\0'));
}

TEST(ByteImage, CropAndSubset)
{
    const ByteImage three = imageOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ByteImage centre = three;
    // The four values are margins from the left, top, right and bottom, so 1, 1, 1, 1 leaves the
    // centre pixel.
    centre.crop(1, 1, 1, 1);
    EXPECT_EQ(centre.width(), 1);
    EXPECT_EQ(valuesOf(centre), std::vector<int>{5});
    // The original keeps its own pixels.
    EXPECT_EQ(valuesOf(three), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    ByteImage strip = three;
    // Left 1 and bottom 2 leave the top row without its first pixel.
    strip.crop(1, 0, 0, 2);
    EXPECT_EQ(strip.width(), 2);
    EXPECT_EQ(strip.height(), 1);
    EXPECT_EQ(valuesOf(strip), (std::vector<int>{2, 3}));

    {
        LogCapture log;
        ByteImage same = three;
        // Left 2 plus right 1 take all three columns, so the crop is refused and logged and the
        // image stays 3 × 3.
        same.crop(2, 0, 1, 0);
        EXPECT_EQ(valuesOf(same), valuesOf(three));
        EXPECT_EQ(same.width(), 3);
        EXPECT_TRUE(log.contains("%%% ByteImage::crop: region out of range 2 0 1 0"));
    }
    ByteImage empty;
    empty.crop(0, 0, 0, 0);
    EXPECT_EQ(empty.width(), 0);

    // The rectangle's last column and row are not part of the copy.
    const ByteImage sub = three.subset(QRect(1, 0, 2, 2));
    EXPECT_EQ(sub.width(), 1);
    EXPECT_EQ(sub.height(), 1);
    EXPECT_EQ(valuesOf(sub), std::vector<int>{2});
    // A null rectangle yields the whole image.
    EXPECT_EQ(valuesOf(three.subset(QRect())), valuesOf(three));
    {
        LogCapture log;
        // A rectangle reaching past the image would give a margin that wraps round.
        EXPECT_EQ(valuesOf(three.subset(QRect(0, 0, 70000, 2))), valuesOf(three));
        // A negative left edge is treated the same way: logged, and the whole image comes back.
        EXPECT_EQ(valuesOf(three.subset(QRect(-1, 0, 2, 2))), valuesOf(three));
        EXPECT_TRUE(log.contains("region out of range"));
    }
}

TEST(ByteImage, Geometry)
{
    ByteImage r = imageOf(3, 2, {1, 2, 3, 4, 5, 6});
    r.rotate90(true);
    EXPECT_EQ(r.width(), 3);
    r.rotate90(false);
    EXPECT_EQ(r.width(), 2);
    EXPECT_EQ(r.height(), 3);
    // After both calls the starting bottom row 4 5 6 runs down the first column.
    EXPECT_EQ(valuesOf(r), (std::vector<int>{4, 1, 5, 2, 6, 3}));

    ByteImage half = imageOf(3, 3, {10, 21, 99, 30, 41, 99, 99, 99, 99});
    // Each row pair averages with integer division, 31 / 2 = 15 and 71 / 2 = 35, then (15 + 35) /
    // 2 = 25; the odd last row and column are dropped.
    half.scaleToHalf();
    EXPECT_EQ(half.width(), 1);
    EXPECT_EQ(half.height(), 1);
    EXPECT_EQ(valuesOf(half), std::vector<int>{(15 + 35) / 2});
    ByteImage thin = imageOf(1, 5, {1, 2, 3, 4, 5});
    // One pixel wide halves to width 0, leaving no bytes though the height becomes 2.
    thin.scaleToHalf();
    EXPECT_EQ(thin.width(), 0);
    EXPECT_EQ(thin.height(), 2);
    EXPECT_TRUE(thin.bytes().isEmpty());

    ByteImage framed(4, 3, QByteArray(12, char(9)));
    // Border pixels take the value 1, and only the two inner pixels of the 4 × 3 image keep their
    // 9; a 1 × 1 image is all border.
    framed.setFrame(1);
    EXPECT_EQ(valuesOf(framed), (std::vector<int>{1, 1, 1, 1, 1, 9, 9, 1, 1, 1, 1, 1}));
    ByteImage one(1, 1, QByteArray(1, char(9)));
    one.setFrame(0);
    EXPECT_EQ(valuesOf(one), std::vector<int>{0});

    ByteImage target;
    target.appendDownward(imageOf(2, 1, {5, 6}));
    EXPECT_EQ(valuesOf(target), (std::vector<int>{5, 6}));
    // A piece of another width is not appended, so the 2 × 1 image stays as it was.
    target.appendDownward(imageOf(1, 1, {7}));
    EXPECT_EQ(valuesOf(target), (std::vector<int>{5, 6}));
}

TEST(ByteImage, ConversionBackAndFiles)
{
    EXPECT_TRUE(ByteImage().toImage(false, false).isNull());
    EXPECT_TRUE(ByteImage().toImage(true, false).isNull());

    std::vector<int> all;
    for (int v = 0; v < 256; ++v)
        all.push_back(v);
    const ByteImage ramp = imageOf(256, 1, all);
    const QImage rgb = ramp.toImage(false, false);
    // The reference is built with setPixel in the same 16-bit format, so both carry the same
    // rounding.
    ASSERT_EQ(rgb.format(), QImage::Format_RGB16);
    QImage reference(256, 1, QImage::Format_RGB16);
    for (int v = 0; v < 256; ++v)
        reference.setPixel(v, 0, qRgb(v, v, v));
    EXPECT_EQ(rgb, reference);
    // Widths that end between blocks of sixteen pixels as well.
    const ByteImage odd = randomImage(37, 3, 9);
    QImage oddReference(37, 3, QImage::Format_RGB16);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x) {
            const int v = uchar(odd.bytes()[y * 37 + x]);
            oddReference.setPixel(x, y, qRgb(v, v, v));
        }
    EXPECT_EQ(odd.toImage(false, false), oddReference);

    const ByteImage bits = imageOf(10, 1, {0, 1, 255, 0, 0, 0, 0, 0, 0, 7});
    for (bool invert : {false, true}) {
        const QImage mono = bits.toImage(true, invert);
        ASSERT_EQ(mono.format(), QImage::Format_Mono);
        // Index 0 is black and index 1 white; a nonzero byte takes index 1 unless invert is set.
        EXPECT_EQ(mono.color(0), qRgba(0, 0, 0, 255));
        EXPECT_EQ(mono.color(1), qRgba(255, 255, 255, 255));
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(mono.pixelIndex(x, 0), ((bits.bytes()[x] != 0) != invert) ? 1 : 0) << x;
    }

    QTemporaryDir dir;
    // A name with a non-ASCII letter checks that the UTF-8 path reaches the file.
    const QByteArray png = QDir(dir.path()).filePath("grey ä.png").toUtf8();
    const ByteImage picture = randomImage(20, 10, 3);
    ASSERT_TRUE(picture.saveToFile(png.constData()));
    ByteImage loaded;
    ASSERT_TRUE(loaded.loadFromFile(png.constData()));
    EXPECT_EQ(loaded.width(), 20);
    // 5-6-5 bits on the way out: each grey comes back within the 5-bit step.
    for (int i = 0; i < 200; ++i)
        EXPECT_NEAR(uchar(loaded.bytes()[i]), uchar(picture.bytes()[i]), 8);

    ByteImage keep = imageOf(2, 1, {1, 2});
    EXPECT_FALSE(keep.loadFromFile(QDir(dir.path()).filePath("missing.png").toUtf8().constData()));
    // Each failed load leaves the two pixels as they were.
    EXPECT_FALSE(keep.loadFromData("not an image"));
    EXPECT_EQ(valuesOf(keep), (std::vector<int>{1, 2}));
    EXPECT_TRUE(keep.loadFromData(testsupport::readFile(QString::fromUtf8(png))));
    EXPECT_EQ(keep.width(), 20);

    // The save's real outcome, not a blanket success.
    EXPECT_FALSE(picture.saveToFile(QDir(dir.path()).filePath("no/such/folder/x.png").toUtf8().constData()));
    EXPECT_FALSE(ByteImage().saveToFile(QDir(dir.path()).filePath("empty.png").toUtf8().constData()));
}

} // namespace

// The smooth reduction gives the bytes the long road through Qt's pictures gives: 16-bit picture,
// QImage::scaledToWidth, grey again.
ByteImage scaledByQt(const ByteImage& image, int width)
{
    ByteImage scaled;
    scaled.fromImg(image.toImage(false, false).scaledToWidth(width, Qt::SmoothTransformation));
    return scaled;
}

void expectScalesAsQt(const ByteImage& image, int width, const std::string& what)
{
    // The trace names the case, size and target width, so a failing assertion says which image
    // broke.
    SCOPED_TRACE(what + " " + std::to_string(image.width()) + "x" + std::to_string(image.height()) + " to " +
                 std::to_string(width));
    const ByteImage expected = scaledByQt(image, width);
    ByteImage scaled(image);
    scaled.scaleDownToWidth(width);
    ASSERT_EQ(scaled.width(), expected.width());
    ASSERT_EQ(scaled.height(), expected.height());
    ASSERT_TRUE(scaled.bytes() == expected.bytes());

    // Thresholding on the way gives what thresholding a copy first gives.
    for (int threshold : {0, 77, 200}) {
        // The thresholds 0, 77 and 200 sit low, in the middle and high in the byte range.
        ByteImage thresholded(image);
        thresholded.fixThreshold(uchar(threshold), false);
        // Called on a const image, it returns a new image; the reference thresholds a copy first
        // and then scales through Qt.
        const ByteImage direct = image.thresholdedAndScaledDown(uchar(threshold), width);
        const ByteImage reference = scaledByQt(thresholded, width);
        ASSERT_EQ(direct.width(), reference.width());
        ASSERT_EQ(direct.height(), reference.height());
        ASSERT_TRUE(direct.bytes() == reference.bytes()) << threshold;
    }
}

TEST(ByteImage, SmoothReductionMatchesQtScaling)
{
    // Black and white pages as the reader thresholds them, and any grey, at sizes of every remainder.
    std::mt19937 rng(11);
    for (int i = 0; i < 24; ++i) {
        // Sides run from 2 to 301, so w - 1 is at least 1 and the modulo below never divides by
        // zero; the second target falls anywhere from 1 to w - 1.
        const int w = 2 + int(rng() % 300);
        const int h = 2 + int(rng() % 300);
        ByteImage image = randomImage(w, h, unsigned(i));
        // Every other image is thresholded to black and white first.
        if (i % 2 == 0)
            image.fixThreshold(127, false);
        expectScalesAsQt(image, std::max(1, w * 2 / 3), "random");
        expectScalesAsQt(image, 1 + int(rng() % unsigned(w - 1)), "random");
    }
    // Too flat to shrink in height: Qt scales it on its own road, and so does the grey image.
    expectScalesAsQt(randomImage(40, 2, 5), 30, "flat");
    // A picture of modules: long runs of black and white, where a rounding slip would show.
    ByteImage blocks(999, 701);
    QByteArray bytes = blocks.bytes();
    for (int y = 0; y < 701; ++y)
        for (int x = 0; x < 999; ++x)
            bytes[y * 999 + x] = char(((x / 7 + y / 7) % 2) ? 255 : 0);
    expectScalesAsQt(ByteImage(999, 701, bytes), 666, "blocks");

    // Real bills, thresholded as the reader does before reducing a 300-dpi page.
    int pages = 0;
    for (const char* set : {"set-a", "set-b"}) {
        const QDir dir(QStringLiteral(DORVEX_FIXTURES_DIR "/qrbills/") + QLatin1String(set));
        for (const QString& name : dir.entryList({QStringLiteral("*.png")})) {
            ByteImage page;
            ASSERT_TRUE(page.loadFromFile(dir.filePath(name).toUtf8().constData()));
            ByteImage thresholded(page);
            // The threshold comes from the page's own mean with the factor 0.3, and the direct
            // path reuses it so that both paths start from the same black and white.
            const uchar threshold = thresholded.autoThreshold(0.3, false);
            expectScalesAsQt(thresholded, page.width() * 2 / 3, name.toStdString());
            const ByteImage direct = page.thresholdedAndScaledDown(threshold, page.width() * 2 / 3);
            EXPECT_TRUE(direct.bytes() == scaledByQt(thresholded, page.width() * 2 / 3).bytes()) << name.toStdString();
            ++pages;
        }
    }
    // A missing fixture folder would otherwise pass with no pages checked.
    EXPECT_GT(pages, 0) << "no bills under " DORVEX_FIXTURES_DIR "/qrbills";

    // A size it cannot reduce to changes nothing.
    const ByteImage small = randomImage(5, 5, 2);
    // A width of 0 allows no reduction, and 6 is wider than the 5-pixel image, so each leaves the
    // bytes as they were.
    for (int width : {0, 6}) {
        LogCapture log;
        ByteImage same(small);
        same.scaleDownToWidth(width);
        EXPECT_TRUE(same.bytes() == small.bytes());
    }
}

// A grey picture file is decoded straight into the image's bytes: the very grey values, for any width
// (lines of any length), its stated resolution, and a broken file leaves the image as it was.
TEST(ByteImage, GreyFilesLoadTheirOwnBytes)
{
    QTemporaryDir dir;
    // At width 37 QImage pads each line to 40 bytes, while 40 fills its lines exactly, so the
    // loader must step past padding; this is also why the copy below goes line by line.
    for (int width : {37, 40}) {
        SCOPED_TRACE(width);
        const ByteImage source = randomImage(width, 23, unsigned(width));
        QImage grey(width, 23, QImage::Format_Grayscale8);
        for (int y = 0; y < 23; ++y)
            std::memcpy(grey.scanLine(y), source.bytes().constData() + y * width, size_t(width));
        // 300 dpi is 300 / 0.0254 ≈ 11811.02 dots per metre, rounded to 11811, which must read
        // back as 300.
        grey.setDotsPerMeterX(int(300 / 0.0254 + 0.5));
        grey.setDotsPerMeterY(int(300 / 0.0254 + 0.5));
        const QString path = QDir(dir.path()).filePath(QStringLiteral("grey-%1.png").arg(width));
        ASSERT_TRUE(grey.save(path, "PNG"));

        ByteImage loaded;
        int dpi = 0;
        ASSERT_TRUE(loaded.loadFromFile(path.toUtf8().constData(), &dpi));
        EXPECT_EQ(loaded.width(), width);
        EXPECT_EQ(loaded.height(), 23);
        EXPECT_TRUE(loaded.bytes() == source.bytes());
        EXPECT_EQ(dpi, 300);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Keeping only the first 120 bytes of the file makes the load fail.
        const QByteArray truncated = file.readAll().left(120);
        LogCapture log;
        ByteImage kept(source);
        EXPECT_FALSE(kept.loadFromData(truncated));
        EXPECT_TRUE(kept.bytes() == source.bytes());
        EXPECT_EQ(kept.width(), width);
    }
}
