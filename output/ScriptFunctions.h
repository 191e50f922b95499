#pragma once
// The global functions through which script expressions read the data of the current input: qr(),
// qrlc(), bc(), betr(), refnr(), p1(), tnr(), clrnr(), esrtyp(), iban() and text().
//
// Payload data reaches the expression engine only as the return values of these functions, never as
// part of a source text, so no slip can change what an expression does.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>

struct duk_hthread;

class ScriptFunctions
{
public:
    // The values the functions return; the runs set them.
    static QStringList s_qrLines;
    static QByteArray s_belegArtCode;
    static QByteArray s_betrag;
    static QByteArray s_referenzNr;
    static QByteArray s_pzBetrag;
    static QByteArray s_teilnehmerNr;
    static QByteArray s_clearingNr;
    static int s_belegTyp;
    static QByteArray s_iban;
    static QByteArray s_freeText; // UTF-8

    // Registers the eleven functions on the global object of the context; false when the engine could
    // not (it had no memory for them).
    static bool registerFunctions(duk_hthread* ctx);

    // Empties every value, so no run can read what an earlier slip left behind.
    static void clear();

    // A string of the expression engine (`length` bytes) as text. The engine keeps each UTF-16 unit of
    // a string as a sequence of its own: a character beyond the BMP that a script writes as
    // '\ud83d\ude00' is two sequences of three bytes, which a UTF-8 decoder would refuse.
    static QString textOf(const char* bytes, std::size_t length);
};
