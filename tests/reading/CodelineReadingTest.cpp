// The reader's code-line search, which the program keeps switched off: switched on here, a slip page
// without a QR code gives its OCR-B code line as a code-line result.
#include "recognition/ByteImage.h"
#include "tests/recognition/CodelineSamples.h"
#include "Linvaro/EsrBeleg.h"
#include "ReaderFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using codelinesamples::drawSlipPage;

const QByteArray kLine = "0100003949753>120000000000234478943216899+ 010001628>";

class CodelineReading : public ::testing::Test, public ReaderFixture
{
};

struct Page
{
    const char* name;
    int width;
    int height;
    int pixelSize; // a code line's characters at that resolution
    bool findByComponents;
    int dpi;
};

TEST_F(CodelineReading, aSlipPageGivesItsCodeLine)
{
    const Page pages[] = {
        {"A4 at 200 dpi, window", 1654, 2339, 28, false, 200},
        {"A4 at 200 dpi, glyphs", 1654, 2339, 28, true, 200},
        {"A4 at 300 dpi, glyphs", 2480, 3508, 42, true, 300},
        {"slip at 200 dpi, resolution unstated", 1654, 826, 28, false, 0},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        record->recognized.clear();
        const ByteImage page = drawSlipPage(kLine, p.width, p.height, p.pixelSize, 24);
        EXPECT_TRUE(reader->readImage(page, true, true, p.findByComponents, true, p.dpi));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::Codeline);
        EsrBeleg beleg;
        EXPECT_EQ(beleg.interpretiereKodierZeile(record->recognized[0].text.toLatin1()), EsrBeleg::Gueltig)
            << record->recognized[0].text.toStdString();
        EXPECT_EQ(EsrBeleg::removeWhiteSpace(record->recognized[0].text.toLatin1()), EsrBeleg::removeWhiteSpace(kLine));
        // The page as it was passed in.
        EXPECT_EQ(record->recognized[0].image.size(), QSize(p.width, p.height));
    }
}

TEST_F(CodelineReading, strictReportsOnlyAValidLine)
{
    QImage white(1654, 2339, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    const ByteImage blank(white);
    EXPECT_FALSE(reader->readImage(blank, true, true, false, true, 200));
    EXPECT_TRUE(record->recognized.isEmpty());

    // Without strict whatever was read is reported, a page without a line too.
    EXPECT_TRUE(reader->readImage(blank, false, true, true, false, 200));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].type, DeviceManager::Codeline);

    // Switched off, as every caller in the program has it: nothing, not even for a slip.
    record->recognized.clear();
    EXPECT_FALSE(reader->readImage(drawSlipPage(kLine, 1654, 2339, 28, 0), true, false, false, false, 200));
    EXPECT_TRUE(record->recognized.isEmpty());
}

TEST_F(CodelineReading, savedScansGetTheDebugPicture)
{
    QTemporaryDir dir;
    settings->setSaveImage(true);
    settings->setImagePath(dir.filePath(QStringLiteral("scan")));
    EXPECT_TRUE(reader->readImage(drawSlipPage(kLine, 1654, 2339, 28, 0), false, true, true, true, 200));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("boxed.jpg"))));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].type, DeviceManager::Codeline);
}

} // namespace
