#include "Linvaro/EsrBeleg.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <ostream>

// Byte strings print as text in failure messages.
void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

namespace {

// Valid lines: an orange slip with amount and 27-digit reference, one with a 16-digit reference, one
// without amount, and a red slip.
const QByteArray kEsr927 = "0100003949753>120000000000234478943216899+ 010001628>";
const QByteArray kEsr916 = "0100003949753>7030000000001231+ 010001628>";
const QByteArray kEsr927Plus = "042>120000000000234478943216899+ 010001628>";
const QByteArray kRot927 = "120000000000234478943216899+ 011234577>";

struct Suche
{
    const char* text;
    bool found;
    const char* result;
};

TEST(EsrBelegSuche, kodierzeileFindenMendsWhatOcrLoses)
{
    const Suche cases[] = {
        // A valid line comes back as given, blanks and line feeds included.
        {"0100003949753>\n120000000000234478943216899+ 010001628>", true,
         "0100003949753>\n120000000000234478943216899+ 010001628>"},
        // Stray characters after the last '>' are cut; white space goes.
        {"0100003949753>120000000000234478943216899+ 010001628> 7x", true,
         "0100003949753>120000000000234478943216899+010001628>"},
        // A red slip's participant number at the end of other text, no '+'.
        {"Konto 12 010001628>", true, "010001628>"},
        // A lost closing '>' after nine digits: the windows before the '+' are tried.
        {"zz0100003949753>120000000000234478943216899+010001628", true,
         "0100003949753>120000000000234478943216899+010001628>"},
        {"z 0100003949753>7030000000001231+010001628", true, "0100003949753>7030000000001231+010001628>"},
        {"4 042>120000000000234478943216899+010001628", true, "042>120000000000234478943216899+010001628>"},
        // Ten digits after the last '+': the tenth becomes the closing mark.
        {"0100003949753>120000000000234478943216899+0100016287", true,
         "0100003949753>120000000000234478943216899+010001628>"},
        // A red slip with stray characters around it.
        {"99 120000000000234478943216899+ 011234577> 12", true, "120000000000234478943216899+011234577>"},
        // Eight digits after the last '+' and no '>' after it: nothing found, the text as given.
        {"0100003949753>120000000000234478943216899+01000162", false,
         "0100003949753>120000000000234478943216899+01000162"},
        // A wrong check digit in the participant number.
        {"0100003949753>120000000000234478943216899+ 010001627>", false,
         "0100003949753>120000000000234478943216899+ 010001627>"},
        // No '>' at all, and an empty text.
        {"Einzahlung 12+34", false, "Einzahlung 12+34"},
        {"", false, ""},
        // No '+' and nothing valid: the text without white space.
        {"12 >34", false, "12>34"},
    };
    for (const Suche& c : cases) {
        bool found = !c.found;
        EXPECT_EQ(EsrBeleg::kodierzeileFinden(c.text, &found), QByteArray(c.result)) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(EsrBeleg::kodierzeileFinden(c.text, nullptr), QByteArray(c.result)) << c.text;
        if (c.found) {
            EsrBeleg beleg;
            EXPECT_EQ(beleg.interpretiereKodierZeile(c.result), EsrBeleg::Gueltig) << c.text;
        }
    }
}

TEST(EsrBelegSuche, findsTheCodeLineInMultiLineOcrText)
{
    const QByteArray ocr = "Einzahlung Giro  Versement Virement\n"
                           "  01-162-8   CHF 3949.75\n"
                           "0100003949753>1200000 0000023447 8943216899+  010001628> \n"
                           "\n"
                           "Annahmestelle 12";
    const QByteArray line = EsrBeleg::findLongestCodeline(ocr);
    EXPECT_EQ(line, QByteArray("0100003949753>1200000 0000023447 8943216899+ 010001628>"));
    bool found = false;
    const QByteArray zeile = EsrBeleg::kodierzeileFinden(line, &found);
    ASSERT_TRUE(found);
    EsrBeleg beleg;
    ASSERT_EQ(beleg.interpretiereKodierZeile(zeile), EsrBeleg::Gueltig);
    EXPECT_EQ(beleg.d_belegTyp, EsrBeleg::Esr_9_27);
    EXPECT_EQ(beleg.d_akz.d_betrag, QByteArray("3949.75"));
    EXPECT_EQ(beleg.d_akz.d_referenzNr, QByteArray("120000000000234478943216899"));

    // The same search on every valid kind of line, each buried in other lines.
    for (const QByteArray& valid : {kEsr927, kEsr916, kEsr927Plus, kRot927}) {
        const QByteArray text = "Zahlteil\n" + valid + "\nEmpfangsschein 12";
        bool f = false;
        EXPECT_EQ(EsrBeleg::removeWhiteSpace(EsrBeleg::kodierzeileFinden(EsrBeleg::findLongestCodeline(text), &f)),
                  EsrBeleg::removeWhiteSpace(valid));
        EXPECT_TRUE(f) << valid.constData();
    }
}

TEST(EsrBelegSuche, findLongestCodelineTakesTheEarlierLineOnATie)
{
    EXPECT_EQ(EsrBeleg::findLongestCodeline("a 12 b\n  34  \n"), QByteArray("a 12 b"));
    EXPECT_EQ(EsrBeleg::findLongestCodeline("12\n>+5\n3"), QByteArray(">+5"));
    EXPECT_EQ(EsrBeleg::findLongestCodeline(""), QByteArray());
}

QStringList s_log;
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    s_log.append(text);
}

TEST(EsrBelegSuche, fixOcrStringCutsTheLongestLineAfterItsLastMark)
{
    struct Fix
    {
        const char* text;
        const char* result;
        bool corrected;
    } cases[] = {
        {"  0100003949753>120000000000234478943216899+ 010001628> 17 ",
         "0100003949753>120000000000234478943216899+ 010001628>", true},
        {"12\n  042>1200+ 010001628>x  \n1234567", "042>1200+ 010001628>", true},
        {"12\n 042>1200+ 010001628> \n", "042>1200+ 010001628>", false},
        {"\n \n", "\n \n", false},
        {"no mark", "no mark", false},
    };
    for (const Fix& c : cases) {
        s_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        const QByteArray r = EsrBeleg::fixOcrString(c.text);
        qInstallMessageHandler(previous);
        EXPECT_EQ(r, QByteArray(c.result)) << c.text;
        EXPECT_EQ(!s_log.filter(QStringLiteral("Correcting codeline")).isEmpty(), c.corrected) << c.text;
    }
}

} // namespace
