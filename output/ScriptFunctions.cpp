#include "ScriptFunctions.h"

#include <QHash>

#include <cmath>
#include <duktape.h>

namespace {
constexpr quint8 Absent = 0xFF;
}

const ScriptFunctions::Slot ScriptFunctions::s_slots[SlotCount] = {
    {"QRType", 0, 0},        {"Version", 1, 1},          {"Coding", 2, 2},   {"IBAN", 3, 3},      {"CdTyp", Absent, 4},
    {"CdName", 4, 5},        {"CdAdr1", 5, 6},           {"CdAdr2", 6, 7},   {"CdPlz", 7, 8},     {"CdOrt", 8, 9},
    {"CdLand", 9, 10},       {"UcTyp", Absent, 11},      {"UcName", 10, 12}, {"UcAdr1", 11, 13},  {"UcAdr2", 12, 14},
    {"UcPlz", 13, 15},       {"UcOrt", 14, 16},          {"UcLand", 15, 17}, {"Amt", 16, 18},     {"Ccy", 17, 19},
    {"DbTyp", Absent, 20},   {"DbName", 19, 21},         {"DbAdr1", 20, 22}, {"DbAdr2", 21, 23},  {"DbPlz", 22, 24},
    {"DbOrt", 23, 25},       {"DbLand", 24, 26},         {"Tp", 25, 27},     {"Ref", 26, 28},     {"Ustrd", 27, 29},
    {"Trailer", Absent, 30}, {"StrdBkgInf", Absent, 31}, {"AltPmt", 28, 32}, {"AltPmt2", 29, 33},
};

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

QString ScriptFunctions::qrField(const QString& name)
{
    static QHash<QString, int> rowByName;
    if (rowByName.isEmpty()) {
        for (int i = 0; i < SlotCount; ++i)
            rowByName.insert(QString::fromLatin1(s_slots[i].d_name).toLower(), i);
    }
    const auto row = rowByName.constFind(name.toLower());
    if (row == rowByName.constEnd() || s_qrLines.size() < 2)
        return QString();
    const QString& version = s_qrLines.at(1);
    quint8 index = Absent;
    if (version.startsWith(QLatin1String("01")))
        index = s_slots[row.value()].d_index01;
    else if (version.startsWith(QLatin1String("02")))
        index = s_slots[row.value()].d_index02;
    if (index == Absent || index >= s_qrLines.size())
        return QString();
    return s_qrLines.at(index);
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
        pushUtf8(ctx, ScriptFunctions::qrField(QString::fromUtf8(duk_get_string(ctx, 0))).toUtf8());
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
