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

duk_ret_t pushBytes(duk_context* ctx, void* utf8)
{
    const auto* bytes = static_cast<const QByteArray*>(utf8);
    duk_push_lstring(ctx, bytes->constData(), static_cast<duk_size_t>(bytes->size()));
    return 1;
}

// The engine unwinds an error with longjmp, which would skip the destructors of a function's C++
// values. So a string result is pushed in a protected call of its own, and a push that failed (the
// engine's heap is full) is thrown on only once the value is gone.
template <QByteArray (*valueOf)(duk_context*)> duk_ret_t returnUtf8(duk_context* ctx)
{
    bool pushed = false;
    {
        QByteArray utf8 = valueOf(ctx);
        pushed = duk_safe_call(ctx, pushBytes, &utf8, 0, 1) == DUK_EXEC_SUCCESS;
    }
    if (!pushed)
        (void)duk_throw(ctx);
    return 1;
}

QByteArray qrValue(duk_context* ctx)
{
    const QStringList& lines = ScriptFunctions::s_qrLines;
    if (duk_is_null_or_undefined(ctx, 0))
        return lines.join('\n').toUtf8();
    if (duk_is_number(ctx, 0)) {
        const double n = std::trunc(duk_get_number(ctx, 0));
        if (std::isfinite(n) && n >= 0 && n < lines.size())
            return lines.at(static_cast<int>(n)).toUtf8();
        return QByteArray();
    }
    duk_size_t length = 0;
    const char* name = duk_get_lstring(ctx, 0, &length);
    return QrBill(lines).field(ScriptFunctions::textOf(name, length)).toUtf8();
}

duk_ret_t jsQr(duk_context* ctx)
{
    switch (duk_get_type(ctx, 0)) {
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL:
    case DUK_TYPE_NUMBER:
    case DUK_TYPE_STRING:
        return returnUtf8<qrValue>(ctx);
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
template <const QByteArray& value> QByteArray latin1AsUtf8(duk_context*)
{
    return QString::fromLatin1(value).toUtf8();
}

template <const QByteArray& value> duk_ret_t jsLatin1(duk_context* ctx)
{
    return returnUtf8<latin1AsUtf8<value>>(ctx);
}

duk_ret_t jsEsrtyp(duk_context* ctx)
{
    duk_push_int(ctx, ScriptFunctions::s_belegTyp);
    return 1;
}

QByteArray freeTextValue(duk_context*)
{
    return ScriptFunctions::s_freeText;
}

duk_ret_t jsText(duk_context* ctx)
{
    return returnUtf8<freeTextValue>(ctx);
}

duk_ret_t registerAll(duk_context* ctx, void*)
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
    return 0;
}

} // namespace

bool ScriptFunctions::registerFunctions(duk_hthread* ctx)
{
    // Protected, like every call into the engine: an error here must not reach its fatal handler.
    const bool registered = duk_safe_call(ctx, registerAll, nullptr, 0, 1) == DUK_EXEC_SUCCESS;
    duk_pop(ctx);
    return registered;
}
