#include "ScriptFunctions.h"

#include "Linvaro/QrBill.h"

#include <cmath>
#include <duktape.h>

QStringList ScriptFunctions::s_qrLines;
QByteArray ScriptFunctions::s_belegArtCode;
QByteArray ScriptFunctions::s_betrag;
QByteArray ScriptFunctions::s_referenzNr;
QByteArray ScriptFunctions::s_pzBetrag;
QByteArray ScriptFunctions::s_teilnehmerNr;
QByteArray ScriptFunctions::s_clearingNr;
int ScriptFunctions::s_belegTyp = 0;
QByteArray ScriptFunctions::s_iban;
QByteArray ScriptFunctions::s_freeText;

void ScriptFunctions::clear()
{
    s_qrLines.clear();
    s_belegArtCode.clear();
    s_betrag.clear();
    s_referenzNr.clear();
    s_pzBetrag.clear();
    s_teilnehmerNr.clear();
    s_clearingNr.clear();
    s_belegTyp = 0;
    s_iban.clear();
    s_freeText.clear();
}

QString ScriptFunctions::textOf(const char* bytes, std::size_t length)
{
    QString text;
    text.reserve(static_cast<int>(length));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* const end = p + length;
    while (p < end) {
        const unsigned char lead = *p++;
        int follow = 0;
        char32_t ucs = lead;
        if ((lead & 0xE0) == 0xC0) {
            follow = 1;
            ucs = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2;
            ucs = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3;
            ucs = lead & 0x07;
        } else if (lead >= 0x80) {
            follow = -1;
        }
        for (; follow > 0 && p < end && (*p & 0xC0) == 0x80; --follow)
            ucs = (ucs << 6) | (*p++ & 0x3F);
        if (follow != 0 || ucs > 0x10FFFF)
            text += QChar(QChar::ReplacementCharacter);
        else if (QChar::requiresSurrogates(ucs))
            text += QString::fromUcs4(&ucs, 1);
        else
            text += QChar(static_cast<char16_t>(ucs)); // a lone surrogate stays what the script made
    }
    return text;
}

namespace {

void pushUtf8(duk_context* ctx, const QByteArray& utf8)
{
    duk_push_lstring(ctx, utf8.constData(), static_cast<duk_size_t>(utf8.size()));
}

void pushLatin1(duk_context* ctx, const QByteArray& latin1)
{
    pushUtf8(ctx, QString::fromLatin1(latin1).toUtf8());
}

duk_ret_t jsQr(duk_context* ctx)
{
    const QStringList& lines = ScriptFunctions::s_qrLines;
    switch (duk_get_type(ctx, 0)) {
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL:
        pushUtf8(ctx, lines.join('\n').toUtf8());
        return 1;
    case DUK_TYPE_NUMBER: {
        const double n = std::trunc(duk_get_number(ctx, 0));
        QString line;
        if (std::isfinite(n) && n >= 0 && n < lines.size())
            line = lines.at(static_cast<int>(n));
        pushUtf8(ctx, line.toUtf8());
        return 1;
    }
    case DUK_TYPE_STRING:
        pushUtf8(ctx, QrBill(lines).field(QString::fromUtf8(duk_get_string(ctx, 0))).toUtf8());
        return 1;
    default:
        duk_dup(ctx, 0);
        return 1;
    }
}

duk_ret_t jsQrlc(duk_context* ctx)
{
    duk_push_uint(ctx, static_cast<duk_uint_t>(ScriptFunctions::s_qrLines.size()));
    return 1;
}

// The functions without arguments hand back one value of the current run: Latin-1 slip fields, the
// slip type as a number, the free text as UTF-8.
template <const QByteArray& value> duk_ret_t jsLatin1(duk_context* ctx)
{
    pushLatin1(ctx, value);
    return 1;
}

duk_ret_t jsEsrtyp(duk_context* ctx)
{
    duk_push_int(ctx, ScriptFunctions::s_belegTyp);
    return 1;
}

duk_ret_t jsText(duk_context* ctx)
{
    pushUtf8(ctx, ScriptFunctions::s_freeText);
    return 1;
}

} // namespace

void ScriptFunctions::registerFunctions(duk_hthread* ctx)
{
    struct Function
    {
        const char* name;
        duk_c_function function;
        duk_idx_t arguments;
    };
    using SF = ScriptFunctions;
    const Function functions[] = {
        {"qr", jsQr, 1},
        {"qrlc", jsQrlc, 0},
        {"bc", jsLatin1<SF::s_belegArtCode>, 0},
        {"betr", jsLatin1<SF::s_betrag>, 0},
        {"refnr", jsLatin1<SF::s_referenzNr>, 0},
        {"p1", jsLatin1<SF::s_pzBetrag>, 0},
        {"tnr", jsLatin1<SF::s_teilnehmerNr>, 0},
        {"clrnr", jsLatin1<SF::s_clearingNr>, 0},
        {"esrtyp", jsEsrtyp, 0},
        {"iban", jsLatin1<SF::s_iban>, 0},
        {"text", jsText, 0},
    };
    duk_push_global_object(ctx);
    for (const Function& f : functions) {
        duk_push_c_function(ctx, f.function, f.arguments);
        duk_put_prop_string(ctx, -2, f.name);
    }
    duk_pop(ctx);
}
