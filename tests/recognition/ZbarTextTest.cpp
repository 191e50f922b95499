// The third decoder's QR text: of each code only its numeric, alphanumeric and byte segments, their
// bytes exactly as the code holds them, every other segment reported on standard output; one symbol per
// code. Codes made by libqrencode, read by each decoder alone.
#include "QrSamples.h"
#include "recognition/Recognizer.h"

#include <QSet>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <zbar.h>

using namespace qrsamples;

namespace {

struct CodeDeleter
{
    void operator()(QRcode* c) const { QRcode_free(c); }
};
using Code = std::unique_ptr<QRcode, CodeDeleter>;

struct ListDeleter
{
    void operator()(QRcode_List* l) const { QRcode_List_free(l); }
};
using CodeList = std::unique_ptr<QRcode_List, ListDeleter>;

// The codes of a structured-append group, one byte segment per part.
CodeList structuredGroup(const QList<QByteArray>& parts)
{
    QRinput_Struct* group = QRinput_Struct_new();
    for (const QByteArray& part : parts) {
        QRinput* input = QRinput_new2(0, QR_ECLEVEL_M);
        QRinput_append(input, QR_MODE_8, part.size(), reinterpret_cast<const unsigned char*>(part.constData()));
        QRinput_Struct_appendInput(group, input);
    }
    QRinput_Struct_insertStructuredAppendHeaders(group);
    CodeList codes(QRcode_encodeInputStructured(group));
    QRinput_Struct_free(group);
    return codes;
}

// A code of its own made from one code of a list (the list frees its codes with it).
Code copyOf(const QRcode* code)
{
    QRcode* copy = static_cast<QRcode*>(malloc(sizeof(QRcode)));
    *copy = *code;
    const size_t size = size_t(code->width) * size_t(code->width);
    copy->data = static_cast<unsigned char*>(malloc(size));
    memcpy(copy->data, code->data, size);
    return Code(copy);
}

QString line(int code, int entry, int mode)
{
    return QString::asprintf("QR Code %d entry %d mode %d not supported!", code, entry, mode);
}

// A zbar image scanner set up as the recogniser sets up its own, and the symbols of one scan.
class ZbarScan
{
public:
    explicit ZbarScan(const ByteImage& image) : d_image(image)
    {
        zbar::zbar_image_scanner_set_config(d_scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
        zbar::zbar_image_scanner_set_config(d_scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
        zbar::zbar_image_scanner_set_config(d_scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_POSITION, 1);
        zbar::zbar_image_set_format(d_zimage, zbar_fourcc('Y', '8', '0', '0'));
        zbar::zbar_image_set_size(d_zimage, d_image.width(), d_image.height());
        zbar::zbar_image_set_data(d_zimage, d_image.bytes().constData(), unsigned(d_image.bytes().size()), nullptr);
        testing::internal::CaptureStdout();
        zbar::zbar_scan_image(d_scanner, d_zimage);
        d_printed = QString::fromStdString(testing::internal::GetCapturedStdout());
        for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(d_zimage); s; s = zbar::zbar_symbol_next(s))
            d_symbols << s;
    }
    ~ZbarScan()
    {
        zbar::zbar_image_destroy(d_zimage);
        zbar::zbar_image_scanner_destroy(d_scanner);
    }
    ZbarScan(const ZbarScan&) = delete;
    ZbarScan& operator=(const ZbarScan&) = delete;

    const QList<const zbar::zbar_symbol_t*>& symbols() const { return d_symbols; }
    const QString& printed() const { return d_printed; }

    static QByteArray data(const zbar::zbar_symbol_t* s)
    {
        return QByteArray(zbar::zbar_symbol_get_data(s), int(zbar::zbar_symbol_get_data_length(s)));
    }

private:
    const ByteImage d_image;
    zbar::zbar_image_scanner_t* d_scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_t* d_zimage = zbar::zbar_image_create();
    QString d_printed;
    QList<const zbar::zbar_symbol_t*> d_symbols;
};

class ZbarTextTest : public ::testing::Test
{
protected:
    Recognizer d_recognizer{nullptr, QByteArray(), false};

    // The third decoder's bytes through the recogniser, and what zbar printed meanwhile.
    QByteArray readZbar(const ByteImage& image, QString* printed)
    {
        testing::internal::CaptureStdout();
        const QByteArray bytes = d_recognizer.readQrCodeZbar(image, nullptr);
        *printed = QString::fromStdString(testing::internal::GetCapturedStdout());
        return bytes;
    }
};

TEST_F(ZbarTextTest, UsedSegmentsGiveTheirBytesAndOthersAreReported)
{
    const QByteArray latin1("M\xfcller & S\xf6hne, Z\xfcrich");
    const QByteArray kanji("\x93\xfa\x96\x7b"); // two letters in Shift JIS
    const CodeList group = structuredGroup({"First part of the text, ", "and the second part."});
    ASSERT_TRUE(group && group->next);
    struct Case
    {
        const char* what;
        Code code;
        QByteArray zbar; // the third decoder's bytes
        QString printed;
        bool quircAgrees, zxingAgrees; // the other decoder gives the same bytes
    } cases[] = {
        {"numeric + byte", Code(encode({{QR_MODE_NUM, "0123456789"}, {QR_MODE_8, "\nZ\xc3\xbcrich"}})),
         "0123456789\nZ\xc3\xbcrich", "", true, true},
        {"alphanumeric + byte", Code(encode({{QR_MODE_AN, "SPC 0200 $%*+-./:"}, {QR_MODE_8, "\nZ\xfcrich"}})),
         "SPC 0200 $%*+-./:\nZ\xfcrich", "", true, true},
        // The ECI header names Latin-1; the bytes stay Latin-1 (no conversion to UTF-8).
        {"ECI 3 + Latin-1 bytes", Code(encode({{QR_MODE_8, latin1}}, 3)), latin1, line(0, 0, 7), true, true},
        // The other two decoders keep the Kanji segment's Shift JIS bytes.
        {"Kanji + byte", Code(encode({{QR_MODE_KANJI, kanji}, {QR_MODE_8, "bytes"}})), "bytes", line(0, 0, 8),
         false, false},
        {"byte + Kanji + numeric", Code(encode({{QR_MODE_8, "bytes"}, {QR_MODE_KANJI, kanji}, {QR_MODE_NUM, "42"}})),
         "bytes42", line(0, 1, 8), false, false},
        // No used byte: no symbol, so no code.
        {"Kanji alone", Code(encode({{QR_MODE_KANJI, kanji}})), "", line(0, 0, 8), false, false},
        // quirc reads no code with a structured-append header.
        {"first code of a structured-append group", copyOf(group->code), "First part of the text, ", line(0, 0, 3),
         false, true},
        {"second code of a structured-append group", copyOf(group->next->code), "and the second part.",
         line(0, 0, 3), false, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.code) << c.what;
        const ByteImage image = render(c.code.get());
        QString printed;
        EXPECT_EQ(readZbar(image, &printed), c.zbar) << c.what;
        EXPECT_EQ(printed, c.printed) << c.what;
        if (c.quircAgrees) {
            EXPECT_EQ(d_recognizer.readQrCodeQuirc(image, nullptr), c.zbar) << c.what;
        }
        if (c.zxingAgrees) {
            EXPECT_EQ(d_recognizer.readQrCodeZxing(image, nullptr), c.zbar) << c.what;
        }
    }
}

// The codes of a structured-append group in one image: each one a symbol of its own with its own bytes,
// never the group joined; the recogniser's zbar decoder gives one of them whole.
TEST_F(ZbarTextTest, StructuredAppendCodesStayApart)
{
    QList<QByteArray> parts;
    for (int i = 0; i < 4; ++i)
        parts << "Part " + QByteArray::number(i) + " of a text split over several codes.\n";
    const CodeList group = structuredGroup(parts);
    QList<const QRcode*> codes;
    for (const QRcode_List* e = group.get(); e; e = e->next)
        codes << e->code;
    ASSERT_EQ(codes.size(), parts.size());

    const int module = 4, side = (codes[0]->width + 8) * module;
    const int w = side * codes.size();
    ByteImage image{ushort(w), ushort(side), QByteArray(w * side, char(255))};
    for (int i = 0; i < codes.size(); ++i)
        drawCode(image, codes[i], i * side + 4 * module, 4 * module, module);

    const ZbarScan scan(image);
    QSet<QByteArray> read;
    for (const zbar::zbar_symbol_t* s : scan.symbols()) {
        EXPECT_EQ(zbar::zbar_symbol_get_type(s), zbar::ZBAR_QRCODE);
        EXPECT_EQ(zbar::zbar_symbol_get_components(s), nullptr);
        read << ZbarScan::data(s);
    }
    EXPECT_EQ(scan.symbols().size(), parts.size());
    EXPECT_EQ(read, QSet<QByteArray>(parts.begin(), parts.end()));
    QString printed;
    for (int i = 0; i < codes.size(); ++i)
        printed += line(i, 0, 3);
    EXPECT_EQ(scan.printed(), printed);

    QString ignored;
    EXPECT_TRUE(parts.contains(readZbar(image, &ignored)));
}

// A symbol's quality is its code's version; its outline runs from the code's own top-left corner (the
// finder pattern that has no neighbour above nor to its left) down, across and up, however the code
// lies in the image.
TEST_F(ZbarTextTest, QualityIsTheVersionAndTheOutlineStartsAtTheCodesTopLeft)
{
    const Code code(encodeBytes(billPayload()));
    ASSERT_TRUE(code);
    const int module = 4;
    const ByteImage upright = render(code.get(), module);
    const double near = 4 * module + 0.0, far = near + code->width * module, side = upright.width();
    // The code's corners in its own order: top-left, bottom-left, bottom-right, top-right.
    const QPointF corners[4] = {{near, near}, {near, far}, {far, far}, {far, near}};

    for (int quarterTurns = 0; quarterTurns < 4; ++quarterTurns) {
        ByteImage image = upright;
        QPointF expected[4];
        std::copy(std::begin(corners), std::end(corners), expected);
        for (int t = 0; t < quarterTurns; ++t) {
            image.rotate90(false);
            for (QPointF& p : expected)
                p = QPointF(side - p.y(), p.x()); // a quarter turn clockwise
        }
        const ZbarScan scan(image);
        ASSERT_EQ(scan.symbols().size(), 1) << quarterTurns;
        const zbar::zbar_symbol_t* s = scan.symbols().first();
        EXPECT_EQ(ZbarScan::data(s), billPayload());
        EXPECT_EQ(zbar::zbar_symbol_get_quality(s), code->version);
        ASSERT_EQ(zbar::zbar_symbol_get_loc_size(s), 4u);
        for (unsigned i = 0; i < 4; ++i) {
            EXPECT_NEAR(zbar::zbar_symbol_get_loc_x(s, i), expected[i].x(), 2 * module) << quarterTurns << " / " << i;
            EXPECT_NEAR(zbar::zbar_symbol_get_loc_y(s, i), expected[i].y(), 2 * module) << quarterTurns << " / " << i;
        }
    }
}

} // namespace
