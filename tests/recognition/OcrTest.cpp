/*
 * Checks the Recognizer's tesseract reads on pictures drawn at run time: OCR-B code lines at
 * several sizes, clean and noisy, single glyphs and blank images, lines of DejaVu Sans text with
 * their word bounds, checkString and oneOf, and a recognizer without language data. All but the
 * last test point the recognizer at the staged tree; the last points it at an empty temporary
 * folder and records what its constructor logs.
 */
#include "CodelineSamples.h"
#include "Linvaro/EsrBeleg.h"
#include "recognition/Recognizer.h"
#include "tests/support/TestSupport.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Lets googletest print a failed QByteArray comparison as quoted text.
void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

namespace {

using codelinesamples::drawCodeline;

// The staged tree's bin/ folder: its parent holds tessdata/ as an installation does.
QByteArray stagedProgramFolder()
{
    return (testsupport::stageDir() + QStringLiteral("/bin")).toUtf8();
}

// Filled by collect only while it is the installed message handler.
QStringList s_log;
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    s_log.append(text);
}

TEST(Ocr, codeLinesInOcrBReadExactlyAtEverySize)
{
    Recognizer recognizer(nullptr, stagedProgramFolder(), true);
    const QByteArray lines[] = {
        "0100003949753>120000000000234478943216899+ 010001628>",
        "042>210000000003139471430009017+ 010001628>",
        "0100003949753>7030000000001231+ 010001628>",
        "<040001000012345> 123456789012345+ 01236>",
        "010001628>",
    };
    // Character heights of a code line scanned at 200 and 300 dpi and a little beyond; a clean and a
    // noisy copy of each.
    for (int pixelSize : {22, 28, 34, 42}) {
        for (int noise : {0, 40}) {
            for (const QByteArray& line : lines) {
                const ByteImage image = drawCodeline(line, pixelSize, noise);
                // Each line must come back byte for byte, spaces, > and + included, and then pass
                // EsrBeleg's code-line check.
                const QByteArray read = recognizer.readCodeLine(image, true, false);
                EXPECT_EQ(read, line) << "size " << pixelSize << ", noise " << noise;
                EsrBeleg beleg;
                EXPECT_EQ(beleg.interpretiereKodierZeile(read), EsrBeleg::Gueltig) << read.constData();
            }
        }
    }
}

TEST(Ocr, textEngineReadsCodeLineCharactersOnly)
{
    Recognizer recognizer(nullptr, stagedProgramFolder(), true);
    const QByteArray line = "0100003949753>120000000000234478943216899+ 010001628>";
    // The last argument true selects the engine this test names the text engine; its spacing may
    // differ, so both sides are compared without whitespace.
    const QByteArray read = recognizer.readCodeLine(drawCodeline(line, 34, 0), true, true);
    EXPECT_EQ(EsrBeleg::removeWhiteSpace(read), EsrBeleg::removeWhiteSpace(line));
    // The code-line engine reads the same line afterwards, untouched by the text engine's settings.
    EXPECT_EQ(recognizer.readCodeLine(drawCodeline(line, 28, 0), true, false), line);
}

TEST(Ocr, glyphsAndBlankImages)
{
    Recognizer recognizer(nullptr, stagedProgramFolder(), true);
    QImage white(120, 80, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    const ByteImage whiteImage(white);
    // A picture with nothing on it reads as the single '?', for a white or an empty image alike,
    // while a code-line read of an empty image is empty.
    EXPECT_EQ(recognizer.readOneOrMoreOcrBGlyphs(whiteImage), QByteArray("?"));
    EXPECT_EQ(recognizer.readOcrGlyph(whiteImage, 0), '?');
    EXPECT_EQ(recognizer.readOcrGlyph(ByteImage(), 0), '?');
    EXPECT_EQ(recognizer.readOcrGlyph(drawCodeline("7", 40, 0), 0), '7');
    EXPECT_EQ(recognizer.readOneOrMoreOcrBGlyphs(drawCodeline("4>", 40, 0)), QByteArray("4>"));
    EXPECT_TRUE(recognizer.readCodeLine(ByteImage(), true, false).isEmpty());
}

// Lines of printed text, 80 pixels apart.
ByteImage textImage(const QStringList& lines)
{
    // Each line takes 80 rows, plus 40 spare: two lines give an image 200 high with baselines at
    // 70 and 150.
    QImage image(700, 80 * lines.size() + 40, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(30, 70 + 80 * i, lines[i]);
    painter.end();
    return ByteImage(image);
}

ByteImage twoTextLines()
{
    return textImage({QStringLiteral("KONTO 12345"), QStringLiteral("BETRAG 678 CHF")});
}

TEST(Ocr, textLinesWithTheirWordBounds)
{
    Recognizer recognizer(nullptr, stagedProgramFolder(), true);
    const QList<Recognizer::Line> lines = recognizer.readAlNumLines(twoTextLines());
    ASSERT_EQ(lines.size(), 2);
    // Text keeps a trailing space, and d_wordRects is keyed by the offset where each word starts:
    // 0, 7 and 11 in BETRAG 678 CHF.
    EXPECT_EQ(lines[0].d_text, QByteArray("KONTO 12345 "));
    EXPECT_EQ(lines[1].d_text, QByteArray("BETRAG 678 CHF "));
    EXPECT_EQ(lines[0].d_wordRects.firstKey(), 0);
    EXPECT_EQ(lines[1].d_wordRects.keys(), QList<int>({0, 7, 11}));

    const Recognizer::Line& line = lines[1];
    // A negative start, or one past the last word's offset of 11, gives a null rectangle; an end
    // of -1 gives just the word at the start.
    EXPECT_TRUE(line.getRect(-1, 5).isNull());
    EXPECT_TRUE(line.getRect(12, 20).isNull());
    EXPECT_EQ(line.getRect(0, -1), line.d_wordRects[0]);
    // From the first word through the word that starts at or before the end offset, none beyond it.
    EXPECT_EQ(line.getRect(0, 9), line.d_wordRects[0].united(line.d_wordRects[7]));
    // Start 1 drops the word at offset 0 and end 8 takes the word at 7, so only that word's
    // rectangle remains.
    EXPECT_EQ(line.getRect(1, 8), line.d_wordRects[7]);
    EXPECT_EQ(line.getRect(0, 100), line.d_wordRects[0].united(line.d_wordRects[11]));

    // readAlNum joins the lines with one space and drops the trailing one.
    EXPECT_EQ(recognizer.readAlNum(twoTextLines(), true), QByteArray("KONTO 12345 BETRAG 678 CHF"));
    EXPECT_EQ(recognizer.readDigits(textImage({QStringLiteral("4711")})), QByteArray("4711"));
    EXPECT_EQ(recognizer.readAlpha(textImage({QStringLiteral("KONTO")})), QByteArray("KONTO"));
}

TEST(Ocr, checkStringAndOneOfTakeTheFirstWord)
{
    Recognizer recognizer(nullptr, stagedProgramFolder(), true);
    const ByteImage konto = textImage({QStringLiteral("KONTO")});
    EXPECT_TRUE(recognizer.checkString("KONTO", konto, 50));
    EXPECT_FALSE(recognizer.checkString("KONTO", konto, 101));
    // A lone K among the allowed characters passes; the word KONTO does not.
    EXPECT_TRUE(recognizer.oneOf("XK7", textImage({QStringLiteral("K")})));
    EXPECT_FALSE(recognizer.oneOf("XK7", konto));
}

TEST(Ocr, withoutLanguageDataEveryReadIsEmptyAndQrReadingWorks)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    s_log.clear();
    // Installed only around the constructor, so just its messages are collected; the previous
    // handler is restored at once.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    Recognizer recognizer(nullptr, (root.path() + QStringLiteral("/bin")).toUtf8(), true);
    qInstallMessageHandler(previous);
    const QStringList expected{QStringLiteral("%%% Cannot initialize tesseract for text"),
                               QStringLiteral("%%% Could not open eng.tessdata"),
                               QStringLiteral("%%% Cannot initialize tesseract for codelines")};
    // Only the %%% lines count, in this order.
    EXPECT_EQ(s_log.filter(QStringLiteral("%%%")), expected);

    const ByteImage image = drawCodeline("010001628>", 34, 0);
    // With no engine loaded every text read is empty, glyph reads give '?', and oneOf is false;
    // the QR read still runs and finds no code here.
    EXPECT_TRUE(recognizer.readCodeLine(image, true, false).isEmpty());
    EXPECT_TRUE(recognizer.readCodeLine(image, true, true).isEmpty());
    EXPECT_TRUE(recognizer.readText(image).isEmpty());
    EXPECT_TRUE(recognizer.readAlNumLines(image).isEmpty());
    EXPECT_EQ(recognizer.readOcrGlyph(image, 0), '?');
    EXPECT_FALSE(recognizer.oneOf("0123456789", image));
    EXPECT_TRUE(recognizer.readQrCode(image, nullptr).isEmpty());
}

} // namespace
