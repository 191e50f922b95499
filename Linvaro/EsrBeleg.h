#pragma once
// The code line ("Kodierzeile") of a Swiss inpayment slip of the older kinds: the orange slips with
// reference number and their euro variants, the 15/5 slips and the red slips. The line is a row of
// OCR-B characters (digits and the marks '>', '+', '<') held as a Latin-1 byte string.
#include <QByteArray>

class EsrBeleg
{
public:
    // The layout of a code line. The values are stable: scripts read them as integers.
    enum BelegTyp
    {
        Unbekannt = 0,
        Esr_9_27 = 1,
        Esr_9_27_Plus = 2,
        Esr_9_16 = 3,
        Esr_9_16_Plus = 4,
        Esr_5_15 = 5,
        Esr_5_15_Plus = 6,
        Rot_9_27 = 7,
        Rot_9_0 = 8,
        Euro = 9,
        Euro_Plus = 10,
        Euro_Gutschrift_Plus = 11,
        Euro_9_16 = 12,
        Euro_9_16_Plus = 13,
        Euro_Post = 14,
        Euro_Neutral = 15,
        Euro_Bank = 16
    };
    static constexpr int belegTypAnzahl = 17;

    // Display texts of the slip types, indexed by BelegTyp.
    static const char* const belegName[belegTypAnzahl];

    // The fields of a split code line.
    struct Akz
    {
        QByteArray d_referenzNr;       // reference field, its check digit last where the type has one
        QByteArray d_betrag;           // francs without leading zeros, '.', two rappen digits; or empty
        QByteArray d_teilnehmerNummer; // 9 characters (5 on 15/5 lines), its check digit last
    };

    // Slip-type code and check digits of a split code line.
    struct PzUndBelegArt
    {
        QByteArray d_belegArtCode; // two characters
        QByteArray d_pzBetrag;     // check digit of code and amount (or of the prefix without amount)
        QByteArray d_pzGesamt;     // the two overall check digits of a 15/5 line with amount
    };

    // Results of interpretiereKodierZeile.
    enum Ergebnis
    {
        Gueltig = 0,
        LayoutUnbekannt = 1,
        PruefungFehlgeschlagen = 2
    };

    // The text without the six ASCII white-space bytes (blank, tab, line feed, vertical tab, form feed,
    // carriage return); every other byte is kept.
    static QByteArray removeWhiteSpace(const QByteArray& text);
    // The line without white space, with a lost closing '>' restored and the blanks that the layouts
    // carry after '+' (and after the first '>' of a 15/5 line) put back.
    static QByteArray kodierzeileBereinigen(const QByteArray& text);
    // The layout of a cleaned line, from its marks, length and prefix only.
    static BelegTyp ermittleBelegTyp(const QByteArray& zeile);
    // Reference, amount and participant number of a cleaned line of that layout.
    static Akz kodierzeileAufteilen(BelegTyp typ, const QByteArray& zeile);
    // Slip-type code and check digits of a cleaned line of that layout.
    static PzUndBelegArt pzUndBelegArtAufteilen(BelegTyp typ, const QByteArray& zeile);
    // Recursive modulo 10 of the digits iStart up to but not including iEnd, against pz (0 to 9).
    static bool checkModulo10(const QByteArray& csNumber, int iStart, int iEnd, int pz);
    // Modulo 11 of the 35 digits of a 15/5 line: the first two are the check value of the others.
    static bool checkEsr_15_5_Modulo11(const QByteArray& csNumber);

    // The search for a code line in OCR text (EsrBelegSuche.cpp).
    // The line of the text with the most digits, '+' and '>' (the earlier one on a tie), simplified.
    static QByteArray findLongestCodeline(const QByteArray& text);
    // A valid code line found in the text, mending a lost closing '>' and stray characters around it;
    // the text itself (or without white space) when none is found. *found, when given, says which.
    static QByteArray kodierzeileFinden(const QByteArray& text, bool* found);
    // The longest trimmed line of the text, cut after its last '>'.
    static QByteArray fixOcrString(const QByteArray& text);

    // Fills the object from a raw line and returns an Ergebnis (0 valid, 1 no known layout, 2 a check
    // digit is wrong or a checked character is not a digit). On 1 only the line and the type change.
    int interpretiereKodierZeile(const QByteArray& text);
    // Every check of the current type holds.
    bool isValid() const;
    // The participant number for display, e.g. 01-000162-8, or compact 01-162-8.
    QByteArray GetTeilnehmerNrFormat(bool compact) const;
    // The reference number in groups of five counted from the right, separated by one blank.
    QByteArray GetReferenzNummerFormat() const;

    QByteArray d_kodierZeile; // the cleaned line
    Akz d_akz;
    QByteArray d_belegArtCode;
    QByteArray d_pzBetrag;
    QByteArray d_pzGesamt;
    BelegTyp d_belegTyp = Unbekannt;
};
