// A code line as OCR or a script may hand it over: classification, splitting, check digits, formats and
// the search in OCR text. The same bytes also describe a valid line and the damage OCR does to it; the
// search must then find the fields of that line, or find nothing. A line of other fields would be typed
// as a payment nobody asked for.
#include "Linvaro/EsrBeleg.h"
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The digit that completes `digits` under the recursive modulo 10.
char checkDigit(const QByteArray& digits)
{
    const QByteArray probe = digits + '0';
    for (int pz = 0; pz < 10; ++pz) {
        if (EsrBeleg::checkModulo10(probe, 0, digits.size(), pz))
            return char('0' + pz);
    }
    std::abort(); // every carry has its digit
}

QByteArray withCheckDigit(const QByteArray& digits)
{
    return digits + checkDigit(digits);
}

QByteArray digits(fuzz::Input& in, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char('0' + in.byte() % 10));
    return out;
}

// The nine-digit participant number, its check digit last; a red slip's also carries one in place 7.
QByteArray participant(fuzz::Input& in, bool red)
{
    if (!red)
        return withCheckDigit(digits(in, 8));
    return withCheckDigit(digits(in, 2) + withCheckDigit(digits(in, 5)));
}

// A valid line of the layout `typ` as printed (blanks where the slip has them), its digits from the input.
QByteArray printedLine(EsrBeleg::BelegTyp typ, fuzz::Input& in)
{
    switch (typ) {
    case EsrBeleg::Esr_9_27:
    case EsrBeleg::Euro:
    case EsrBeleg::Esr_9_16:
    case EsrBeleg::Euro_9_16: {
        const bool euro = typ == EsrBeleg::Euro || typ == EsrBeleg::Euro_9_16;
        QByteArray code = digits(in, 2);
        if (euro)
            code = "21";
        else if (code == "21")
            code = "01";
        const int reference = typ == EsrBeleg::Esr_9_27 || typ == EsrBeleg::Euro ? 27 : 16;
        return withCheckDigit(code + digits(in, 10)) + '>' + withCheckDigit(digits(in, reference - 1)) + "+ " +
               participant(in, false) + '>';
    }
    case EsrBeleg::Esr_9_27_Plus:
    case EsrBeleg::Euro_Plus:
    case EsrBeleg::Euro_Gutschrift_Plus:
    case EsrBeleg::Euro_Post:
    case EsrBeleg::Euro_Neutral:
    case EsrBeleg::Euro_Bank:
    case EsrBeleg::Esr_9_16_Plus:
    case EsrBeleg::Euro_9_16_Plus: {
        static const struct
        {
            EsrBeleg::BelegTyp typ;
            const char* prefix;
            int reference;
        } prefixes[] = {{EsrBeleg::Esr_9_27_Plus, "042", 27},  {EsrBeleg::Euro_Plus, "319", 27},
                        {EsrBeleg::Euro_Gutschrift_Plus, "335", 27}, {EsrBeleg::Euro_Post, "415", 27},
                        {EsrBeleg::Euro_Neutral, "420", 27},   {EsrBeleg::Euro_Bank, "431", 27},
                        {EsrBeleg::Esr_9_16_Plus, "042", 16},  {EsrBeleg::Euro_9_16_Plus, "319", 16}};
        for (const auto& p : prefixes) {
            if (p.typ == typ)
                return QByteArray(p.prefix) + '>' + withCheckDigit(digits(in, p.reference - 1)) + "+ " +
                       participant(in, false) + '>';
        }
        break;
    }
    case EsrBeleg::Esr_5_15: {
        // The two overall check digits weigh every other digit of the line, the participant number's too.
        const QByteArray amount = digits(in, 4) + digits(in, 9); // two free places, code and amount
        const QByteArray reference = digits(in, 15);
        const QByteArray number = withCheckDigit(digits(in, 4));
        for (int value = 0; value <= 10; ++value) {
            const QByteArray check = QByteArray::number(value).rightJustified(2, '0');
            if (EsrBeleg::checkEsr_15_5_Modulo11(check + amount + reference + number))
                return '<' + check + amount + "> " + reference + "+ " + number + '>';
        }
        std::abort(); // the check value is always one of 0 to 10
    }
    case EsrBeleg::Esr_5_15_Plus:
        return digits(in, 15) + "+ " + withCheckDigit(digits(in, 4)) + '>';
    case EsrBeleg::Rot_9_27:
        return withCheckDigit(digits(in, 26)) + "+ " + participant(in, true) + '>';
    case EsrBeleg::Rot_9_0:
        return participant(in, true) + '>';
    case EsrBeleg::Unbekannt:
        break;
    }
    return QByteArray();
}

// What OCR makes of the line's own characters: one digit misread where a check digit covers it (the
// reference of a 15/5 line without amount has none), and the closing '>' lost. A lost '+' or first '>'
// is left out: the search then takes the participant number alone, or the reference with it, for a red
// slip, as it is built to, since nothing in the line tells a lost mark from a red slip.
QByteArray misread(QByteArray line, EsrBeleg::BelegTyp typ, fuzz::Input& in)
{
    const int at = in.word() % line.size();
    const bool unchecked = typ == EsrBeleg::Esr_5_15_Plus && at < 15;
    if (in.byte() % 2 == 0 && line.at(at) >= '0' && line.at(at) <= '9' && !unchecked)
        line[at] = char('0' + (line.at(at) - '0' + 1 + in.byte() % 9) % 10);
    if (in.byte() % 2 == 0)
        line.chop(1);
    return line;
}

// What OCR puts around and inside the line.
enum Damage
{
    WhiteSpaceInside, // a blank, tab or line break between two characters
    StrayBefore,      // characters of the slip's printing before the line
    StrayAfter,       // and after it
    DamageCount
};

QByteArray damaged(QByteArray text, fuzz::Input& in)
{
    static const char stray[] = " \n0123456789CHFxX.-<>+";
    for (int i = in.byte() % 5; i > 0; --i) {
        switch (in.byte() % DamageCount) {
        case WhiteSpaceInside:
            text.insert(in.word() % (text.size() + 1), " \t\n"[in.byte() % 3]);
            break;
        case StrayBefore:
        case StrayAfter: {
            QByteArray noise;
            for (int n = 1 + in.byte() % 12; n > 0; --n)
                noise.append(stray[in.byte() % (sizeof stray - 1)]);
            text = in.byte() % 2 == 0 ? noise + text : text + noise;
            break;
        }
        }
    }
    return text;
}

bool hasAmount(EsrBeleg::BelegTyp typ)
{
    return typ == EsrBeleg::Esr_9_27 || typ == EsrBeleg::Euro || typ == EsrBeleg::Esr_9_16 ||
           typ == EsrBeleg::Euro_9_16 || typ == EsrBeleg::Esr_5_15;
}

bool sameFields(const EsrBeleg& a, const EsrBeleg& b)
{
    return a.d_belegTyp == b.d_belegTyp && a.d_akz.d_referenzNr == b.d_akz.d_referenzNr &&
           a.d_akz.d_betrag == b.d_akz.d_betrag && a.d_akz.d_teilnehmerNummer == b.d_akz.d_teilnehmerNummer &&
           a.d_belegArtCode == b.d_belegArtCode && a.d_pzBetrag == b.d_pzBetrag && a.d_pzGesamt == b.d_pzGesamt;
}

[[noreturn]] void fail(const char* what, const QByteArray& line, const QByteArray& text, const QByteArray& result)
{
    std::fprintf(stderr, "code-line search: %s\n  line:   [%s]\n  text:   [%s]\n  result: [%s]\n", what,
                 line.constData(), text.toPercentEncoding(" <>+").constData(), result.constData());
    std::abort();
}

// The search on OCR text made from one valid line: it finds that line's fields or nothing.
void searchFindsTheLineOrNothing(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const auto typ = EsrBeleg::BelegTyp(1 + in.byte() % (EsrBeleg::belegTypAnzahl - 1));
    const QByteArray line = printedLine(typ, in);
    EsrBeleg original;
    if (original.interpretiereKodierZeile(line) != EsrBeleg::Gueltig || original.d_belegTyp != typ)
        fail("the line made for the search is not valid", line, line, QByteArray());

    const QByteArray ocrLine = misread(line, typ, in);
    const QByteArray text = damaged(ocrLine, in);
    bool found = false;
    const QByteArray result = EsrBeleg::kodierzeileFinden(text, &found);
    if (!found)
        return;
    EsrBeleg read;
    if (read.interpretiereKodierZeile(result) != EsrBeleg::Gueltig)
        fail("found a line that is not valid", line, text, result);
    if (sameFields(read, original))
        return;
    // Stray characters taken in with the line are what the search cannot tell from it: digits before a
    // line can pass for the slip-type code and amount of a longer layout (the windows before the '+' are
    // tried longest first), or for a red slip's participant number ending at the line's first '>' when
    // its closing '>' was lost; a '>' after a line that lost its own can end it there. Each passes only
    // where a check digit happens to hold.
    const QByteArray own = EsrBeleg::removeWhiteSpace(ocrLine) + '>';
    const QByteArray taken = EsrBeleg::removeWhiteSpace(read.d_kodierZeile);
    if (!own.contains(taken))
        return;
    // A line with amount whose code or amount was misread fails its check, and the search goes on to
    // the window of a line without amount: when the last two digits of the amount and its check digit
    // read as such a line's prefix ("042", "319", ...), the reference and participant number are found
    // without the amount. Never another amount, reference or participant number.
    if (hasAmount(original.d_belegTyp) && !hasAmount(read.d_belegTyp) &&
        read.d_akz.d_referenzNr == original.d_akz.d_referenzNr &&
        read.d_akz.d_teilnehmerNummer == original.d_akz.d_teilnehmerNummer)
        return;
    fail("found a line of other fields", line, text, result);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), int(size));

    const QByteArray clean = EsrBeleg::kodierzeileBereinigen(line);
    EsrBeleg::removeWhiteSpace(line);
    const EsrBeleg::BelegTyp typ = EsrBeleg::ermittleBelegTyp(clean);
    EsrBeleg::kodierzeileAufteilen(typ, clean);
    EsrBeleg::pzUndBelegArtAufteilen(typ, clean);
    EsrBeleg::checkEsr_15_5_Modulo11(clean);
    if (!clean.isEmpty())
        EsrBeleg::checkModulo10(clean, 0, clean.size() - 1, uint8_t(clean.back()) % 10);

    EsrBeleg beleg;
    beleg.interpretiereKodierZeile(line);
    beleg.isValid();
    beleg.GetTeilnehmerNrFormat(true);
    beleg.GetTeilnehmerNrFormat(false);
    beleg.GetReferenzNummerFormat();

    // The search on the bytes as OCR text, then on text made from a valid line.
    bool found = false;
    EsrBeleg::kodierzeileFinden(EsrBeleg::findLongestCodeline(line), &found);
    EsrBeleg::fixOcrString(line);
    searchFindsTheLineOrNothing(data, size);
    return 0;
}
