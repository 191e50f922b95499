/*
 * Tests EsrBeleg on complete code lines: interpretiereKodierZeile cleans a read line, fixes its
 * layout with ermittleBelegTyp, splits the fields and checks the check digits, returning Gueltig,
 * LayoutUnbekannt or PruefungFehlgeschlagen. The table belege holds one valid line per layout with
 * its expected fields and drives the tests for splitting, white space and single wrong digits. The
 * other tests bring their own cases for layout limits, amounts, display formats, the two
 * check-digit routines and the state left after an unknown line. The last test depends on the
 * build: release builds must read mismatched input without leaving it, debug builds must stop at
 * an assertion.
 */
#include "Linvaro/EsrBeleg.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// Byte strings print as text in failure messages.
void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

namespace {

// One real code line per layout, every check digit correct, with the fields it must split into.
struct Beleg
{
    const char* zeile; // as printed on the slip, the blank after '+' included
    // Empty strings mean the layout has no such field, e.g. no amount on the Plus layouts and a
    // pzGesamt only on Esr_5_15.
    EsrBeleg::BelegTyp typ;
    const char* referenz;
    const char* betrag;
    const char* teilnehmer;
    const char* code;
    // The check digit that closes the prefix: in "0100001500255>" the code is "01", the ten digits
    // "0000150025" give "1500.25" and the last "5" is pzBetrag; in "042>" it is "2".
    const char* pzBetrag;
    const char* pzGesamt;
};

// Every entry must interpret as Gueltig; three tests loop over all of them, so a layout added here
// is also split, spread with white space and changed digit by digit.
const Beleg belege[] = {
    {"0100001500255>210000000003139471430009017+ 010001628>", EsrBeleg::Esr_9_27, "210000000003139471430009017",
     "1500.25", "010001628", "01", "5", ""},
    {"042>210000000003139471430009017+ 010001628>", EsrBeleg::Esr_9_27_Plus, "210000000003139471430009017", "",
     "010001628", "04", "2", ""},
    {"0100003949753>0000082077912254+ 300123454>", EsrBeleg::Esr_9_16, "0000082077912254", "3949.75", "300123454", "01",
     "3", ""},
    {"042>0000082077912254+ 010001628>", EsrBeleg::Esr_9_16_Plus, "0000082077912254", "", "010001628", "04", "2", ""},
    {"<050001000250000> 987654321098765+ 01236>", EsrBeleg::Esr_5_15, "987654321098765", "2500.00", "01236", "01", "",
     "05"},
    {"<040001000012345> 123456789012345+ 01236>", EsrBeleg::Esr_5_15, "123456789012345", "123.45", "01236", "01", "",
     "04"},
    {"000000000012345+ 07509>", EsrBeleg::Esr_5_15_Plus, "000000000012345", "", "07509", "", "", ""},
    {"000000000000000000123456786+ 071234574>", EsrBeleg::Rot_9_27, "000000000000000000123456786", "", "071234574", "",
     "", ""},
    {"010001628>", EsrBeleg::Rot_9_0, "", "", "010001628", "", "", ""},
    {"2100000042706>120000000000234478943216899+ 300016250>", EsrBeleg::Euro, "120000000000234478943216899", "42.70",
     "300016250", "21", "6", ""},
    {"319>000000000000000000000123457+ 300123454>", EsrBeleg::Euro_Plus, "000000000000000000000123457", "", "300123454",
     "31", "9", ""},
    {"335>999999999999999999999999992+ 010001628>", EsrBeleg::Euro_Gutschrift_Plus, "999999999999999999999999992", "",
     "010001628", "33", "5", ""},
    {"2100000001058>1234567890123456+ 010001628>", EsrBeleg::Euro_9_16, "1234567890123456", "1.05", "010001628", "21",
     "8", ""},
    {"319>1000000000000015+ 300123454>", EsrBeleg::Euro_9_16_Plus, "1000000000000015", "", "300123454", "31", "9", ""},
    {"415>100000000000000000000000003+ 010001628>", EsrBeleg::Euro_Post, "100000000000000000000000003", "", "010001628",
     "41", "5", ""},
    {"420>000000000000000000000000011+ 010001628>", EsrBeleg::Euro_Neutral, "000000000000000000000000011", "",
     "010001628", "42", "0", ""},
    {"431>700000000000000000000000057+ 071234566>", EsrBeleg::Euro_Bank, "700000000000000000000000057", "", "071234566",
     "43", "1", ""},
};

TEST(EsrBelegTest, EveryLayoutSplitsAndChecksARealLine)
{
    for (const Beleg& b : belege) {
        SCOPED_TRACE(b.zeile);
        EsrBeleg beleg;
        // ASSERT ends the whole test at the first rejected line, so the field checks never run on
        // one.
        ASSERT_EQ(beleg.interpretiereKodierZeile(b.zeile), EsrBeleg::Gueltig);
        // The stored line has the table's spelling, blank after '+' restored, however it was read.
        EXPECT_EQ(beleg.d_kodierZeile, QByteArray(b.zeile));
        EXPECT_EQ(beleg.d_belegTyp, b.typ);
        EXPECT_EQ(beleg.d_akz.d_referenzNr, QByteArray(b.referenz));
        EXPECT_EQ(beleg.d_akz.d_betrag, QByteArray(b.betrag));
        EXPECT_EQ(beleg.d_akz.d_teilnehmerNummer, QByteArray(b.teilnehmer));
        EXPECT_EQ(beleg.d_belegArtCode, QByteArray(b.code));
        EXPECT_EQ(beleg.d_pzBetrag, QByteArray(b.pzBetrag));
        EXPECT_EQ(beleg.d_pzGesamt, QByteArray(b.pzGesamt));
        EXPECT_TRUE(beleg.isValid());
    }
}

TEST(EsrBelegTest, BlanksAndLineBreaksInTheReadLineDoNotMatter)
{
    for (const Beleg& b : belege) {
        SCOPED_TRACE(b.zeile);
        const QByteArray ohne = EsrBeleg::removeWhiteSpace(b.zeile);
        QByteArray verstreut;
        for (int i = 0; i < ohne.size(); ++i)
            verstreut += ohne.mid(i, 1) + (i % 3 == 0 ? " " : i % 3 == 1 ? "\t" : "\r\n");

        for (const QByteArray& gelesen : {ohne, verstreut}) {
            EsrBeleg beleg;
            EXPECT_EQ(beleg.interpretiereKodierZeile(gelesen), EsrBeleg::Gueltig);
            // Both spellings must come back as the table's spelling exactly.
            EXPECT_EQ(beleg.d_kodierZeile, QByteArray(b.zeile));
            EXPECT_EQ(beleg.d_belegTyp, b.typ);
        }
    }
}

TEST(EsrBelegTest, ALostClosingMarkIsRestored)
{
    // A lost '>' at the end is added back and the blanks of the layout restored, e.g.
    // "123456789012345+01236" becomes "123456789012345+ 01236>" of layout Esr_5_15_Plus.
    const struct
    {
        const char* gelesen;
        const char* bereinigt;
        EsrBeleg::BelegTyp typ;
    } faelle[] = {
        {"123456789012345+01236", "123456789012345+ 01236>", EsrBeleg::Esr_5_15_Plus},
        {"0100001500255>210000000003139471430009017+010001628", "0100001500255>210000000003139471430009017+ 010001628>",
         EsrBeleg::Esr_9_27},
        {"<040001000012345>123456789012345+01236", "<040001000012345> 123456789012345+ 01236>", EsrBeleg::Esr_5_15},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.gelesen);
        EsrBeleg beleg;
        EXPECT_EQ(beleg.interpretiereKodierZeile(f.gelesen), EsrBeleg::Gueltig);
        EXPECT_EQ(beleg.d_kodierZeile, QByteArray(f.bereinigt));
        EXPECT_EQ(beleg.d_belegTyp, f.typ);
    }
}

// Every single wrong digit of a valid line must be caught: a misread digit must never be typed.
TEST(EsrBelegTest, AnyWrongDigitIsCaught)
{
    for (const Beleg& b : belege) {
        const QByteArray zeile(b.zeile);
        // Each digit position is replaced by each of the nine other digits; marks and blanks are
        // skipped.
        for (int i = 0; i < zeile.size(); ++i) {
            if (zeile[i] < '0' || zeile[i] > '9')
                continue;
            // The reference of a 15/5 line without amount carries no check digit.
            if (b.typ == EsrBeleg::Esr_5_15_Plus && i < 15)
                continue;
            for (char d = '0'; d <= '9'; ++d) {
                if (d == zeile[i])
                    continue;
                QByteArray falsch = zeile;
                falsch[i] = d;
                SCOPED_TRACE(falsch.toStdString());
                EsrBeleg beleg;
                const int r = beleg.interpretiereKodierZeile(falsch);
                // A changed prefix may leave no known layout at all; everywhere else a check fails.
                if (i < 3 && r == EsrBeleg::LayoutUnbekannt)
                    continue;
                // Everywhere else the changed line must keep its layout and fail a check, so no
                // single misread digit comes back as Gueltig.
                EXPECT_EQ(r, EsrBeleg::PruefungFehlgeschlagen);
                EXPECT_FALSE(beleg.isValid());
            }
        }
    }
}

TEST(EsrBelegTest, NonDigitsWhereDigitsBelongFailTheCheck)
{
    // A character that is not a digit keeps the layout, which length and marks fix, but fails the
    // check; only a change of shape gives Unbekannt, as when the blank in "0000000000 2345+
    // 07509>" is dropped in cleaning and leaves 14 characters before '+'.
    const struct
    {
        const char* zeile;
        EsrBeleg::BelegTyp typ;
    } faelle[] = {
        // Red slip with participant number only: nine digits with their check digit, then '>'.
        {"ABCDEFGHI>", EsrBeleg::Rot_9_0},
        {"010001627>", EsrBeleg::Rot_9_0},
        {"0100016280", EsrBeleg::Rot_9_0},
        {"01000162+>", EsrBeleg::Unbekannt},
        // 15/5 line without amount: its reference has no check digit, but must be digits.
        {"00000000001234A+ 07509>", EsrBeleg::Esr_5_15_Plus},
        {"<00000000012345+ 07509>", EsrBeleg::Esr_5_15_Plus},
        {"0000000000 2345+ 07509>", EsrBeleg::Unbekannt},
        {"0100001500255>21000000000313947143000901A+ 010001628>", EsrBeleg::Esr_9_27},
        {"0100001500255>210000000003139471430009017+ 0100016_8>", EsrBeleg::Esr_9_27},
        {"<040001000012345> 12345678901234_+ 01236>", EsrBeleg::Esr_5_15},
        {"000000000000000000123456786+ 07123457A>", EsrBeleg::Rot_9_27},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zeile);
        EsrBeleg beleg;
        // d_belegTyp is set even when the check then fails.
        const int r = beleg.interpretiereKodierZeile(f.zeile);
        EXPECT_EQ(beleg.d_belegTyp, f.typ);
        // LayoutUnbekannt exactly for the Unbekannt rows; every other row must fail its check
        // instead.
        EXPECT_EQ(r, f.typ == EsrBeleg::Unbekannt ? EsrBeleg::LayoutUnbekannt : EsrBeleg::PruefungFehlgeschlagen);
        EXPECT_FALSE(beleg.isValid());
    }
}

TEST(EsrBelegTest, LayoutDetectionBoundaries)
{
    // As the rows show, ten characters with no '>' before the last are taken as Rot_9_0 even
    // without a closing '>', as "0123456789"; a non-ASCII byte is kept and changes the length, so
    // "010001628\xa0>" has no layout.
    const struct
    {
        const char* zeile;
        EsrBeleg::BelegTyp typ;
    } faelle[] = {
        {"", EsrBeleg::Unbekannt},
        {" \t\r\n\v\f", EsrBeleg::Unbekannt},
        // Missing marks.
        {"0100001500255210000000003139471430009017+ 010001628>", EsrBeleg::Unbekannt},
        {"0100001500255>210000000003139471430009017 010001628>", EsrBeleg::Unbekannt},
        {"<040001000012345 123456789012345+ 01236>", EsrBeleg::Unbekannt},
        {"040001000012345> 123456789012345+ 01236>", EsrBeleg::Unbekannt},
        // One character too many or too few in a field.
        {"0100001500255>2100000000031394714300090170+ 010001628>", EsrBeleg::Unbekannt},
        {"0100001500255>21000000000313947143000901+ 010001628>", EsrBeleg::Unbekannt},
        {"01000015002553>210000000003139471430009017+ 010001628>", EsrBeleg::Unbekannt},
        {"0100001500255>210000000003139471430009017+ 0100016288>", EsrBeleg::Unbekannt},
        {"0100001500255>210000000003139471430009017+ 01000162>", EsrBeleg::Unbekannt},
        {"042>21000000000313947143000901+ 010001628>", EsrBeleg::Unbekannt},
        {"042>0000082077912254+ 0100016288>", EsrBeleg::Unbekannt},
        {"<0500010002500000> 987654321098765+ 01236>", EsrBeleg::Unbekannt},
        {"0000000000123450+ 07509>", EsrBeleg::Unbekannt},
        {"00000000001234+ 07509>", EsrBeleg::Unbekannt},
        {"0000000000000000001234567860+ 071234574>", EsrBeleg::Unbekannt},
        {"0100016280>", EsrBeleg::Unbekannt},
        {"01000162>", EsrBeleg::Unbekannt},
        // Prefixes: only the known slip-type codes with their check digit.
        {"043>210000000003139471430009017+ 010001628>", EsrBeleg::Unbekannt},
        {"319>210000000003139471430009017+ 010001628>", EsrBeleg::Euro_Plus},
        {"335>0000082077912254+ 010001628>", EsrBeleg::Unbekannt},
        {"2100001500255>210000000003139471430009017+ 010001628>", EsrBeleg::Euro},
        // A second '>' makes a red slip unknown; a '>' at 6 without '+' is no layout.
        {"000000000000>000000123456786+ 071234574>", EsrBeleg::Unbekannt},
        {"012345>789", EsrBeleg::Unbekannt},
        {"0123456789", EsrBeleg::Rot_9_0},
        // Only ASCII white space is removed; other bytes stay in the line.
        {"010001628\xa0>", EsrBeleg::Unbekannt},
        {"010001\xff\x85\x80>", EsrBeleg::Rot_9_0},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zeile);
        // The layout is checked on the cleaned line, as interpretiereKodierZeile sees it, so the
        // white-space row is empty and unknown.
        const QByteArray bereinigt = EsrBeleg::kodierzeileBereinigen(f.zeile);
        EXPECT_EQ(EsrBeleg::ermittleBelegTyp(bereinigt), f.typ);
        EsrBeleg beleg;
        const int r = beleg.interpretiereKodierZeile(f.zeile);
        // Rows of a known layout fix only the type; their result may still be a failed check.
        if (f.typ == EsrBeleg::Unbekannt) {
            EXPECT_EQ(r, EsrBeleg::LayoutUnbekannt);
        }
        EXPECT_EQ(beleg.d_belegTyp, f.typ);
    }
}

TEST(EsrBelegTest, RemoveWhiteSpaceDropsOnlyTheSixAsciiSpaces)
{
    EXPECT_EQ(EsrBeleg::removeWhiteSpace(" a\tb\nc\vd\fe\rf "), QByteArray("abcdef"));
    // Built with its length, so the embedded NUL and the 'x' after it stay in the array; 0xA0,
    // 0x85 and 0x1C must stay as well.
    const QByteArray latin1("\xa0\x85\x1c\x00x", 5);
    EXPECT_EQ(EsrBeleg::removeWhiteSpace(latin1), latin1);
}

TEST(EsrBelegTest, AmountsKeepTheirRappen)
{
    const struct
    {
        EsrBeleg::BelegTyp typ;
        const char* zeile;
        const char* betrag;
    } faelle[] = {
        {EsrBeleg::Esr_9_27, "0100000123458>210000000003139471430009017+ 010001628>", "123.45"},
        {EsrBeleg::Esr_9_27, "0100000000050>210000000003139471430009017+ 010001628>", ".05"},
        {EsrBeleg::Esr_9_27, "0100000000000>210000000003139471430009017+ 010001628>", ".00"},
        {EsrBeleg::Esr_9_16, "0199999999998>0000082077912254+ 300123454>", "99999999.99"},
        {EsrBeleg::Euro_9_16, "2110000000000>0000082077912254+ 300123454>", "10000000.00"},
        {EsrBeleg::Esr_5_15, "<000001000000005> 123456789012345+ 01236>", ".05"},
        {EsrBeleg::Esr_5_15, "<000001999999999> 123456789012345+ 01236>", "9999999.99"},
        {EsrBeleg::Esr_9_27_Plus, "042>210000000003139471430009017+ 010001628>", ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zeile);
        // Called directly with the layout, so no check runs. The amount is francs with their
        // leading zeros dropped, a point and two rappen: "0000000005" gives ".05", all zeros
        // ".00"; a layout without amount gives an empty string.
        EXPECT_EQ(EsrBeleg::kodierzeileAufteilen(f.typ, f.zeile).d_betrag, QByteArray(f.betrag));
    }
}

TEST(EsrBelegTest, ParticipantNumberDisplay)
{
    const struct
    {
        const char* zeile;
        const char* normal;
        const char* kompakt;
    } faelle[] = {
        {"0100001500255>210000000003139471430009017+ 010001628>", "01-000162-8", "01-162-8"},
        {"042>0000082077912254+ 300123454>", "30-012345-4", "30-12345-4"},
        {"010000004>", "01-000000-4", "01-0-4"},
        {"<040001000012345> 123456789012345+ 01236>", "01236", "01236"},
        {"000000000012345+ 07509>", "07509", "07509"},
        {"000000000000000000123456786+ 071234574>", "", ""},
        {"431>700000000000000000000000057+ 071234566>", "", ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zeile);
        EsrBeleg beleg;
        ASSERT_EQ(beleg.interpretiereKodierZeile(f.zeile), EsrBeleg::Gueltig);
        // Nine digits display as groups of 2, 6 and 1, e.g. "010001628" as "01-000162-8"; the
        // compact form drops the zeros leading the middle group, down to "0" when all are zeros.
        // Five-digit numbers display as they are; Rot_9_27 and Euro_Bank lines give empty strings.
        EXPECT_EQ(beleg.GetTeilnehmerNrFormat(false), QByteArray(f.normal));
        EXPECT_EQ(beleg.GetTeilnehmerNrFormat(true), QByteArray(f.kompakt));
    }
}

TEST(EsrBelegTest, ReferenceDisplayGroupsFivesFromTheRight)
{
    const struct
    {
        const char* referenz;
        const char* anzeige;
    } faelle[] = {
        {"123456789012345678901234567", "12 34567 89012 34567 89012 34567"},
        {"1234567890123456", "1 23456 78901 23456"},
        {"123456789012345", "12345 67890 12345"},
        {"12345", "12345"},
        {"123", "123"},
        {"", ""},
    };
    for (const auto& f : faelle) {
        EsrBeleg beleg;
        beleg.d_akz.d_referenzNr = f.referenz;
        // Groups of five are counted from the right and the rest stands in front, e.g. 16 digits
        // give 1, 5, 5 and 5; five or fewer digits stay one group.
        EXPECT_EQ(beleg.GetReferenzNummerFormat(), QByteArray(f.anzeige));
    }
}

TEST(EsrBelegTest, RecursiveModulo10)
{
    const struct
    {
        const char* nummer; // the digits followed by their check digit
        int pz;
    } faelle[] = {
        {"210000000003139471430009017", 7},
        {"000008207791225857421286694", 4},
        {"0100003949753", 3},
        {"042", 2},
        {"010001628", 8},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.nummer);
        const QByteArray nummer(f.nummer);
        // The range ends before ende, so the last character is the check digit under test; of the
        // ten candidates only the table's holds.
        const int ende = nummer.size() - 1;
        for (int pz = 0; pz < 10; ++pz)
            EXPECT_EQ(EsrBeleg::checkModulo10(nummer, 0, ende, pz), pz == f.pz) << pz;
    }

    // A range inside the number; an empty range stands for check digit 0.
    EXPECT_TRUE(EsrBeleg::checkModulo10("xx12345x", 2, 7, 7));
    EXPECT_TRUE(EsrBeleg::checkModulo10("042", 1, 1, 0));
    EXPECT_FALSE(EsrBeleg::checkModulo10("042", 1, 1, 5));
    // Digits only; a number with '_' or no number fails; a check digit outside 0 to 9 never holds.
    EXPECT_FALSE(EsrBeleg::checkModulo10("0A2", 0, 2, 2));
    EXPECT_FALSE(EsrBeleg::checkModulo10("04_", 0, 2, 2));
    EXPECT_FALSE(EsrBeleg::checkModulo10("", 0, 0, 0));
    EXPECT_FALSE(EsrBeleg::checkModulo10("042", 0, 2, 12));
    EXPECT_FALSE(EsrBeleg::checkModulo10("042", 0, 2, -8));
}

TEST(EsrBelegTest, Modulo11Of15_5Lines)
{
    // The argument is the 35 digits of a 15/5 line without marks: 15 of the first part, 15 of the
    // reference and 5 of the participant number; the 34- and 36-digit cases below fail.
    EXPECT_TRUE(EsrBeleg::checkEsr_15_5_Modulo11("04000100001234512345678901234501236"));
    EXPECT_TRUE(EsrBeleg::checkEsr_15_5_Modulo11("10464848506950699205755947090054749")); // check value 10
    EXPECT_TRUE(EsrBeleg::checkEsr_15_5_Modulo11("00778986582421281657744748295280673")); // remainder 0
    EXPECT_FALSE(EsrBeleg::checkEsr_15_5_Modulo11("05000100001234512345678901234501236"));
    EXPECT_FALSE(EsrBeleg::checkEsr_15_5_Modulo11("0400010000123451234567890123450123"));
    EXPECT_FALSE(EsrBeleg::checkEsr_15_5_Modulo11("040001000012345123456789012345012360"));
    EXPECT_FALSE(EsrBeleg::checkEsr_15_5_Modulo11("04000100001234512345678901234501 36"));
    EXPECT_FALSE(EsrBeleg::checkEsr_15_5_Modulo11(""));
}

TEST(EsrBelegTest, AnUnknownLineReplacesOnlyLineAndType)
{
    EsrBeleg beleg;
    EXPECT_EQ(beleg.d_belegTyp, EsrBeleg::Unbekannt);
    EXPECT_FALSE(beleg.isValid());

    // A valid line first fills every field, so what follows shows which fields an unknown line
    // leaves alone.
    ASSERT_EQ(beleg.interpretiereKodierZeile(belege[0].zeile), EsrBeleg::Gueltig);
    const EsrBeleg kopie = beleg;

    EXPECT_EQ(beleg.interpretiereKodierZeile("kein Einzahlungsschein"), EsrBeleg::LayoutUnbekannt);
    // The unknown line is stored without its white space.
    EXPECT_EQ(beleg.d_kodierZeile, QByteArray("keinEinzahlungsschein"));
    EXPECT_EQ(beleg.d_belegTyp, EsrBeleg::Unbekannt);
    EXPECT_FALSE(beleg.isValid());
    // Reference, amount and code stay from the earlier line; only isValid tells that they no
    // longer belong to the stored line.
    EXPECT_EQ(beleg.d_akz.d_referenzNr, kopie.d_akz.d_referenzNr);
    EXPECT_EQ(beleg.d_akz.d_betrag, kopie.d_akz.d_betrag);
    EXPECT_EQ(beleg.d_belegArtCode, kopie.d_belegArtCode);
    EXPECT_TRUE(kopie.isValid());

    // The next line replaces everything again.
    EXPECT_EQ(beleg.interpretiereKodierZeile("010001628>"), EsrBeleg::Gueltig);
    // A valid Rot_9_0 line empties the fields its layout lacks.
    EXPECT_EQ(beleg.d_akz.d_referenzNr, QByteArray());
    EXPECT_EQ(beleg.d_akz.d_betrag, QByteArray());
    EXPECT_EQ(beleg.d_belegArtCode, QByteArray());
}

// Split and checks called with a line that does not fit the layout must not read outside it; debug
// builds stop at the broken invariant instead.
#ifdef QT_NO_DEBUG
TEST(EsrBelegTest, MismatchedLayoutsAreReadSafely)
{
    // Every type is paired with lines too short for it; the calls only have to return, and only
    // isValid is checked.
    for (int typ = 0; typ < EsrBeleg::belegTypAnzahl; ++typ) {
        for (const char* zeile : {"", "0", "042>", "0100001500255>2100"}) {
            const auto t = static_cast<EsrBeleg::BelegTyp>(typ);
            EsrBeleg::kodierzeileAufteilen(t, zeile);
            EsrBeleg::pzUndBelegArtAufteilen(t, zeile);
            EsrBeleg beleg;
            beleg.d_belegTyp = t;
            beleg.d_kodierZeile = zeile;
            beleg.d_akz = EsrBeleg::kodierzeileAufteilen(t, zeile);
            EXPECT_FALSE(beleg.isValid());
            beleg.GetTeilnehmerNrFormat(true);
            beleg.GetReferenzNummerFormat();
        }
    }
    // An end at the length, a negative start and a start after the end all give false.
    EXPECT_FALSE(EsrBeleg::checkModulo10("042", 0, 3, 2));
    EXPECT_FALSE(EsrBeleg::checkModulo10("042", -1, 2, 2));
    EXPECT_FALSE(EsrBeleg::checkModulo10("042", 2, 1, 0));
}
#else
TEST(EsrBelegDeathTest, ABrokenInvariantStopsADebugBuild)
{
    // The threadsafe style re-runs the test binary for each death test instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected message is a regular expression, so the parentheses of length() are escaped.
    EXPECT_DEATH(EsrBeleg::checkModulo10("042", 0, 3, 2), "iEnd >= 0 && iEnd < csNumber.length\\(\\)");
    EXPECT_DEATH(EsrBeleg::kodierzeileAufteilen(EsrBeleg::Esr_9_27, "0100"), "iPos < zeile.length\\(\\)");
}
#endif

} // namespace
