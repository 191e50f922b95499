// Running a loaded script on one recognised input: selecting the blocks that apply, evaluating their
// conditions, and turning the commands into key events, pauses and clipboard contents.
#include "BaseLetters.h"
#include "KeyEvent.h"
#include "ParamEngine.h"
#include "ScriptFunctions.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <duktape.h>

namespace {

enum : quint16
{
    WennQrCode = 5,
    WennQrBcd = 6,
    WennQrBv01 = 7,
    WennQrNv01 = 8,
    WennSpc = 9,
    WennSpc0100 = 10,
    WennSpc0200 = 11,
    WennIban = 12,
    WennText = 13,
    WennEsrPruefungOk = 29,
};

bool isQrCondition(quint16 code)
{
    return code >= WennQrCode && code <= WennSpc0200;
}

bool isIbanCondition(quint16 code)
{
    return code == WennIban;
}

bool isTextCondition(quint16 code)
{
    return code == WennText;
}

// Control and format characters (U+007F..U+009F, the soft hyphen) cannot be typed; each becomes one
// blank. A letter beyond Latin-1 is typed as its base letters; any other character beyond Latin-1
// becomes one blank too (one for a character beyond the BMP, which is two UTF-16 units).
QString cleanQrLine(const QString& line)
{
    QString clean;
    clean.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        char32_t ucs = c.unicode();
        if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate())
            ucs = QChar::surrogateToUcs4(c, line.at(++i));
        if (ucs > 0xFF) {
            const QString base = BaseLetters::of(ucs);
            clean += base.isEmpty() ? QStringLiteral(" ") : base;
            continue;
        }
        const QChar::Category category = c.category();
        if (ucs < 0x20 || category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Other_NotAssigned)
            clean += QLatin1Char(' ');
        else
            clean += c;
    }
    return clean;
}

// The participant number with a separator before the characters at the given positions.
QList<QByteArray> splitAt(const QByteArray& text, std::initializer_list<int> positions)
{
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

// ---- entry points ------------------------------------------------------------------------------------

int ParamEngine::runQrCode(const QString& payload)
{
    beginRun();
    return endRun(qrRun(payload));
}

int ParamEngine::runCodeline(const QByteArray& line)
{
    beginRun();
    return endRun(codelineRun(line));
}

int ParamEngine::runIban(const QByteArray& iban)
{
    beginRun();
    return endRun(ibanRun(iban));
}

int ParamEngine::runFreeText(const QString& text)
{
    beginRun();
    return endRun(freeTextRun(text));
}

int ParamEngine::qrRun(const QString& payload)
{
    clearData();
    if (d_commands.isEmpty())
        return 3;
    const QList<Command> blocks = filterCommands(isQrCondition);
    if (blocks.isEmpty()) {
        d_errorText = tr("Für die gewählte Kreditoren-Software sind keine QR Codes konfiguriert.");
        return 2;
    }
    if (payload.isEmpty()) {
        d_errorText = tr("Es konnte kein QR Code gefunden werden.");
        return 2;
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString& line : payload.split(lineBreak))
        d_qrLines.append(cleanQrLine(line));
    ScriptFunctions::s_qrLines = d_qrLines;

    if (!executeCommands(blocks))
        return 2;
    // Without a condition that held, nothing can have been output (every command of a QR run lies in
    // a block); typing nothing must not sound like success.
    if (!d_conditionHeld) {
        d_errorText = tr("Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert.");
        return 2;
    }
    return 0;
}

int ParamEngine::codelineRun(const QByteArray& line)
{
    clearData();
    const int interpreted = d_beleg.interpretiereKodierZeile(line);
    if (interpreted == EsrBeleg::LayoutUnbekannt || interpreted == EsrBeleg::PruefungFehlgeschlagen)
        return interpreted;
    if (d_commands.isEmpty())
        return 3;

    ScriptFunctions::s_belegArtCode = d_beleg.d_belegArtCode;
    ScriptFunctions::s_betrag = d_beleg.d_akz.d_betrag;
    ScriptFunctions::s_referenzNr = d_beleg.d_akz.d_referenzNr;
    ScriptFunctions::s_pzBetrag = d_beleg.d_pzBetrag;
    ScriptFunctions::s_teilnehmerNr.clear();
    ScriptFunctions::s_clearingNr.clear();
    if (!d_beleg.GetTeilnehmerNrFormat(false).isEmpty())
        ScriptFunctions::s_teilnehmerNr = d_beleg.d_akz.d_teilnehmerNummer;
    else
        ScriptFunctions::s_clearingNr = d_beleg.d_akz.d_teilnehmerNummer;
    ScriptFunctions::s_belegTyp = d_beleg.d_belegTyp;

    return executeCommands(d_commands) ? 0 : 5;
}

int ParamEngine::ibanRun(const QByteArray& iban)
{
    clearData();
    const QList<Command> blocks = filterCommands(isIbanCondition);
    if (blocks.isEmpty()) {
        sendString(iban);
        return 0;
    }
    d_iban = iban;
    ScriptFunctions::s_iban = iban;
    return executeCommands(blocks) ? 0 : 2;
}

int ParamEngine::freeTextRun(const QString& text)
{
    clearData();
    const QList<Command> blocks = filterCommands(isTextCondition);
    if (blocks.isEmpty()) {
        executePlainText(text, true);
        return 0;
    }
    d_freeText = text;
    ScriptFunctions::s_freeText = text.toUtf8();
    return executeCommands(blocks) ? 0 : 2;
}

void ParamEngine::clearData()
{
    d_errorText.clear();
    d_qrLines.clear();
    d_iban.clear();
    d_freeText.clear();
    // An unfinished clipboard block of an earlier run must not swallow this run's output.
    d_clipMode = false;
    d_clipText.clear();
    d_conditionHeld = false;
    ScriptFunctions::clear();
}

// ---- collecting a run's events ----------------------------------------------------------------------

void ParamEngine::beginRun()
{
    d_collecting = true;
    d_pendingEvents.clear();
    d_keysDown.clear();
}

int ParamEngine::endRun(int result)
{
    if (result == 0) {
        // A modifier left pressed would stay down in the payment program after the run.
        while (!d_keysDown.isEmpty()) {
            sendEvent(KeyEvent::KeyUp, d_keysDown.last());
            sendPause(delayInForce() / 2, false);
        }
    }
    d_collecting = false;
    const QList<PendingEvent> events = result == 0 ? d_pendingEvents : QList<PendingEvent>();
    d_pendingEvents.clear();
    d_keysDown.clear();
    for (const PendingEvent& event : events) {
        if (event.clipboard)
            emit emitClipboard(event.mimeType, event.utf8);
        else
            emit emitKeyEvent(event.kind, event.load);
    }
    return result;
}

void ParamEngine::sendEvent(int kind, int load)
{
    if (!d_collecting) {
        emit emitKeyEvent(kind, load);
        return;
    }
    if (kind == KeyEvent::KeyDown && !d_keysDown.contains(load))
        d_keysDown.append(load);
    else if (kind == KeyEvent::KeyUp)
        d_keysDown.removeAll(load);
    PendingEvent event;
    event.kind = kind;
    event.load = load;
    d_pendingEvents.append(event);
}

// The clipboard is written where the write stands among the keys, not while the run is built: a
// paste must paste the text of its own block, not of a later one.
void ParamEngine::sendClipboard(const QString& mimeType, const QString& text)
{
    if (!d_collecting) {
        emit emitClipboard(mimeType, text.toUtf8());
        return;
    }
    PendingEvent event;
    event.clipboard = true;
    event.mimeType = mimeType;
    event.utf8 = text.toUtf8();
    d_pendingEvents.append(event);
}

int ParamEngine::delayInForce() const
{
    return std::max(d_delay, d_minDelay);
}

// ---- delays -------------------------------------------------------------------------------------------

void ParamEngine::setMinDelay(int ms)
{
    d_minDelay = ms;
    sendEvent(KeyEvent::SpeedHint, std::max(d_delay, ms) / 2);
}

void ParamEngine::setDelay(int ms)
{
    d_delay = ms;
    sendEvent(KeyEvent::SpeedHint, std::max(ms, d_minDelay) / 2);
}

void ParamEngine::signalDelay()
{
    sendEvent(KeyEvent::SpeedHint, delayInForce() / 2);
}

// A forced pause (DELAY) goes out whatever the delays; the pauses after characters and keys only while
// a delay is in force.
void ParamEngine::sendPause(int ms, bool force)
{
    if (force || pausesOn())
        sendEvent(KeyEvent::Pause, ms);
}

// ---- blocks and conditions ----------------------------------------------------------------------------

QList<ParamEngine::Command> ParamEngine::filterCommands(bool (*predicate)(quint16 code)) const
{
    enum
    {
        Outside,
        InBlock,
        InAlternative
    } state = Outside;
    QList<Command> taken;
    for (const Command& command : d_commands) {
        switch (state) {
        case Outside:
            if (predicate(command.d_code)) {
                taken.append(command);
                state = InBlock;
            }
            break;
        case InBlock:
            if (command.d_code == Else) {
                state = InAlternative;
            } else {
                taken.append(command);
                if (command.d_code == EndCondition)
                    state = Outside;
            }
            break;
        case InAlternative:
            if (command.d_code == EndCondition) {
                taken.append(command);
                state = Outside;
            }
            break;
        }
    }
    return taken;
}

bool ParamEngine::executeCommands(const QList<Command>& commands)
{
    d_delay = 0;
    sendEvent(KeyEvent::SpeedHint, std::max(d_minDelay, 0) / 2);

    bool active = true;
    bool matched = false;
    for (const Command& command : commands) {
        const quint16 code = command.d_code;
        if (isCondition(code)) {
            if (!matched) {
                active = matched = checkCondition(code);
                d_conditionHeld = d_conditionHeld || active;
            }
        } else if (code == EndCondition) {
            active = true;
            matched = false;
        } else if (code == Else) {
            active = !active;
            matched = false;
        } else if (active) {
            if (code == Delay)
                sendPause(static_cast<int>(command.d_arg.toUInt()), true);
            if (!executeCommand(command))
                return false;
        }
    }
    return true;
}

bool ParamEngine::checkCondition(quint16 code) const
{
    const QString first = d_qrLines.value(0);
    const bool spc = d_qrLines.size() >= 2 && first == QLatin1String("SPC");
    switch (code) {
    case WennQrCode:
        return !d_qrLines.isEmpty();
    case WennQrBcd:
        return !d_qrLines.isEmpty() && first == QLatin1String("BCD");
    case WennQrBv01:
        return !d_qrLines.isEmpty() && first == QLatin1String("BV01");
    case WennQrNv01:
        return !d_qrLines.isEmpty() && first == QLatin1String("NV01");
    case WennSpc:
        return !d_qrLines.isEmpty() && first == QLatin1String("SPC");
    case WennSpc0100:
        return spc && d_qrLines.at(1) == QLatin1String("0100");
    case WennSpc0200:
        return spc && d_qrLines.at(1) == QLatin1String("0200");
    case WennIban:
        return !d_iban.isEmpty();
    case WennText:
        return !d_freeText.isEmpty();
    case WennEsrPruefungOk:
        return d_beleg.isValid();
    default:
        break;
    }
    // Codes 14 to 28 name one slip type each, in this order.
    static const EsrBeleg::BelegTyp types[] = {
        EsrBeleg::Esr_9_16,      EsrBeleg::Esr_9_27,       EsrBeleg::Esr_9_16_Plus,
        EsrBeleg::Esr_9_27_Plus, EsrBeleg::Esr_5_15,       EsrBeleg::Esr_5_15_Plus,
        EsrBeleg::Rot_9_27,      EsrBeleg::Rot_9_0,        EsrBeleg::Euro,
        EsrBeleg::Euro_Plus,     EsrBeleg::Euro_Post,      EsrBeleg::Euro_Bank,
        EsrBeleg::Euro_9_16,     EsrBeleg::Euro_9_16_Plus, EsrBeleg::Euro_Gutschrift_Plus,
    };
    if (code >= 14 && code <= 28)
        return d_beleg.d_belegTyp == types[code - 14];
    return false;
}

// ---- commands -----------------------------------------------------------------------------------------

bool ParamEngine::executeSingleCommand(const QByteArray& line)
{
    if (line.trimmed().isEmpty())
        return true;
    d_delay = 0;
    sendEvent(KeyEvent::SpeedHint, std::max(d_minDelay, 0) / 2);
    const Command command = parseCommand(line);
    if (command.d_code == Invalid)
        return false;
    return executeCommand(command);
}

bool ParamEngine::checkCodeLine(const QByteArray& line)
{
    return d_beleg.interpretiereKodierZeile(line) == EsrBeleg::Gueltig;
}

bool ParamEngine::executeCommand(const Command& command)
{
    using namespace KeyEvent;
    const quint16 code = command.d_code;
    switch (code) {
    case String:
        sendString(command.d_arg.toByteArray());
        return true;
    case Delay: // the run loop emits its pause
        return true;
    case Eval:
        return evaluate(command.d_arg.toByteArray());
    case 57:
    case 58:
    case 59:
    case 60:
    case 61:
    case 62: {
        static const int delays[] = {10, 20, 25, 33, 50, 100};
        d_delay = delays[code - 57];
        sendEvent(SpeedHint, delayInForce() / 2);
        return true;
    }
    case 64:
        pressKey(Enter);
        return true;
    case 65:
    case 66:
        pressKey(Return);
        return true;
    case 67:
        pressKey(Escape);
        return true;
    case 68:
        pressKey(Tab);
        return true;
    case 69:
        for (int i = 0; i < 5; ++i)
            pressKey(Tab);
        return true;
    case 70:
    case 71:
    case 72:
    case 73:
    case 74:
    case 75:
    case 76:
        pressKey(Home + (code - 70));
        return true;
    case 77:
        pressKey(ControlL);
        return true;
    case 78:
        pressKey(ControlR);
        return true;
    case 79:
    case 80:
    case 81:
    case 82:
        pressKey(CursorDown + (code - 79));
        return true;
    case 83:
    case 84:
        sendKey(code == 83, Control);
        return true;
    case 85:
    case 86:
        sendKey(code == 85, KeyEvent::Command);
        return true;
    case 87:
    case 88:
        sendKey(code == 87, Shift);
        return true;
    case 89:
    case 90:
        for (int i = 0; i < (code == 89 ? 1 : 5); ++i) {
            sendKey(true, Shift);
            pressKey(Tab);
            sendKey(false, Shift);
        }
        return true;
    case 91:
    case 92:
        sendKey(code == 91, Alt);
        return true;
    case 93:
    case 94:
        sendKey(code == 93, Alt);
        sendKey(code == 93, Control);
        return true;
    case 107:
        sendChar(' ');
        return true;
    case 108:
        d_clipMode = true;
        d_clipText.clear();
        return true;
    case CommitCb:
        sendClipboard(QString::fromLatin1(command.d_arg.toByteArray()), d_clipText);
        d_clipMode = false;
        d_clipText.clear();
        return true;
    case 110:
        sendKey(true, KeyEvent::Command);
        sendChar('v');
        sendKey(false, KeyEvent::Command);
        return true;
    default:
        break;
    }
    if (code >= 95 && code <= 106) {
        pressKey(F1 + (code - 95));
        return true;
    }
    if (code >= 32 && code <= 56)
        executeField(code);
    // Conditions, block ends and BREMSEALLES produce nothing here.
    return true;
}

bool ParamEngine::evaluate(const QByteArray& expression)
{
    if (!d_jsContext) {
        d_errorText = tr("Der Script-Interpreter ist nicht bereit");
        return false;
    }
    const int nul = expression.indexOf('\0');
    const QByteArray source = QString::fromLatin1(nul < 0 ? expression : expression.left(nul)).toUtf8();
    const bool failed = duk_peval_lstring(d_jsContext, source.constData(), static_cast<duk_size_t>(source.size())) != 0;
    const QString value = QString::fromUtf8(duk_safe_to_string(d_jsContext, -1));
    duk_pop(d_jsContext);
    if (failed) {
        d_errorText = tr("Fehler in Ausdruck \"%1\": %2").arg(QString::fromLatin1(expression), value);
        return false;
    }
    sendString(value.toLatin1());
    return true;
}

void ParamEngine::executeField(quint16 code)
{
    const EsrBeleg& b = d_beleg;
    const EsrBeleg::BelegTyp type = b.d_belegTyp;
    const QByteArray& line = b.d_kodierZeile;
    const QByteArray& amount = b.d_akz.d_betrag;
    const QByteArray& tn = b.d_akz.d_teilnehmerNummer;
    const bool clearingType = type == EsrBeleg::Rot_9_27 || type == EsrBeleg::Euro_Bank;
    const bool classicType = type >= EsrBeleg::Esr_9_27 && type <= EsrBeleg::Rot_9_0;

    switch (code) {
    case 32:
        sendString(line);
        break;
    case 33: {
        QByteArray compact = line;
        sendString(compact.replace(' ', QByteArray()));
        break;
    }
    case 34: {
        QByteArray digits;
        for (char c : line) {
            if (c >= '0' && c <= '9')
                digits += c;
        }
        sendString(digits);
        break;
    }
    case 35:
        sendString(amount);
        break;
    case 36: {
        QByteArray comma = amount;
        sendString(comma.replace('.', ','));
        break;
    }
    case 37:
        if (!amount.isEmpty())
            sendString(amount.rightJustified(type == EsrBeleg::Esr_5_15 ? 10 : 11, '0'));
        break;
    case 38: {
        const int dot = amount.indexOf('.');
        sendString(dot < 0 ? amount : amount.left(dot));
        break;
    }
    case 39: {
        const int dot = amount.indexOf('.');
        if (dot >= 0)
            sendString(amount.mid(dot + 1));
        break;
    }
    case 40:
        sendString(b.d_akz.d_referenzNr);
        break;
    case 41:
        sendString(tn);
        break;
    case 42:
        sendString(b.GetTeilnehmerNrFormat(false));
        break;
    case 43:
        sendString(b.GetTeilnehmerNrFormat(true));
        break;
    case 44:
        if (type == EsrBeleg::Esr_5_15 || type == EsrBeleg::Esr_5_15_Plus) {
            sendString(tn);
        } else if (!clearingType) {
            const QList<QByteArray> parts = splitAt(tn, {2, 8});
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    pressKey(KeyEvent::Tab);
                sendString(parts.at(i));
            }
        }
        break;
    case 45:
        if (clearingType)
            sendString(tn.mid(2, 5));
        break;
    case 46:
        if (clearingType) {
            const QList<QByteArray> parts = splitAt(tn, {2, 7});
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    pressKey(KeyEvent::Tab);
                sendString(parts.at(i));
            }
        }
        break;
    case 47:
        if (type == EsrBeleg::Rot_9_27)
            sendString(splitAt(tn, {2, 8}).join('-'));
        break;
    case 48:
        sendString(b.d_belegArtCode);
        break;
    case 49:
        sendString(b.d_pzBetrag);
        break;
    case 50:
        sendString(b.d_pzGesamt);
        break;
    case 51:
        if (classicType)
            sendChar("24135678"[type - 1]);
        break;
    case 52:
        if (classicType)
            sendChar("33221144"[type - 1]);
        break;
    case 53:
        if (classicType)
            sendChar("BDACEFGH"[type - 1]);
        break;
    case 54: {
        const QByteArray& ref = b.d_akz.d_referenzNr;
        int head = 0;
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
        sendString(groups.join('\n'));
        break;
    }
    case 55:
        if (type == EsrBeleg::Esr_9_16 || type == EsrBeleg::Euro_9_16)
            sendString(line.left(12));
        break;
    case 56:
        if (type == EsrBeleg::Esr_5_15)
            sendString(line.mid(1, 15));
        break;
    default:
        break;
    }
}

// ---- output primitives --------------------------------------------------------------------------------

void ParamEngine::sendString(const QByteArray& text)
{
    if (d_clipMode) {
        const int nul = text.indexOf('\0');
        d_clipText += QString::fromLatin1(nul < 0 ? text : text.left(nul));
        return;
    }
    QByteArray normalised = text;
    normalised.replace("\r\n", "\n").replace('\r', '\n');
    for (char c : normalised) {
        if (c == '\n')
            pressKey(KeyEvent::Return);
        else
            sendChar(c);
    }
}

void ParamEngine::sendChar(char c)
{
    if (d_clipMode) {
        d_clipText += QChar::fromLatin1(c);
        return;
    }
    sendEvent(KeyEvent::Character, KeyEvent::characterLoad(static_cast<unsigned char>(c)));
    sendPause(delayInForce(), false);
}

void ParamEngine::sendKey(bool down, int key)
{
    if (d_clipMode) {
        // Collected text keeps only what the keys would have produced in a text field.
        if (down && (key == KeyEvent::Return || key == KeyEvent::Enter))
            d_clipText += QLatin1Char('\n');
        else if (down && key == KeyEvent::Tab)
            d_clipText += QLatin1Char('\t');
        return;
    }
    sendEvent(down ? KeyEvent::KeyDown : KeyEvent::KeyUp, key);
    sendPause(delayInForce() / 2, false);
}

void ParamEngine::pressKey(int key)
{
    sendKey(true, key);
    sendKey(false, key);
}

void ParamEngine::executePlainText(const QString& text, bool viaClipboard)
{
    if (text.isEmpty())
        return;
    if (viaClipboard) {
        sendClipboard(QString(), text);
        sendKey(true, KeyEvent::Command);
        sendChar('v');
        sendKey(false, KeyEvent::Command);
        return;
    }
    QByteArray latin1;
    for (const QChar c : text)
        latin1 += c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : ' ';
    if (latin1.size() != text.size())
        qWarning() << "ParamEngine::executePlainText: latin1 has different size" << text << latin1;
    sendString(latin1);
}
