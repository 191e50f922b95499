/*
 * Presents the fields of the stored EsrBeleg in the forms an output needs: the line without blanks
 * or as digits only, the amount with a comma or zero-padded, francs and rappen, and the
 * participant or clearing number cut into pieces. Each accessor reads the stored line, type and
 * split fields; several return empty for a type their form does not apply to.
 */
#include "SlipFields.h"

#include <initializer_list>

namespace {

// The text with a cut before each of the given positions that it reaches.
QList<QByteArray> splitAt(const QByteArray& text, std::initializer_list<int> positions)
{
    // The positions must rise, and cutting stops at the first one the text does not reach, e.g.
    // "010001628" at {2, 8} gives 01, 000162 and 8, while a five-character text gives its first
    // two characters and then the other three; an empty text gives one empty part.
    QList<QByteArray> parts;
    int from = 0;
    for (int at : positions) {
        if (at >= text.size())
            break;
        parts.append(text.mid(from, at - from));
        from = at;
    }
    parts.append(text.mid(from));
    return parts;
}

} // namespace

bool SlipFields::hasClearingNr() const
{
    return d_beleg.d_belegTyp == EsrBeleg::Rot_9_27 || d_beleg.d_belegTyp == EsrBeleg::Euro_Bank;
}

bool SlipFields::isClassic() const
{
    // Types 1 to 8 are the classic slips; the type strings below are indexed by type - 1, so only
    // indices 0 to 7 are read.
    return d_beleg.d_belegTyp >= EsrBeleg::Esr_9_27 && d_beleg.d_belegTyp <= EsrBeleg::Rot_9_0;
}

QByteArray SlipFields::lineWithoutBlanks() const
{
    QByteArray compact = d_beleg.d_kodierZeile;
    return compact.replace(' ', QByteArray());
}

QByteArray SlipFields::lineDigits() const
{
    QByteArray digits;
    for (char c : d_beleg.d_kodierZeile) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

QByteArray SlipFields::commaAmount() const
{
    QByteArray comma = d_beleg.d_akz.d_betrag;
    return comma.replace('.', ',');
}

QByteArray SlipFields::paddedAmount() const
{
    const QByteArray& amount = d_beleg.d_akz.d_betrag;
    if (amount.isEmpty())
        return QByteArray();
    // The widths match the layouts: eight franc digits, the dot and two rappen make 11, and the
    // seven franc digits of a 15/5 line make 10, e.g. 123.45 becomes 00000123.45.
    return amount.rightJustified(d_beleg.d_belegTyp == EsrBeleg::Esr_5_15 ? 10 : 11, '0');
}

QByteArray SlipFields::francs() const
{
    const QByteArray& amount = d_beleg.d_akz.d_betrag;
    const int dot = amount.indexOf('.');
    return dot < 0 ? amount : amount.left(dot);
}

QByteArray SlipFields::rappen() const
{
    const QByteArray& amount = d_beleg.d_akz.d_betrag;
    const int dot = amount.indexOf('.');
    return dot < 0 ? QByteArray() : amount.mid(dot + 1);
}

QList<QByteArray> SlipFields::participantPieces() const
{
    const QByteArray& tn = d_beleg.d_akz.d_teilnehmerNummer;
    if (d_beleg.d_belegTyp == EsrBeleg::Esr_5_15 || d_beleg.d_belegTyp == EsrBeleg::Esr_5_15_Plus)
        return {tn};
    if (hasClearingNr())
        return {};
    return splitAt(tn, {2, 8});
}

QByteArray SlipFields::clearingNr() const
{
    return hasClearingNr() ? d_beleg.d_akz.d_teilnehmerNummer.mid(2, 5) : QByteArray();
}

QList<QByteArray> SlipFields::clearingPieces() const
{
    return hasClearingNr() ? splitAt(d_beleg.d_akz.d_teilnehmerNummer, {2, 7}) : QList<QByteArray>();
}

QByteArray SlipFields::participantWithDashes() const
{
    if (d_beleg.d_belegTyp != EsrBeleg::Rot_9_27)
        return QByteArray();
    return splitAt(d_beleg.d_akz.d_teilnehmerNummer, {2, 8}).join('-');
}

char SlipFields::typeNormal() const
{
    return isClassic() ? "24135678"[d_beleg.d_belegTyp - 1] : 0;
}

char SlipFields::typeConversion1() const
{
    return isClassic() ? "33221144"[d_beleg.d_belegTyp - 1] : 0;
}

char SlipFields::typeConversion2() const
{
    return isClassic() ? "BDACEFGH"[d_beleg.d_belegTyp - 1] : 0;
}

QByteArray SlipFields::referenceGroups() const
{
    const EsrBeleg::BelegTyp type = d_beleg.d_belegTyp;
    const QByteArray& ref = d_beleg.d_akz.d_referenzNr;
    int head = 0;
    // The head makes the remaining groups full fives: 27 = 2 + 5 * 5 and 16 = 1 + 3 * 5; removeAll
    // drops the empty head that an empty reference leaves.
    if (type == EsrBeleg::Esr_9_27 || type == EsrBeleg::Esr_9_27_Plus || type == EsrBeleg::Rot_9_27)
        head = 2;
    else if (type == EsrBeleg::Esr_9_16 || type == EsrBeleg::Esr_9_16_Plus)
        head = 1;
    QList<QByteArray> groups;
    if (head > 0)
        groups.append(ref.left(head));
    for (int i = head; i < ref.size(); i += 5)
        groups.append(ref.mid(i, 5));
    groups.removeAll(QByteArray());
    return groups.join('\n');
}

QByteArray SlipFields::amountCode16_9() const
{
    const EsrBeleg::BelegTyp type = d_beleg.d_belegTyp;
    if (type != EsrBeleg::Esr_9_16 && type != EsrBeleg::Euro_9_16)
        return QByteArray();
    // The first 12 characters are the code and the ten amount digits, the part that is checked
    // against the digit at 12.
    return d_beleg.d_kodierZeile.left(12);
}

QByteArray SlipFields::amountCode15_5() const
{
    return d_beleg.d_belegTyp == EsrBeleg::Esr_5_15 ? d_beleg.d_kodierZeile.mid(1, 15) : QByteArray();
}
