// The scanner library's own code-line reader, with a stand-in scanner library that has one linked into the
// program beside ours (fakecodeline/): what the reader asks of it and what it makes of the answer.
#include "OcrBFixture.h"
#include "fakecodeline/FakeCodelineReader.h"

#include <QByteArray>
#include <iterator>

namespace {

using OcrBWithCodelineReader = OcrBFixture;

// Reply 0: the answer after its first character, as Latin-1, up to the first zero byte and never past the
// bytes the library reports or the buffer's 128, is reported as a code line with the page.
TEST_F(OcrBWithCodelineReader, AnswerIsReportedAsCodeline)
{
    const QByteArray codeline("0100003949754>210000000003139471430009017+ 010001628>");
    const QByteArray full(128, '7');
    const struct
    {
        const char* what;
        QByteArray bytes;
        int16_t length;
        QString text;
    } cases[] = {
        {"a code line", '<' + codeline + '\0', int16_t(codeline.size() + 1), QString::fromLatin1(codeline)},
        {"Latin-1 bytes", QByteArray("?Z\xfc" "rich\xe9", 8), 8, QStringLiteral("Z\u00fcrich\u00e9")},
        {"a zero byte inside", QByteArray("?0100>\0 210", 11), 11, QStringLiteral("0100>")},
        {"fewer bytes reported than written", '?' + codeline, 6, QStringLiteral("01000")},
        {"a full buffer without a zero byte", full, 128, QString(127, QLatin1Char('7'))},
        {"more bytes reported than the buffer holds", full, 300, QString(127, QLatin1Char('7'))},
    };
    DeviceManager::Image front, rear;
    const ByteImage page = scan(front, rear);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record->recognized.clear();
        fakeCodelineAnswer(DV_OK, c.bytes.constData(), c.bytes.size(), c.length);
        EXPECT_TRUE(reader->readOcrB(front, page));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text, c.text);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::Codeline);
        EXPECT_EQ(record->recognized[0].image, page.toImage(false, false));
    }
    EXPECT_TRUE(record->messages.isEmpty());
    EXPECT_EQ(calls().resets, 0);
    EXPECT_TRUE(calls().freed.empty()) << "the caller's image stays the caller's";

    // What the library was asked: the slip's code line, of the image behind the handle.
    const FakeCodelineCall& call = *fakeCodelineLastCall();
    EXPECT_EQ(call.calls, int(std::size(cases)));
    EXPECT_EQ(call.hWnd, nullptr);
    EXPECT_EQ(call.hImage, front.handle());
    EXPECT_EQ(call.bitmapWidth, int(page.width()));
    EXPECT_STREQ(call.codelineType, "B");
    EXPECT_EQ(call.unit, 0);
    EXPECT_EQ(call.options.flags, 0);
    EXPECT_EQ(call.options.mode, 'N');
    EXPECT_EQ(call.room, 128);
    EXPECT_EQ(call.x, 3.0f);
    EXPECT_EQ(call.y, 14.0f);
    EXPECT_EQ(call.width, 145.0f);
    EXPECT_EQ(call.height, 10.5f);
}

// Any other reply reports no line, whatever the buffer holds, and is handled as the scanner's replies are:
// a paper jam and an internal error with a reset, a lost unit as a disconnection.
TEST_F(OcrBWithCodelineReader, FailingReplyIsReportedAsDeviceError)
{
    const QString where = QStringLiteral("\nWo: DVCodelineReadFromBitmap Code: ");
    const struct
    {
        int reply;
        QString message; // empty: none
        int resets;
        bool disconnected;
    } cases[] = {
        {DV_ERR_PAPER_JAM, QStringLiteral("Ein Papierstau ist aufgetreten"), 1, false},
        {DV_ILLEGAL_COMMAND, kInternalError + where + QStringLiteral("19"), 1, false},
        {DV_ERR_ILLEGAL_REQUEST, kInternalError + where + QStringLiteral("-9"), 1, false},
        {DV_NO_DOCUMENT, kInternalError + where + QStringLiteral("1"), 1, false},
        {DV_ERR_TRANSFER, QString(), 0, true}, // last: the unit is gone after it
    };
    DeviceManager::Image front, rear;
    const ByteImage page = scan(front, rear);
    const QByteArray answer("?0100003949754>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        record->messages.clear();
        calls() = LibraryCalls();
        fakeCodelineAnswer(c.reply, answer.constData(), answer.size(), int16_t(answer.size()));
        EXPECT_FALSE(reader->readOcrB(front, page));
        EXPECT_TRUE(record->recognized.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(record->messages.isEmpty());
        } else {
            ASSERT_EQ(record->messages.size(), 1);
            EXPECT_EQ(record->messages[0].title, QStringLiteral("Dorvex"));
            EXPECT_EQ(record->messages[0].text, c.message);
        }
        EXPECT_EQ(calls().resets, c.resets);
        ASSERT_EQ(record->devices.size(), c.disconnected ? 1 : 0);
        if (c.disconnected) {
            EXPECT_FALSE(record->devices[0].available);
        }
    }
}

} // namespace
