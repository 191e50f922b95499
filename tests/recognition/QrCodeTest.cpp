// QR reading through the real decoders, on codes made by libqrencode.
#define ZX_USE_UTF8 1 // zxing's text as UTF-8; before any zxing header
#include "QrSamples.h"
#include "recognition/Recognizer.h"

#include <QDebug>
#include <QDir>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace qrsamples;

namespace {

using Decoder = QByteArray (Recognizer::*)(const ByteImage&, QRect*, const QrPreference&);
struct NamedDecoder
{
    const char* name;
    Decoder decode;
};
const NamedDecoder kDecoders[] = {{"chain", &Recognizer::readQrCode},
                                  {"quirc", &Recognizer::readQrCodeQuirc},
                                  {"zxing", &Recognizer::readQrCodeZxing},
                                  {"zbar", &Recognizer::readQrCodeZbar}};

struct CodeDeleter
{
    void operator()(QRcode* c) const { QRcode_free(c); }
};
using Code = std::unique_ptr<QRcode, CodeDeleter>;

class QrCodeTest : public ::testing::Test
{
protected:
    Recognizer d_recognizer{nullptr, QByteArray(), false};
};

TEST_F(QrCodeTest, EveryDecoderReturnsThePayloadBytesExactly)
{
    QByteArray latin1("SPC\n0200\n1\nCH4431999123000889012\nS\nM\xfcller & S\xf6hne\n\xc4rger \xe9t\xe9\nZ\xfcrich");
    struct Case
    {
        const char* what;
        Code code;
        QByteArray expected;
    };
    Case cases[] = {
        {"UTF-8 bill in byte mode", Code(encodeBytes(billPayload())), billPayload()},
        // Bytes that are not UTF-8 come back as they are: no decoder may guess a character set.
        {"Latin-1 bytes", Code(encodeBytes(latin1)), latin1},
        {"numeric, alphanumeric and byte segments",
         Code(encode({{QR_MODE_NUM, "0123456789"}, {QR_MODE_AN, "SPC 0200 $%*+-./:"}, {QR_MODE_8, "\nZ\xc3\xbcrich"}})),
         "0123456789SPC 0200 $%*+-./:\nZ\xc3\xbcrich"},
        // The way QR-bills are made: a UTF-8 ECI header before the bytes.
        {"UTF-8 ECI and bytes", Code(encode({{QR_MODE_8, billPayload()}}, 26)), billPayload()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.code) << c.what;
        const ByteImage image = render(c.code.get());
        for (const NamedDecoder& d : kDecoders)
            EXPECT_EQ((d_recognizer.*d.decode)(image, nullptr, {}), c.expected) << c.what << " / " << d.name;
    }
}

TEST_F(QrCodeTest, WhereHoldsTheCodeBounds)
{
    const Code code(encodeBytes(billPayload()));
    const int module = 4;
    const ByteImage image = render(code.get(), module);
    const QRect drawn(4 * module, 4 * module, code->width * module, code->width * module);
    for (const NamedDecoder& d : kDecoders) {
        QRect where(-5, -5, 1, 1);
        ASSERT_EQ((d_recognizer.*d.decode)(image, &where, {}), billPayload()) << d.name;
        // Corner points lie on the code's outline, give or take a module.
        EXPECT_LE(std::abs(where.left() - drawn.left()), module) << d.name;
        EXPECT_LE(std::abs(where.top() - drawn.top()), module) << d.name;
        EXPECT_LE(std::abs(where.right() - drawn.right()), 2 * module) << d.name;
        EXPECT_LE(std::abs(where.bottom() - drawn.bottom()), 2 * module) << d.name;
    }

    const ByteImage blank(200, 200, QByteArray(200 * 200, char(255)));
    for (const NamedDecoder& d : kDecoders) {
        QRect where(1, 2, 3, 4);
        EXPECT_TRUE((d_recognizer.*d.decode)(blank, &where, {}).isEmpty()) << d.name;
        if (d.decode == &Recognizer::readQrCodeQuirc || d.decode == &Recognizer::readQrCodeZxing) {
            EXPECT_EQ(where, QRect(1, 2, 3, 4)) << d.name;
        } else if (d.decode == &Recognizer::readQrCodeZbar) {
            EXPECT_TRUE(where.isEmpty()) << d.name;
        }
    }
}

// An image with two codes side by side, in either order: every decoder, the chain and the hard read give
// the one the caller prefers, with its bounds; without a preference, or preferring neither, one of the two.
TEST_F(QrCodeTest, EveryDecoderGivesThePreferredOfTwoCodes)
{
    const QByteArray bill = billPayload();
    const QByteArray web = kWebAddress;
    const NamedDecoder decoders[] = {{"chain", &Recognizer::readQrCode},
                                     {"quirc", &Recognizer::readQrCodeQuirc},
                                     {"zxing", &Recognizer::readQrCodeZxing},
                                     {"zbar", &Recognizer::readQrCodeZbar},
                                     {"hard", &Recognizer::readQrCodeHard}};
    const double toleranceMm = 2;
    for (const bool billFirst : {true, false}) {
        // Each code 53 mm square at 200 dpi, side by side with a gap.
        const QList<PlacedCode> codes{{billFirst ? bill : web, 10, 10, 53}, {billFirst ? web : bill, 80, 10, 53}};
        const ByteImage image = pageWithCodes(145, 75, 200, codes);
        auto drawnAt = [&](const QByteArray& payload) {
            const PlacedCode& c = codes[0].payload == payload ? codes[0] : codes[1];
            return QRectF(c.xMm, c.yMm, c.sideMm, c.sideMm);
        };
        for (const NamedDecoder& d : decoders) {
            SCOPED_TRACE(testing::Message() << d.name << (billFirst ? ", bill first" : ", bill second"));
            for (const QByteArray& wanted : {bill, web}) {
                QRect where;
                const QByteArray read = (d_recognizer.*d.decode)(
                    image, &where, QrPreference{[&](const QByteArray& p) { return int(p == wanted); }});
                EXPECT_EQ(read, wanted);
                // The bounds of that code, in millimetres, give or take a few modules.
                const QRectF mm(where.x() * 25.4 / 200, where.y() * 25.4 / 200, where.width() * 25.4 / 200,
                                where.height() * 25.4 / 200);
                const QRectF drawn = drawnAt(wanted);
                EXPECT_LE(std::abs(mm.left() - drawn.left()), toleranceMm) << read.left(10).toStdString();
                EXPECT_LE(std::abs(mm.right() - drawn.right()), toleranceMm) << read.left(10).toStdString();
            }
            for (const QrPreference& preference :
                 {QrPreference(), QrPreference{[](const QByteArray&) { return 0; }}}) {
                const QByteArray read = (d_recognizer.*d.decode)(image, nullptr, preference);
                EXPECT_TRUE(read == bill || read == web) << read.toStdString();
            }
        }
    }
}

// A pick keeps the code of the highest rank, the first found among equals, and a code of the best rank ends
// the read. Its preference is built in the expression that builds the pick and is gone after it, as a caller
// passing a lambda has it: the pick holds its own copy (under AddressSanitizer a reference would be a read
// of a dead object).
TEST(QrPickTest, HighestRankWinsAndTheBestEndsTheRead)
{
    const struct
    {
        QList<QByteArray> offers;
        QByteArray picked;
        bool done;
    } cases[] = {
        {{"web", "params:a", "other", "SPC"}, "SPC", true},
        {{"web", "other"}, "web", false},
        {{"other", "params:a", "params:b"}, "params:a", false},
        {{"SPC", "params:a", "SPC2"}, "SPC", true},
        {{"", "web"}, "web", false},
        {{}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offers.join(' ').toStdString());
        const QByteArray bill = "SPC";
        const auto rank = [bill](const QByteArray& p) { return p.startsWith(bill) ? 2 : int(p.startsWith("params:")); };
        QrPick pick(QrPreference{rank, 2});
        bool stopped = false;
        for (const QByteArray& offer : c.offers)
            stopped = pick.offer(offer);
        EXPECT_EQ(pick.payload(), c.picked);
        EXPECT_EQ(pick.done(), c.done);
        EXPECT_EQ(stopped, c.done);
    }
    // Without a preference the first code ends the read.
    QrPick any{QrPreference()};
    EXPECT_FALSE(any.offer(""));
    EXPECT_TRUE(any.offer("web"));
    EXPECT_TRUE(any.offer("SPC"));
    EXPECT_EQ(any.payload(), "web");
}

TEST_F(QrCodeTest, PageSizedScansAfterTheReadersThreshold)
{
    const Code code(encodeBytes(billPayload()));
    for (int dpi : {200, 300}) {
        ByteImage page = a4Page(code.get(), dpi);
        page.autoThreshold(0.3, false);
        ASSERT_TRUE(page.isBinary());
        EXPECT_EQ(d_recognizer.readQrCode(page, nullptr), billPayload()) << dpi << " dpi";
        // The first decoder alone copes with a page full of letters.
        EXPECT_EQ(d_recognizer.readQrCodeQuirc(page, nullptr), billPayload()) << dpi << " dpi";

        // And in the payment part cut out of it.
        const int mm = dpi * 10 / 254;
        ByteImage paymentPart = page;
        paymentPart.crop(ushort(62 * mm), ushort(192 * mm), 0, 0);
        EXPECT_EQ(d_recognizer.readQrCode(paymentPart, nullptr), billPayload()) << dpi << " dpi";
    }
}

TEST_F(QrCodeTest, ImagesWithoutACodeGiveNothing)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray noise(640 * 480, '\0');
    for (char& c : noise)
        c = char(byte(rng));
    QByteArray blobs(640 * 480, char(255));
    for (int i = 0; i < 400; ++i) {
        const int x = byte(rng) * 2, y = byte(rng) + 100, s = byte(rng) % 12 + 3;
        for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx)
                blobs[(y + dy) * 640 + x + dx] = 0;
    }
    const struct
    {
        const char* what;
        ByteImage image;
    } cases[] = {
        {"empty", ByteImage()},
        {"one pixel", ByteImage(1, 1)},
        {"one row", ByteImage(300, 1, QByteArray(300, char(255)))},
        {"one column", ByteImage(1, 300)},
        {"white", ByteImage(500, 400, QByteArray(200000, char(255)))},
        {"black", ByteImage(500, 400)},
        {"grey", ByteImage(500, 400, QByteArray(200000, char(128)))},
        {"noise", ByteImage(640, 480, noise)},
        {"squares", ByteImage(640, 480, blobs)},
    };
    for (const auto& c : cases)
        for (const NamedDecoder& d : kDecoders)
            EXPECT_TRUE((d_recognizer.*d.decode)(c.image, nullptr, {}).isEmpty()) << c.what << " / " << d.name;
}

// Grey pictures found by fuzzing that once kept quirc searching for an alignment pattern for minutes or
// made it map points through a degenerate transform. Each decoder, as the picture is and after the two
// thresholds the program uses, must answer "no code" (the sanitizer build checks the arithmetic).
TEST_F(QrCodeTest, HostilePicturesGiveNothing)
{
    const QDir dir(QStringLiteral(DORVEX_FIXTURES_DIR "/hostile"));
    const QStringList files = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 20) << dir.path().toStdString();
    for (const QString& name : files) {
        ByteImage asIs;
        ASSERT_TRUE(asIs.loadFromFile(dir.filePath(name).toUtf8().constData())) << name.toStdString();
        ByteImage otsu(asIs);
        otsu.binarize(false, false);
        ByteImage fixed(asIs);
        fixed.autoThreshold(0.3, false);
        const std::pair<const char*, const ByteImage*> variants[] = {
            {"as is", &asIs}, {"otsu", &otsu}, {"30 % of the mean", &fixed}};
        for (const auto& v : variants)
            for (const NamedDecoder& d : kDecoders)
                EXPECT_TRUE((d_recognizer.*d.decode)(*v.second, nullptr, {}).isEmpty())
                    << name.toStdString() << " / " << v.first << " / " << d.name;
    }
}

// Other kinds of barcode, drawn by zxing's writer: none of the decoders may report them as a QR code.
TEST_F(QrCodeTest, OtherBarcodesGiveNothing)
{
    const struct
    {
        ZXing::BarcodeFormat format;
        std::string text;
        int width, height;
    } cases[] = {
        {ZXing::BarcodeFormat::Code128, "SPC0200CH4431999123000889012", 600, 150},
        {ZXing::BarcodeFormat::EAN13, "761234567890", 400, 150},
        {ZXing::BarcodeFormat::DataMatrix, "SPC\n0200\n1\nCH4431999123000889012", 300, 300},
        {ZXing::BarcodeFormat::PDF417, "SPC 0200 CH4431999123000889012", 600, 200},
        {ZXing::BarcodeFormat::Aztec, "SPC 0200 CH4431999123000889012", 300, 300},
    };
    for (const auto& c : cases) {
        const ZXing::BitMatrix bits =
            ZXing::MultiFormatWriter(c.format).setMargin(20).encode(c.text, c.width, c.height);
        const int w = bits.width(), h = bits.height();
        QByteArray bytes(w * h, char(255));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (bits.get(x, y))
                    bytes[y * w + x] = 0;
        const ByteImage image(ushort(w), ushort(h), bytes);
        // The drawing is a readable barcode of its kind.
        const ZXing::Result check =
            ZXing::ReadBarcode({reinterpret_cast<const uint8_t*>(bytes.constData()), w, h, ZXing::ImageFormat::Lum},
                               ZXing::DecodeHints().setFormats(c.format));
        ASSERT_EQ(check.format(), c.format) << ZXing::ToString(c.format);
        for (const NamedDecoder& d : kDecoders)
            EXPECT_TRUE((d_recognizer.*d.decode)(image, nullptr, {}).isEmpty())
                << ZXing::ToString(c.format) << " / " << d.name;
    }
}

TEST(Recognizer, IsUtf8)
{
    const struct
    {
        QByteArray text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"SPC\r\n0200\tZ\xc3\xbcrich", true},
        {"\xe2\x82\xac \xf0\x9f\x98\x80 \xed\x9f\xbf \xf4\x8f\xbf\xbf", true},
        {QByteArray("ok\0\xff", 4), true}, // the text ends at its first NUL
        {"\x7f", false},
        {"\x01", false},
        {"\x80", false},
        {"\xc0\x80", false},
        {"\xc3", false},
        {"\xe0\x9f\x80", false},
        {"\xed\xa0\x80", false},
        {"\xf0\x8f\xbf\xbf", false},
        {"\xf4\x90\x80\x80", false},
        {"\xf5\x80\x80\x80", false},
        {"M\xfcller", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Recognizer::isUtf8(c.text), c.utf8) << c.text.toHex().constData();
}

} // namespace
