// The QR-bill payload type: where each field stands in each version, and when a payload is a whole bill.
#include "Linvaro/QrBill.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(QrBill, RealBillsAreWholeAndReadByName)
{
    // The test needs at least ten real bills from the PNG and PDF fixtures, so these checks cannot
    // pass on an almost empty corpus.
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png", "pdf"});
    ASSERT_GE(corpus.size(), 10);
    for (const testsupport::QrBillFixture& fixture : corpus) {
        SCOPED_TRACE(fixture.file.toStdString());
        const QrBill bill = QrBill::fromPayload(QString::fromUtf8(fixture.payload));
        EXPECT_TRUE(bill.isSpc());
        EXPECT_EQ(bill.version(), QrBill::Version02);
        EXPECT_TRUE(bill.isComplete());
        EXPECT_EQ(bill.field("iban"), bill.lines().at(3));
        EXPECT_EQ(bill.field("Amt"), bill.lines().at(18));
        EXPECT_EQ(bill.field("REF"), bill.lines().at(28));
        EXPECT_EQ(bill.field("Trailer"), "EPD");
    }
}

TEST(QrBill, LinesVersionsAndCompleteness)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        QrBill::Version version;
        bool complete;
        QString amount;
    };
    // A bare 02xx payload has 31 empty lines, indices 0 to 30, with the trailer as its last line.
    // The 01xx one below has 28 lines and its amount at 16, so field positions depend on the
    // version.
    QStringList v0200 = QVector<QString>(31).toList();
    v0200[0] = "SPC";
    v0200[1] = "0200";
    v0200[18] = "5.00";
    v0200[30] = "EPD";
    QStringList v0100 = QVector<QString>(28).toList();
    v0100[0] = "SPC";
    v0100[1] = "0100";
    v0100[16] = "7.00";
    auto without = [](QStringList lines, int index) {
        lines.removeAt(index);
        return lines;
    };
    const std::vector<Case> cases = {
        {"0200 whole", v0200, QrBill::Version02, true, "5.00"},
        {"0200 with alternative schemes", v0200 + QStringList{"", "a", "b"}, QrBill::Version02, true, "5.00"},
        {"0200 without trailer", v0200.mid(0, 30), QrBill::Version02, false, "5.00"},
        {"0200 one line missing before the trailer", without(v0200, 4), QrBill::Version02, false, ""},
        {"0201 reads as 02xx", QStringList(v0200).replaceInStrings("0200", "0201"), QrBill::Version02, true, "5.00"},
        {"0100 whole", v0100, QrBill::Version01, true, "7.00"},
        {"0100 without the message line", v0100.mid(0, 27), QrBill::Version01, false, "7.00"},
        {"0300", QStringList(v0200).replaceInStrings("0200", "0300"), QrBill::UnknownVersion, false, ""},
        {"SPC alone", {"SPC"}, QrBill::UnknownVersion, false, ""},
        {"nothing", {}, QrBill::UnknownVersion, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QrBill bill(c.lines);
        EXPECT_EQ(bill.version(), c.version);
        EXPECT_EQ(bill.isComplete(), c.complete);
        // A field beyond the last line reads as empty, never past the end.
        EXPECT_EQ(bill.field("amt"), c.amount);
        // Only the case with three extra lines reaches index 33, where it holds "b"; every other
        // case expects an empty string.
        EXPECT_EQ(bill.field("AltPmt2"), c.lines.size() > 33 ? c.lines.at(33) : QString());
        EXPECT_EQ(bill.field("nofield"), QString());
    }
    EXPECT_EQ(QrBill(v0100).field("CdTyp"), QString()); // no such field in 01xx

    // CRLF, a lone CR and LF each end a line, and a final newline leaves an empty last element.
    EXPECT_EQ(QrBill::splitLines("a\r\nb\rc\nd\n"), QStringList({"a", "b", "c", "d", ""}));
}
