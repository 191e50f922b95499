/*
 * Parses and checks the code line of a Swiss inpayment slip. A raw line is cleaned (white space
 * dropped, a lost closing '>' restored, the layout's blanks put back), its layout is chosen from
 * the positions of its marks, its length and its prefix, and its fields are cut out at the fixed
 * positions that layoutVon gives for that layout. isValid then runs the check digits of that
 * layout over the line and the cut fields. interpretiereKodierZeile runs these steps in this order
 * and stores each result in the object, so the split and the checks rest on the same cleaned line.
 */
#include "EsrBeleg.h"

#include <QtGlobal>

// Every positional read goes through ESR_GUARD: a broken invariant stops a debug build at once, and a
// release build answers "not valid" (or an empty field) instead of reading outside the line.
#define ESR_GUARD(cond, where) (Q_ASSERT_X(cond, "../Linvaro/EsrBeleg " where, #cond), (cond))

// The enum value is the index, so the order must follow BelegTyp: 17 names for the values 0 to 16.
const char* const EsrBeleg::belegName[EsrBeleg::belegTypAnzahl] = {
    "Unbekannt", "9_27",           "9_27_Plus", "9_16",         "9_16_Plus", "5_15",
    "5_15_Plus", "Rot_9_27",       "Rot_9_0",   "Euro",         "Euro_Plus", "Euro_Gutschrift_Plus",
    "Euro_9_16", "Euro_9_16_Plus", "Euro_Post", "Euro_Neutral", "Euro_Bank"};

namespace {

// Where the fields of one layout lie in the cleaned line; ranges are [begin, end), -1 for none.
struct Layout
{
    int refBegin, refEnd;
    int tnBegin, tnEnd;
    // frankenStellen is how many of the amount digits are francs; the rest are the two rappen
    // digits, e.g. the ten digits at 2..11 give 8 francs and 2 rappen.
    int betragBegin, betragEnd, frankenStellen;
    int codeBegin;     // two characters
    int pzBetrag;      // one character
    int pzGesamtBegin; // two characters
};

const Layout& layoutVon(EsrBeleg::BelegTyp typ)
{
    // A line with amount has 53 characters: code at 0..1, amount 2..11, check digit 12, '>' at 13,
    // reference 14..40, '+' at 41, the inserted blank at 42, participant number 43..51 and '>' at
    // 52; the other layouts follow the same pattern with shorter or missing fields.
    static const Layout mitBetrag27 = {14, 41, 43, 52, 2, 12, 8, 0, 12, -1};
    static const Layout mitBetrag16 = {14, 30, 32, 41, 2, 12, 8, 0, 12, -1};
    static const Layout ohneBetrag27 = {4, 31, 33, 42, -1, -1, 0, 0, 2, -1};
    static const Layout ohneBetrag16 = {4, 20, 22, 31, -1, -1, 0, 0, 2, -1};
    // A 15/5 line of 41 characters starts with '<'. Its first '>' at 16 is followed by the blank
    // that kodierzeileBereinigen inserts at 17, then the reference at 18..32, '+' at 33 and the
    // five-digit participant number at 35..39.
    static const Layout esr15_5 = {18, 33, 35, 40, 7, 16, 7, 5, -1, 1};
    static const Layout esr15_5Plus = {0, 15, 17, 22, -1, -1, 0, -1, -1, -1};
    static const Layout rot27 = {0, 27, 29, 38, -1, -1, 0, -1, -1, -1};
    static const Layout rot0 = {-1, -1, 0, 9, -1, -1, 0, -1, -1, -1};
    // Every range here is -1, so feld returns empty and an unknown layout splits into empty
    // fields.
    static const Layout keines = {-1, -1, -1, -1, -1, -1, 0, -1, -1, -1};

    switch (typ) {
    case EsrBeleg::Esr_9_27:
    case EsrBeleg::Euro:
        return mitBetrag27;
    case EsrBeleg::Esr_9_16:
    case EsrBeleg::Euro_9_16:
        return mitBetrag16;
    case EsrBeleg::Esr_9_27_Plus:
    case EsrBeleg::Euro_Plus:
    case EsrBeleg::Euro_Gutschrift_Plus:
    case EsrBeleg::Euro_Post:
    case EsrBeleg::Euro_Neutral:
    case EsrBeleg::Euro_Bank:
        return ohneBetrag27;
    case EsrBeleg::Esr_9_16_Plus:
    case EsrBeleg::Euro_9_16_Plus:
        return ohneBetrag16;
    case EsrBeleg::Esr_5_15:
        return esr15_5;
    case EsrBeleg::Esr_5_15_Plus:
        return esr15_5Plus;
    case EsrBeleg::Rot_9_27:
        return rot27;
    case EsrBeleg::Rot_9_0:
        return rot0;
    case EsrBeleg::Unbekannt:
        break;
    }
    return keines;
}

bool istZiffer(char c)
{
    return c >= '0' && c <= '9';
}

bool istLeerraum(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool nurZiffern(const QByteArray& s)
{
    for (char c : s) {
        if (!istZiffer(c))
            return false;
    }
    return true;
}

// The characters of [begin, end) without blanks; empty for a field the layout does not have.
QByteArray feld(const QByteArray& zeile, int begin, int end)
{
    QByteArray result;
    // A begin of -1 fails iPos >= 0 at once, which is how a missing field comes out empty; only '
    // ' is skipped, the blank that kodierzeileBereinigen inserts.
    for (int iPos = begin; iPos >= 0 && iPos < end; ++iPos) {
        if (!ESR_GUARD(iPos < zeile.length(), "kodierzeileAufteilen"))
            break;
        if (zeile.at(iPos) != ' ')
            result.append(zeile.at(iPos));
    }
    return result;
}

// The recursive modulo-10 test of s[a, b) against the digit at s[b].
bool mod10(const QByteArray& s, int a, int b)
{
    // b is the check digit's position; a field shorter than the layout expects fails here instead
    // of being read past its end.
    if (!ESR_GUARD(b >= 0 && b < s.length(), "isValid"))
        return false;
    const char pz = s.at(b);
    return istZiffer(pz) && EsrBeleg::checkModulo10(s, a, b, pz - '0');
}

} // namespace

QByteArray EsrBeleg::removeWhiteSpace(const QByteArray& text)
{
    QByteArray result;
    result.reserve(text.size());
    for (char c : text) {
        if (!istLeerraum(c))
            result.append(c);
    }
    return result;
}

QByteArray EsrBeleg::kodierzeileBereinigen(const QByteArray& text)
{
    QByteArray zeile = removeWhiteSpace(text);
    const int plus = zeile.lastIndexOf('+');
    if (zeile.isEmpty() || plus < 0)
        return zeile;

    // A participant number of 9 or 5 digits after '+' whose closing '>' the reader lost.
    const int rest = zeile.length() - plus;
    // rest counts the '+' itself: 10 is '+' and nine characters, 6 is '+' and five, e.g.
    // "...+010001628" gets its '>' appended.
    if (!zeile.endsWith('>') && (rest == 10 || rest == 6))
        zeile.append('>');

    // removeWhiteSpace has dropped any blank the input had, so exactly one blank stands after the
    // last '+', and cleaning an already cleaned line gives the same line.
    zeile.insert(plus + 1, ' ');
    // Only a 15/5 line with amount starts with '<' and has its first '>' at 16. The blank after
    // '+' has already gone in, but it lies further right, so index 16 has not moved.
    if (zeile.contains('<') && zeile.indexOf('>') == 16)
        zeile.insert(17, ' ');
    return zeile;
}

EsrBeleg::BelegTyp EsrBeleg::ermittleBelegTyp(const QByteArray& zeile)
{
    const int len = zeile.length();
    const int plus = zeile.lastIndexOf('+');
    const int letzteSpitze = zeile.lastIndexOf('>');
    const int ersteSpitze = zeile.indexOf('>');

    if (len == 0)
        return Unbekannt;

    // A difference of 7 is '+', blank, five digits and '>' (the 15/5 layouts); 11 is '+', blank,
    // nine digits and '>'.
    if (letzteSpitze - plus == 7) {
        if (ersteSpitze == 16 && plus - ersteSpitze == 17 && zeile.startsWith('<'))
            return len == 41 ? Esr_5_15 : Unbekannt;
        return plus == 15 && len == 23 ? Esr_5_15_Plus : Unbekannt;
    }

    // Without '+', a line of 10 characters becomes Rot_9_0 even without its '>', which is why
    // isValid checks that the last character is '>'.
    if (letzteSpitze - plus != 11)
        return plus == -1 && len == 10 ? Rot_9_0 : Unbekannt;

    // The distance from the first '>' to '+' is the reference length plus one: 17 for 16
    // characters, 28 for 27.
    if (plus - ersteSpitze == 17) {
        // A first '>' at 3 follows a two-digit code and its check digit with no amount; a first
        // '>' at 13 follows the code, ten amount digits and the check digit.
        if (ersteSpitze == 3) {
            if (len != 32)
                return Unbekannt;
            if (zeile.startsWith("042"))
                return Esr_9_16_Plus;
            if (zeile.startsWith("319"))
                return Euro_9_16_Plus;
            return Unbekannt;
        }
        if (ersteSpitze == 13 && len == 42)
            return zeile.startsWith("21") ? Euro_9_16 : Esr_9_16;
        return Unbekannt;
    }

    if (plus - ersteSpitze == 28) {
        if (ersteSpitze == 3) {
            if (len != 43)
                return Unbekannt;
            static const struct
            {
                const char* prefix;
                BelegTyp typ;
            } praefixe[] = {{"042", Esr_9_27_Plus}, {"319", Euro_Plus},    {"335", Euro_Gutschrift_Plus},
                            {"415", Euro_Post},     {"420", Euro_Neutral}, {"431", Euro_Bank}};
            for (const auto& p : praefixe) {
                if (zeile.startsWith(p.prefix))
                    return p.typ;
            }
            return Unbekannt;
        }
        if (ersteSpitze == 13 && len == 53)
            return zeile.startsWith("21") ? Euro : Esr_9_27;
        return Unbekannt;
    }

    // Rot_9_27 has no leading part: its only '>' closes the participant number, and the
    // 27-character reference stands before the '+' at 27.
    return ersteSpitze == letzteSpitze && plus == 27 && len == 39 ? Rot_9_27 : Unbekannt;
}

EsrBeleg::Akz EsrBeleg::kodierzeileAufteilen(BelegTyp typ, const QByteArray& zeile)
{
    const Layout& l = layoutVon(typ);
    Akz akz;
    akz.d_referenzNr = feld(zeile, l.refBegin, l.refEnd);
    akz.d_teilnehmerNummer = feld(zeile, l.tnBegin, l.tnEnd);

    if (l.betragBegin >= 0) {
        const QByteArray ziffern = feld(zeile, l.betragBegin, l.betragEnd);
        // Leading zeros are dropped from the francs only, e.g. amount digits 0000012345 give
        // francs 00000123, nullen 5 and "123.45"; eight zero francs give a result that starts with
        // the dot, as ".45".
        QByteArray franken = ziffern.left(l.frankenStellen);
        int nullen = 0;
        while (nullen < franken.length() && franken.at(nullen) == '0')
            ++nullen;
        akz.d_betrag = franken.mid(nullen) + '.' + ziffern.mid(l.frankenStellen);
    }
    return akz;
}

EsrBeleg::PzUndBelegArt EsrBeleg::pzUndBelegArtAufteilen(BelegTyp typ, const QByteArray& zeile)
{
    const Layout& l = layoutVon(typ);
    PzUndBelegArt result;
    if (l.codeBegin >= 0)
        result.d_belegArtCode = feld(zeile, l.codeBegin, l.codeBegin + 2);
    if (l.pzBetrag >= 0)
        result.d_pzBetrag = feld(zeile, l.pzBetrag, l.pzBetrag + 1);
    if (l.pzGesamtBegin >= 0)
        result.d_pzGesamt = feld(zeile, l.pzGesamtBegin, l.pzGesamtBegin + 2);
    return result;
}

bool EsrBeleg::checkModulo10(const QByteArray& csNumber, int iStart, int iEnd, int pz)
{
    // Row 0 of the published table; row k is row 0 rotated left by k places.
    static const int zeile0[10] = {0, 9, 4, 6, 8, 2, 7, 1, 3, 5};

    // A '_' anywhere in the number fails the check, even outside [iStart, iEnd).
    if (csNumber.isEmpty() || csNumber.contains('_'))
        return false;
    // iEnd must be a valid index because the caller reads the check digit there; iStart == iEnd
    // checks no digits and so expects pz 0.
    if (!ESR_GUARD(iStart >= 0 && iStart < csNumber.length(), "checkModulo10") ||
        !ESR_GUARD(iEnd >= 0 && iEnd < csNumber.length(), "checkModulo10") ||
        !ESR_GUARD(iStart <= iEnd, "checkModulo10"))
        return false;

    int iZeile = 0;
    for (int i = iStart; i < iEnd; ++i) {
        const char c = csNumber.at(i);
        if (!istZiffer(c))
            return false;
        const int iNumber = c - '0';
        if (!ESR_GUARD(iZeile >= 0 && iZeile < 10, "checkModulo10") ||
            !ESR_GUARD(iNumber >= 0 && iNumber < 10, "checkModulo10"))
            return false;
        // Indexing row 0 at (row + digit) mod 10 reads the table at row iZeile and column iNumber.
        // For 01000162 the rows are 0, 9, 5, 2, 4, 2, 3, 2, so the check digit is (10 - 2) % 10 =
        // 8, as in 01-000162-8.
        iZeile = zeile0[(iZeile + iNumber) % 10];
    }
    return (10 - iZeile) % 10 == pz;
}

bool EsrBeleg::checkEsr_15_5_Modulo11(const QByteArray& csNumber)
{
    static const int gewichte[6] = {4, 3, 2, 7, 6, 5};
    if (csNumber.length() != 35 || !nurZiffern(csNumber))
        return false;

    int summe = 0;
    // The weights 4, 3, 2, 7, 6, 5 repeat over digits 2 to 34, with 4 at digit 2.
    for (int i = 2; i < 35; ++i)
        summe += (csNumber.at(i) - '0') * gewichte[(i - 2) % 6];
    const int rest = summe % 11;
    // rest 1 gives 11 - 1 = 10, which is why two digits are needed; the check value runs from 0 to
    // 10.
    const int pruefwert = rest == 0 ? 0 : 11 - rest;
    return (csNumber.at(0) - '0') * 10 + (csNumber.at(1) - '0') == pruefwert;
}

int EsrBeleg::interpretiereKodierZeile(const QByteArray& text)
{
    // The type is found on the cleaned line, the split uses that type's layout, and isValid reads
    // the stored fields, so each step needs the one before it.
    d_kodierZeile = kodierzeileBereinigen(text);
    d_belegTyp = ermittleBelegTyp(d_kodierZeile);
    if (d_belegTyp == Unbekannt)
        return LayoutUnbekannt;

    d_akz = kodierzeileAufteilen(d_belegTyp, d_kodierZeile);
    const PzUndBelegArt codes = pzUndBelegArtAufteilen(d_belegTyp, d_kodierZeile);
    d_belegArtCode = codes.d_belegArtCode;
    d_pzBetrag = codes.d_pzBetrag;
    d_pzGesamt = codes.d_pzGesamt;
    return isValid() ? Gueltig : PruefungFehlgeschlagen;
}

bool EsrBeleg::isValid() const
{
    if (d_belegTyp == Unbekannt || d_kodierZeile.contains('_'))
        return false;

    const QByteArray& zeile = d_kodierZeile;
    const QByteArray& ref = d_akz.d_referenzNr;
    const QByteArray& tn = d_akz.d_teilnehmerNummer;

    switch (d_belegTyp) {
    case Esr_9_27:
    case Euro:
        // The first check covers code and amount against position 12; the other two check the
        // 27-character reference and the nine-character participant number, each against its last
        // digit.
        return mod10(zeile, 0, 12) && mod10(ref, 0, 26) && mod10(tn, 0, 8);
    case Esr_9_27_Plus:
    case Euro_Plus:
    case Euro_Gutschrift_Plus:
    case Euro_Post:
    case Euro_Neutral:
    case Euro_Bank:
        // Without an amount the prefix is only the code, so digits 0 and 1 are checked against
        // position 2.
        return mod10(zeile, 0, 2) && mod10(ref, 0, 26) && mod10(tn, 0, 8);
    case Esr_9_16:
    case Euro_9_16:
        return mod10(zeile, 0, 12) && mod10(ref, 0, 15) && mod10(tn, 0, 8);
    case Esr_9_16_Plus:
    case Euro_9_16_Plus:
        return mod10(zeile, 0, 2) && mod10(ref, 0, 15) && mod10(tn, 0, 8);
    case Esr_5_15: {
        // The 35 digits between the marks carry the overall check digits in front.
        QByteArray ziffern;
        for (char c : zeile) {
            if (istZiffer(c))
                ziffern.append(c);
        }
        return mod10(tn, 0, 4) && checkEsr_15_5_Modulo11(ziffern);
    }
    case Esr_5_15_Plus:
        // The reference of this layout has no check digit of its own; at least it must be digits.
        return mod10(tn, 0, 4) && ref.length() == 15 && nurZiffern(ref);
    case Rot_9_27:
        // Digits 2..6 of the participant number have their own check digit at 7, which is the part
        // SlipFields reads as the clearing number; the whole number is then checked against
        // position 8.
        return mod10(ref, 0, 26) && mod10(tn, 2, 7) && mod10(tn, 0, 8);
    case Rot_9_0:
        // The participant number must hold its check digit, as in every other layout.
        return zeile.length() == 10 && zeile.at(9) == '>' && mod10(tn, 0, 8);
    case Unbekannt:
        break;
    }
    return false;
}

QByteArray EsrBeleg::GetTeilnehmerNrFormat(bool compact) const
{
    const QByteArray& tn = d_akz.d_teilnehmerNummer;
    switch (d_belegTyp) {
    case Esr_5_15:
    case Esr_5_15_Plus:
        return tn;
    case Rot_9_27:
    case Euro_Bank:
        // These carry a clearing number, which has no such display form.
        return QByteArray();
    default:
        break;
    }

    // Digits 2..7 form the middle part. In compact form its leading zeros go but one digit always
    // stays, e.g. 000162 gives 162 and 000000 gives 0; a middle that is empty or not all digits
    // becomes 0.
    QByteArray mitte = tn.mid(2, 6);
    if (compact) {
        if (mitte.isEmpty() || !nurZiffern(mitte)) {
            mitte = "0";
        } else {
            int nullen = 0;
            while (nullen < mitte.length() - 1 && mitte.at(nullen) == '0')
                ++nullen;
            mitte = mitte.mid(nullen);
        }
    }
    QByteArray result = tn.left(2) + '-' + mitte;
    if (tn.length() >= 9)
        result += '-' + tn.mid(8);
    return result;
}

QByteArray EsrBeleg::GetReferenzNummerFormat() const
{
    const QByteArray& ref = d_akz.d_referenzNr;
    QByteArray result;
    // The first group takes the remainder so that the rest are full fives counted from the right,
    // e.g. 27 characters give 2 and then five groups of five, and 16 give 1 and then three; an
    // empty reference gives an empty text.
    const int erste = ref.length() % 5 == 0 ? 5 : ref.length() % 5;
    for (int i = 0; i < ref.length();) {
        const int n = i == 0 ? erste : 5;
        if (i > 0)
            result.append(' ');
        result.append(ref.mid(i, n));
        i += n;
    }
    return result;
}
