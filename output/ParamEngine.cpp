#include "ParamEngine.h"

#include "IniFileParser.h"
#include "KeyEvent.h"
#include "ScriptFunctions.h"

#include <QDebug>
#include <QFileInfo>

#include <duktape.h>
#include <limits>

const char* const ParamEngine::s_keyName[KeyEvent::KeyNameCount] = {
#define DORVEX_KEY_NAME(name, layerKey) #name,
    DORVEX_KEY_TABLE(DORVEX_KEY_NAME)
#undef DORVEX_KEY_NAME
};

// Keywords are matched after upper-casing; the dots belong to the keyword. Four codes have two
// spellings, kept for scripts written with either.
const ParamEngine::Keyword ParamEngine::s_commands[] = {
    {"PROG", 1},
    {"STRING", 2},
    {"DELAY", 3},
    {"EVAL", 4},
    {"WENN_QR_CODE...", 5},
    {"WENN_QR_BCD...", 6},
    {"WENN_QR_BV01...", 7},
    {"WENN_QR_NV01...", 8},
    {"WENN_SPC...", 9},
    {"WENN_SPC_0100...", 10},
    {"WENN_SPC_0200...", 11},
    {"WENN_IBAN...", 12},
    {"WENN_TEXT...", 13},
    {"WENN_ESR_16_9...", 14},
    {"WENN_ESR_27_9...", 15},
    {"WENN_ESR_16_9_PLUS...", 16},
    {"WENN_ESR_27_9_PLUS...", 17},
    {"WENN_ESR_15_5...", 18},
    {"WENN_ESR_15_5_PLUS...", 19},
    {"WENN_ROTER_27_9...", 20},
    {"WENN_ROTER_0_9...", 21},
    {"WENN_EURO_27_9...", 22},
    {"WENN_EURO_27_9_PLUS...", 23},
    {"WENN_EURO_POST...", 24},
    {"WENN_EURO_BANK...", 25},
    {"WENN_ESR_16_9_EURO...", 26},
    {"WENN_ESR_16_9_EURO_PLUS...", 27},
    {"WENN_ESR_EURO_GUTSCHEIN_PLUS...", 28},
    {"WENN_ESR_PRUEFUNG_OK...", 29},
    {"...BEDINGUNG_AUFHEBEN", 30},
    {"...SONST...", 31},
    {"KOMPLETTEKODIERZEILE", 32},
    {"KOMPLETTEKODIERZEILEOHNELEERZEICHEN", 33},
    {"KOMPLETTEKODIERZEILENURZIFFERN", 34},
    {"PUNKTBETRAG", 35},
    {"KOMMABETRAG", 36},
    {"PUNKTBETRAGMITVORNULLEN", 37},
    {"FRANKENBETRAG", 38},
    {"RAPPENBETRAG", 39},
    {"REFERENZNR", 40},
    {"TEILNEHMERNR", 41},
    {"TEILNEHMERNRFORMAT", 42},
    {"TEILNEHMERNRFORMATNN", 43},
    {"TEILNEHMERNRFORMATMITTABULATOR", 44},
    {"CLEARINGNR", 45},
    {"CLEARINGNRFORMATMITTABULATOR", 46},
    {"SPEZIAL_FUNKTION_VRSG_MINUS", 47},
    {"BELEGARTENCODE", 48},
    {"PRUEFZIFFERBETRAG_BELEGARTENCODE", 49},
    {"PRUEFZIFFERGESAMT(NUR15_5)", 50},
    {"ESR_TYP_NORMAL", 51},
    {"ESR_TYP_UMSETZUNG1", 52},
    {"ESR_TYP_UMSETZUNG2", 53},
    {"SPEZIAL_FUNKTION_5", 54},
    {"BC_BETRAG_BEI_16_9", 55},
    {"P4_K_BC_BETRAG_BEI_15_5", 56},
    {"AUSGABE100ZEICHENPROSEC", 57},
    {"AUSGABE50ZEICHENPROSEC", 58},
    {"AUSGABE40ZEICHENPROSEC", 59},
    {"AUSGABE30ZEICHENPROSEC", 60},
    {"AUSGABE20ZEICHENPROSEC", 61},
    {"AUSGABE10ZEICHENPROSEC", 62},
    {"BREMSEALLES", 63},
    {"ENTER", 64},
    {"RETURN", 65},
    {"ENTER2", 66},
    {"ESCAPE", 67},
    {"TAB", 68},
    {"5*TAB", 69},
    {"TAB_5", 69},
    {"HOME", 70},
    {"END", 71},
    {"INSERT", 72},
    {"DELETE", 73},
    {"BACKSPACE", 74},
    {"PAGEUP", 75},
    {"PAGEDOWN", 76},
    {"LEFT_CONTROL", 77},
    {"LEFTCONTROL", 77},
    {"RIGHT_CONTROL", 78},
    {"RIGHTCONTROL", 78},
    {"CURSORNACHUNTEN", 79},
    {"CURSORNACHOBEN", 80},
    {"CURSORNACHLINKS", 81},
    {"CURSORNACHRECHTS", 82},
    {"CONTROL_DOWN", 83},
    {"CONTROL_UP", 84},
    {"COMMAND_DOWN", 85},
    {"COMMAND_UP", 86},
    {"SHIFT_DOWN", 87},
    {"SHIFT_UP", 88},
    {"SHIFT_TAB", 89},
    {"5*SHIFT_TAB", 90},
    {"SHIFT_TAB_5", 90},
    {"ALT_DOWN", 91},
    {"ALT_UP", 92},
    {"ALTGR_DOWN", 93},
    {"ALTGR_UP", 94},
    {"F1", 95},
    {"F2", 96},
    {"F3", 97},
    {"F4", 98},
    {"F5", 99},
    {"F6", 100},
    {"F7", 101},
    {"F8", 102},
    {"F9", 103},
    {"F10", 104},
    {"F11", 105},
    {"F12", 106},
    {"SPACE", 107},
    {"BEGINCB", 108},
    {"COMMITCB", 109},
    {"PASTE", 110},
};
const int ParamEngine::s_commandCount = sizeof(s_commands) / sizeof(s_commands[0]);
static_assert(sizeof(ParamEngine::s_commands) / sizeof(ParamEngine::s_commands[0]) == 114,
              "every keyword spelling has its row");

QHash<QByteArray, quint16> ParamEngine::s_commandHash;

namespace {

QByteArray cutAtNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// Digits, optionally led by '+', that fit the int load of a Pause event; nothing else. A larger value
// would arrive in the key-event stream as a negative pause.
bool parseMilliseconds(const QByteArray& text, uint& value)
{
    int i = text.startsWith('+') ? 1 : 0;
    if (i >= text.size())
        return false;
    quint64 number = 0;
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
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
    if (!record.d_key.isEmpty() && !record.d_key.toLower().startsWith("line"))
        return false;
    return !record.d_value.toLower().startsWith("prog:");
}

} // namespace

ParamEngine::ParamEngine(QObject* parent) : QObject(parent)
{
    d_jsContext = duk_create_heap_default();
    if (d_jsContext)
        ScriptFunctions::registerFunctions(d_jsContext);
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
    keyword = keyword.trimmed().toUpper();
    argument = argument.trimmed();

    Command command;
    const auto it = s_commandHash.constFind(keyword);
    if (it == s_commandHash.constEnd()) {
        d_errorText = tr("Unbekannter Befehl: %1").arg(QString::fromLatin1(keyword));
        return command;
    }
    const quint16 code = it.value();

    switch (code) {
    case Prog:
        d_errorText = tr("Ungültiger Befehl");
        return command;
    case String:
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
            const QByteArray source = QString::fromLatin1(cutAtNul(argument)).toUtf8();
            if (duk_pcompile_lstring(d_jsContext, 0, source.constData(), static_cast<duk_size_t>(source.size())) != 0) {
                const QString message = QString::fromUtf8(duk_safe_to_string(d_jsContext, -1));
                duk_pop(d_jsContext);
                d_errorText = tr("Ungültiger Ausdruck: %1").arg(message);
                return command;
            }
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
    const QByteArray filePath = cutAtNul(path);
    if (!QFileInfo(IniFileParser::localPath(filePath)).isFile()) {
        // Without the file nothing can be loaded. The script in use stays for its own program, but
        // another program must never be typed with it: asking for another one leaves no script.
        if (cutAtNul(name) != cutAtNul(d_targetApplication)) {
            d_targetApplication = name;
            d_commands.clear();
        }
        return 5;
    }

    d_targetApplication = name;
    d_commands.clear();

    bool found = false;
    const QList<IniFileParser::Record> records = IniFileParser::GetSection(cutAtNul(name), filePath, &found);
    if (!found)
        return 4;
    if (records.isEmpty())
        return 3;

    QList<QByteArray> lines;
    for (const IniFileParser::Record& record : records) {
        if (isScriptRecord(record))
            lines.append(record.d_value);
    }
    return loadScript(lines);
}

// A script that fails to load must not run in part: nothing is kept unless every line parses and the
// blocks are well formed.
int ParamEngine::loadScript(const QList<QByteArray>& lines)
{
    QList<Command> script;
    for (const QByteArray& line : lines) {
        const Command command = parseCommand(line);
        if (command.d_code == Invalid)
            return 2;
        script.append(command);
    }
    d_commands = script;
    if (!checkScript()) {
        d_commands.clear();
        return 2;
    }
    return 0;
}

bool ParamEngine::appendCommand(const QByteArray& line)
{
    if (line.trimmed().isEmpty())
        return true;
    const Command command = parseCommand(line);
    if (command.d_code == Invalid)
        return false;
    d_commands.append(command);
    return true;
}

bool ParamEngine::checkCommand(const QByteArray& line)
{
    d_errorText.clear();
    return parseCommand(line).d_code != Invalid;
}

int ParamEngine::setCommands(const QByteArray& text)
{
    d_errorText.clear();
    if (text.isEmpty())
        return 3;
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray first = lines.first();
    const int prog = first.toLower().indexOf("prog:");
    if (prog < 0)
        return 5;
    d_targetApplication = first.mid(prog + 5).trimmed();
    d_commands.clear();

    QList<QByteArray> commands;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        QByteArray commandText;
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
