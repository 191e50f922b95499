/*
 * Turns the text of output scripts into commands and keeps the script of the chosen payment
 * program. A line becomes a Command through a shared keyword hash, and an EVAL argument is
 * compiled on the engine's JavaScript heap only to check it. loadScript keeps a list of lines only
 * when every line parses and checkScript accepts the blocks. setTargetApplication reads the lines
 * from a section of the configuration file, and setCommands reads them from a text whose first
 * line names the program. Each failure leaves its reason in d_errorText.
 */
#include "ParamEngine.h"

#include "IniFileParser.h"
#include "KeyEvent.h"
#include "ScriptFunctions.h"

#include <QDebug>
#include <QFileInfo>

#include <duktape.h>
#include <limits>

// One name per row of DORVEX_KEY_TABLE, stringised from the row's first column, so the names stay
// in the table's index order.
const char* const ParamEngine::s_keyName[KeyEvent::KeyNameCount] = {
#define DORVEX_KEY_NAME(name, layerKey) #name,
    DORVEX_KEY_TABLE(DORVEX_KEY_NAME)
#undef DORVEX_KEY_NAME
};

// Keywords are matched after upper-casing; the dots belong to the keyword. Four codes have two
// spellings, kept for scripts written with either.
const ParamEngine::Keyword ParamEngine::s_commands[] = {
    {"PROG", Prog},
    {"STRING", String},
    {"DELAY", Delay},
    {"EVAL", Eval},
    {"WENN_QR_CODE...", WennQrCode},
    {"WENN_QR_BCD...", WennQrBcd},
    {"WENN_QR_BV01...", WennQrBv01},
    {"WENN_QR_NV01...", WennQrNv01},
    {"WENN_SPC...", WennSpc},
    {"WENN_SPC_0100...", WennSpc0100},
    {"WENN_SPC_0200...", WennSpc0200},
    {"WENN_IBAN...", WennIban},
    {"WENN_TEXT...", WennText},
    {"WENN_ESR_16_9...", WennEsr16_9},
    {"WENN_ESR_27_9...", WennEsr27_9},
    {"WENN_ESR_16_9_PLUS...", WennEsr16_9Plus},
    {"WENN_ESR_27_9_PLUS...", WennEsr27_9Plus},
    {"WENN_ESR_15_5...", WennEsr15_5},
    {"WENN_ESR_15_5_PLUS...", WennEsr15_5Plus},
    {"WENN_ROTER_27_9...", WennRoter27_9},
    {"WENN_ROTER_0_9...", WennRoter0_9},
    {"WENN_EURO_27_9...", WennEuro27_9},
    {"WENN_EURO_27_9_PLUS...", WennEuro27_9Plus},
    {"WENN_EURO_POST...", WennEuroPost},
    {"WENN_EURO_BANK...", WennEuroBank},
    {"WENN_ESR_16_9_EURO...", WennEsr16_9Euro},
    {"WENN_ESR_16_9_EURO_PLUS...", WennEsr16_9EuroPlus},
    {"WENN_ESR_EURO_GUTSCHEIN_PLUS...", WennEsrEuroGutscheinPlus},
    {"WENN_ESR_PRUEFUNG_OK...", WennEsrPruefungOk},
    {"...BEDINGUNG_AUFHEBEN", EndCondition},
    {"...SONST...", Else},
    {"KOMPLETTEKODIERZEILE", KompletteKodierzeile},
    {"KOMPLETTEKODIERZEILEOHNELEERZEICHEN", KompletteKodierzeileOhneLeerzeichen},
    {"KOMPLETTEKODIERZEILENURZIFFERN", KompletteKodierzeileNurZiffern},
    {"PUNKTBETRAG", PunktBetrag},
    {"KOMMABETRAG", KommaBetrag},
    {"PUNKTBETRAGMITVORNULLEN", PunktBetragMitVornullen},
    {"FRANKENBETRAG", FrankenBetrag},
    {"RAPPENBETRAG", RappenBetrag},
    {"REFERENZNR", ReferenzNr},
    {"TEILNEHMERNR", TeilnehmerNr},
    {"TEILNEHMERNRFORMAT", TeilnehmerNrFormat},
    {"TEILNEHMERNRFORMATNN", TeilnehmerNrFormatNn},
    {"TEILNEHMERNRFORMATMITTABULATOR", TeilnehmerNrFormatMitTabulator},
    {"CLEARINGNR", ClearingNr},
    {"CLEARINGNRFORMATMITTABULATOR", ClearingNrFormatMitTabulator},
    {"SPEZIAL_FUNKTION_VRSG_MINUS", SpezialFunktionVrsgMinus},
    {"BELEGARTENCODE", BelegArtenCode},
    {"PRUEFZIFFERBETRAG_BELEGARTENCODE", PruefzifferBetragBelegArtenCode},
    {"PRUEFZIFFERGESAMT(NUR15_5)", PruefzifferGesamt},
    {"ESR_TYP_NORMAL", EsrTypNormal},
    {"ESR_TYP_UMSETZUNG1", EsrTypUmsetzung1},
    {"ESR_TYP_UMSETZUNG2", EsrTypUmsetzung2},
    {"SPEZIAL_FUNKTION_5", SpezialFunktion5},
    {"BC_BETRAG_BEI_16_9", BcBetragBei16_9},
    {"P4_K_BC_BETRAG_BEI_15_5", P4KBcBetragBei15_5},
    {"AUSGABE100ZEICHENPROSEC", Ausgabe100ZeichenProSec},
    {"AUSGABE50ZEICHENPROSEC", Ausgabe50ZeichenProSec},
    {"AUSGABE40ZEICHENPROSEC", Ausgabe40ZeichenProSec},
    {"AUSGABE30ZEICHENPROSEC", Ausgabe30ZeichenProSec},
    {"AUSGABE20ZEICHENPROSEC", Ausgabe20ZeichenProSec},
    {"AUSGABE10ZEICHENPROSEC", Ausgabe10ZeichenProSec},
    {"BREMSEALLES", BremseAlles},
    {"ENTER", PressEnter},
    {"RETURN", PressReturn},
    {"ENTER2", PressEnter2},
    {"ESCAPE", PressEscape},
    {"TAB", PressTab},
    {"5*TAB", PressTab5},
    {"TAB_5", PressTab5},
    {"HOME", PressHome},
    {"END", PressEnd},
    {"INSERT", PressInsert},
    {"DELETE", PressDelete},
    {"BACKSPACE", PressBackspace},
    {"PAGEUP", PressPageUp},
    {"PAGEDOWN", PressPageDown},
    {"LEFT_CONTROL", PressLeftControl},
    {"LEFTCONTROL", PressLeftControl},
    {"RIGHT_CONTROL", PressRightControl},
    {"RIGHTCONTROL", PressRightControl},
    {"CURSORNACHUNTEN", PressCursorDown},
    {"CURSORNACHOBEN", PressCursorUp},
    {"CURSORNACHLINKS", PressCursorLeft},
    {"CURSORNACHRECHTS", PressCursorRight},
    {"CONTROL_DOWN", ControlDown},
    {"CONTROL_UP", ControlUp},
    {"COMMAND_DOWN", CommandDown},
    {"COMMAND_UP", CommandUp},
    {"SHIFT_DOWN", ShiftDown},
    {"SHIFT_UP", ShiftUp},
    {"SHIFT_TAB", PressShiftTab},
    {"5*SHIFT_TAB", PressShiftTab5},
    {"SHIFT_TAB_5", PressShiftTab5},
    {"ALT_DOWN", AltDown},
    {"ALT_UP", AltUp},
    {"ALTGR_DOWN", AltGrDown},
    {"ALTGR_UP", AltGrUp},
    {"F1", PressF1},
    {"F2", PressF2},
    {"F3", PressF3},
    {"F4", PressF4},
    {"F5", PressF5},
    {"F6", PressF6},
    {"F7", PressF7},
    {"F8", PressF8},
    {"F9", PressF9},
    {"F10", PressF10},
    {"F11", PressF11},
    {"F12", PressF12},
    {"SPACE", Space},
    {"BEGINCB", BeginCb},
    {"COMMITCB", CommitCb},
    {"PASTE", PressPaste},
};
// Derived from the array itself; the assertion below pins the row count, so adding or removing a
// spelling means changing both it and the count the header gives.
const int ParamEngine::s_commandCount = sizeof(s_commands) / sizeof(s_commands[0]);
static_assert(sizeof(ParamEngine::s_commands) / sizeof(ParamEngine::s_commands[0]) == 114,
              "every keyword spelling has its row");

// Maps each spelling exactly as written, upper case, to its code; both spellings of a doubled code
// are keys of their own. It is static, filled by the first engine constructed and shared by all
// later ones.
QHash<QByteArray, quint16> ParamEngine::s_commandHash;

namespace {

// Keeps the bytes before the first NUL, or the whole array when there is none: "ab\0cd" gives
// "ab".
QByteArray cutAtNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// Digits, optionally led by '+', that fit the int load of a Pause event; nothing else. A larger value
// would arrive in the key-event stream as a negative pause.
bool parseMilliseconds(const QByteArray& text, uint& value)
{
    // A lone "+" or an empty text has no digits and fails here. "+250" skips the sign and yields
    // 250.
    int i = text.startsWith('+') ? 1 : 0;
    if (i >= text.size())
        return false;
    quint64 number = 0;
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        // Checked after every digit: the value before it is at most INT_MAX, so times ten plus
        // nine still fits in 64 bits and the test can never miss a wrap.
        number = number * 10 + static_cast<quint64>(c - '0');
        if (number > static_cast<quint64>(std::numeric_limits<int>::max()))
            return false;
    }
    value = static_cast<uint>(number);
    return true;
}

// A script line of a payment program's section: a line without key or a "LineN" record, except the
// old program line "Prog:<name>".
bool isScriptRecord(const IniFileParser::Record& record)
{
    // Key and value are compared case-insensitively. Key "Line3" with value "STRING:a" is a script
    // line; key "Name" is not, whatever its value.
    if (!record.d_key.isEmpty() && !record.d_key.toLower().startsWith("line"))
        return false;
    return !record.d_value.toLower().startsWith("prog:");
}

} // namespace

ParamEngine::ParamEngine(QObject* parent) : QObject(parent)
{
    // The guard's allocator bounds the heap, and the guard rides along as the heap's user data for the
    // time-out hook. The library's fatal-error handler stays: it is reached only by an error outside a
    // protected call, and every call into the engine is protected.
    d_jsContext = duk_create_heap(ExpressionGuard::allocate, ExpressionGuard::reallocate, ExpressionGuard::release,
                                  &d_expressionGuard, nullptr);
    // Without its script functions the heap is dropped. d_jsContext then stays null, and
    // parseCommand takes EVAL lines unchecked.
    if (d_jsContext && !ScriptFunctions::registerFunctions(d_jsContext)) {
        duk_destroy_heap(d_jsContext);
        d_jsContext = nullptr;
    }
    // Only the first engine fills the shared hash; later ones find it already filled.
    if (s_commandHash.isEmpty()) {
        for (const Keyword& keyword : s_commands)
            s_commandHash.insert(QByteArray(keyword.d_name), keyword.d_code);
    }
}

ParamEngine::~ParamEngine()
{
    if (d_jsContext)
        duk_destroy_heap(d_jsContext);
}

QByteArray ParamEngine::keywordOf(quint16 code)
{
    // Linear search that returns the first row of the code, so PressTab5 prints as "5*TAB". Codes
    // without a row, 0 among them, give an empty array.
    for (const Keyword& keyword : s_commands) {
        if (keyword.d_code == code)
            return keyword.d_name;
    }
    return QByteArray();
}

ParamEngine::Command ParamEngine::parseCommand(const QByteArray& line)
{
    QByteArray keyword;
    QByteArray argument;
    // ":=" is searched first because it also contains ':'. With the order reversed, "EVAL:=x"
    // would yield the argument "=x".
    const int assign = line.indexOf(":=");
    const int colon = line.indexOf(':');
    if (assign >= 0) {
        keyword = line.left(assign);
        argument = line.mid(assign + 2);
    } else if (colon >= 0) {
        keyword = line.left(colon);
        argument = line.mid(colon + 1);
    } else {
        keyword = line;
    }
    // Only the keyword is upper-cased; the argument keeps its case and loses only the surrounding
    // blanks.
    keyword = keyword.trimmed().toUpper();
    argument = argument.trimmed();

    Command command;
    const auto it = s_commandHash.constFind(keyword);
    if (it == s_commandHash.constEnd()) {
        d_errorText = tr("Unbekannter Befehl: %1").arg(QString::fromLatin1(keyword));
        // The returned command still has code 0. Every early return below leaves it so, because
        // the code is set only at the end.
        return command;
    }
    const quint16 code = it.value();

    switch (code) {
    // A program line is a keyword of the table but not a valid command inside a script.
    case Prog:
        d_errorText = tr("Ungültiger Befehl");
        return command;
    case String:
        // One pair of quotes is stripped: "\"ab c\"" becomes "ab c". A lone quote, or a missing
        // closing quote, is an error. An unquoted argument is taken as it is.
        if (argument.startsWith('"')) {
            if (argument.size() < 2 || !argument.endsWith('"')) {
                d_errorText = tr("Ungültige Zeichenkette");
                return command;
            }
            argument = argument.mid(1, argument.size() - 2);
        }
        command.d_arg = argument;
        break;
    case Delay: {
        uint ms = 0;
        if (!parseMilliseconds(argument, ms)) {
            d_errorText = tr("Ungültige Zahl");
            return command;
        }
        command.d_arg = ms;
        break;
    }
    case Eval:
        if (d_jsContext) {
            // The argument is cut at a NUL and read as Latin-1, then handed to the engine as
            // UTF-8.
            const QByteArray source = QString::fromLatin1(cutAtNul(argument)).toUtf8();
            // Flags 0 compile the text as global program code. The compiled function, or the error
            // on failure, is left on the value stack.
            if (duk_pcompile_lstring(d_jsContext, 0, source.constData(), static_cast<duk_size_t>(source.size())) != 0) {
                duk_size_t length = 0;
                const char* error = duk_safe_to_lstring(d_jsContext, -1, &length);
                const QString message = ScriptFunctions::textOf(error, length);
                // Each path pops exactly the one value the compile pushed, which keeps the heap's
                // stack balanced across many lines.
                duk_pop(d_jsContext);
                d_errorText = tr("Ungültiger Ausdruck: %1").arg(message);
                return command;
            }
            // The compiled function is thrown away; only the source text is kept for the run.
            duk_pop(d_jsContext);
        }
        command.d_arg = argument;
        break;
    case CommitCb:
        command.d_arg = argument;
        break;
    default:
        break;
    }
    command.d_code = code;
    return command;
}

bool ParamEngine::checkScript()
{
    enum State
    {
        Outside,
        InCondition,
        InAlternative
    } state = Outside;
    // A one-pass state machine. A WENN inside a WENN block opens nothing new, and an Else or a
    // block end outside any block is ignored. A script that ends inside a block passes. Example:
    // WENN_IBAN..., ...SONST..., WENN_TEXT... fails with "WENN in SONST-Abschnitt".
    for (const Command& command : d_commands) {
        const quint16 code = command.d_code;
        switch (state) {
        case Outside:
            if (isCondition(code))
                state = InCondition;
            break;
        case InCondition:
            if (code == EndCondition)
                state = Outside;
            else if (code == Else)
                state = InAlternative;
            break;
        case InAlternative:
            if (code == EndCondition) {
                state = Outside;
            } else if (code == Else) {
                d_errorText = tr("Verschachtelter SONST-Abschnitt");
                return false;
            } else if (isCondition(code)) {
                d_errorText = tr("WENN in SONST-Abschnitt");
                return false;
            }
            break;
        }
    }
    return true;
}

int ParamEngine::setTargetApplication(const QByteArray& name, const QByteArray& path)
{
    // The path is cut at a NUL before the file is looked up.
    const QByteArray filePath = cutAtNul(path);
    if (!QFileInfo(IniFileParser::localPath(filePath)).isFile()) {
        // Without the file nothing can be loaded. The script in use stays for its own program, but
        // another program must never be typed with it: asking for another one leaves no script.
        if (cutAtNul(name) != cutAtNul(d_targetApplication)) {
            d_targetApplication = name;
            d_commands.clear();
        }
        return NoFile;
    }

    // From here on, each outcome, failures included, starts from an empty script.
    d_targetApplication = name;
    d_commands.clear();

    bool found = false;
    const QList<IniFileParser::Record> records = IniFileParser::GetSection(cutAtNul(name), filePath, &found);
    if (!found)
        return NoSection;
    if (records.isEmpty())
        return NoCommands;

    QList<QByteArray> lines;
    for (const IniFileParser::Record& record : records) {
        // Records that are filtered out are dropped without error. A section holding only such
        // records loads as an empty script and returns Ok.
        if (isScriptRecord(record))
            lines.append(record.d_value);
    }
    return loadScript(lines);
}

// A script that fails to load must not run in part: nothing is kept unless every line parses and the
// blocks are well formed.
int ParamEngine::loadScript(const QList<QByteArray>& lines)
{
    // Lines are parsed into a local list, so the first bad line returns before d_commands changes.
    // That line's reason stays in d_errorText.
    QList<Command> script;
    for (const QByteArray& line : lines) {
        const Command command = parseCommand(line);
        if (command.d_code == Invalid)
            return ScriptInvalid;
        script.append(command);
    }
    // checkScript reads d_commands, so the list is installed first and then cleared when its
    // blocks are rejected. An empty list loads as an empty script and returns Ok.
    d_commands = script;
    if (!checkScript()) {
        d_commands.clear();
        return ScriptInvalid;
    }
    return Ok;
}

bool ParamEngine::appendCommand(const QByteArray& line)
{
    // Blank lines are accepted and add nothing.
    if (line.trimmed().isEmpty())
        return true;
    const Command command = parseCommand(line);
    if (command.d_code == Invalid)
        return false;
    // Appended without checkScript, so the block structure of the grown script is not checked
    // here.
    d_commands.append(command);
    return true;
}

bool ParamEngine::checkCommand(const QByteArray& line)
{
    // Cleared first, so the text afterwards concerns only this line.
    d_errorText.clear();
    return parseCommand(line).d_code != Invalid;
}

int ParamEngine::setCommands(const QByteArray& text)
{
    d_errorText.clear();
    if (text.isEmpty())
        return NoCommands;
    // Lines ending in "\r\n" keep their '\r' here; the trims below remove it.
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray first = lines.first();
    // "prog:" may stand anywhere in the first line, in any case. Without it, NoFile is returned
    // and the previous target and script stay.
    const int prog = first.toLower().indexOf("prog:");
    if (prog < 0)
        return NoFile;
    // The name is whatever follows the five characters of "prog:", trimmed: "Prog: X" gives "X".
    d_targetApplication = first.mid(prog + 5).trimmed();
    d_commands.clear();

    QList<QByteArray> commands;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        QByteArray commandText;
        // For a "LineN=" line only the text after the first '=' counts, so "Line1=EVAL:=1" gives
        // "EVAL:=1". A "line" line without '=' is dropped, as are empty lines.
        if (line.toLower().startsWith("line")) {
            const int eq = line.indexOf('=');
            if (eq >= 0)
                commandText = line.mid(eq + 1).trimmed();
        } else {
            commandText = line.trimmed();
        }
        if (!commandText.isEmpty())
            commands.append(commandText);
    }
    return loadScript(commands);
}

// Writes to the debug log only. Each command appears under the first spelling of its code,
// followed by its argument when it has one.
void ParamEngine::prettyPrint(const QList<Command>& commands)
{
    qDebug() << "********** Start Commands";
    for (const Command& command : commands) {
        if (command.d_arg.isValid())
            qDebug() << keywordOf(command.d_code) << command.d_code << command.d_arg;
        else
            qDebug() << keywordOf(command.d_code) << command.d_code;
    }
    qDebug() << "********** End Commands";
}
