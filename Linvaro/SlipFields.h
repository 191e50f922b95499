#pragma once
// The fields of a code line in the forms that the output scripts type them: amounts with comma or leading
// zeros, francs and rappen apart, the participant number in its pieces, the reference in groups, the
// slip type as one character. A field that the slip's type does not have is empty.
#include "EsrBeleg.h"

#include <QByteArray>
#include <QList>

class SlipFields
{
public:
    explicit SlipFields(const EsrBeleg& beleg) : d_beleg(beleg) {}

    QByteArray lineWithoutBlanks() const;
    QByteArray lineDigits() const;
    QByteArray commaAmount() const;
    // Left-padded with '0' to 11 characters (10 on a 15/5 slip); nothing for an empty amount.
    QByteArray paddedAmount() const;
    QByteArray francs() const;
    QByteArray rappen() const;
    // The participant number in the pieces typed with a Tab between them: the number whole on 15/5
    // slips, nothing on slips with a clearing number, else cut before positions 2 and 8.
    QList<QByteArray> participantPieces() const;
    // Slips with a clearing number: its five characters, and the number cut before positions 2 and 7.
    QByteArray clearingNr() const;
    QList<QByteArray> clearingPieces() const;
    // Red 9/27 slip: the participant number with '-' before positions 2 and 8.
    QByteArray participantWithDashes() const;
    // One character naming the slip type in three codings (0 for types beyond the eight classic ones).
    char typeNormal() const;
    char typeConversion1() const;
    char typeConversion2() const;
    // The reference number in groups, one per line: a lead group of two or one characters on the slip
    // types that have one, then groups of five.
    QByteArray referenceGroups() const;
    // The slip-type code and amount part of a 9/16 line, and the 15 characters after the first of a 15/5 line.
    QByteArray amountCode16_9() const;
    QByteArray amountCode15_5() const;

private:
    bool hasClearingNr() const;
    bool isClassic() const;

    const EsrBeleg& d_beleg;
};
