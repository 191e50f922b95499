// Running a loaded script on one recognised input: selecting the blocks that apply, evaluating their
// conditions, and turning the commands into key events, pauses and clipboard contents.
#include "BaseLetters.h"
#include "KeyEvent.h"
#include "ParamEngine.h"
#include "Linvaro/QrBill.h"
#include "ScriptFunctions.h"
#include "Linvaro/SlipFields.h"

#include <QDebug>

#include <algorithm>
#include <duktape.h>

namespace {

bool isQrCondition(quint16 code)
{
    return code >= ParamEngine::FirstCondition && code <= ParamEngine::LastQrCondition;
}

bool isIbanCondition(quint16 code)
{
    return code == ParamEngine::WennIban;
}

bool isTextCondition(quint16 code)
{
    return code == ParamEngine::WennText;
}

} // namespace

// ---- entry points ------------------------------------------------------------------------------------

int ParamEngine::runQrCode(const QString& payload)
{
    // beginRun makes every event of the run wait in d_pendingEvents, and endRun sends them only if
    // the run returns Ok. The four entry points all use this pattern, so a run that fails part way
    // types nothing at all.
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
    // clearData comes first, so a failed run cannot leave earlier lines, an IBAN or free text for
    // the conditions of this run to see.
    clearData();
    if (d_commands.isEmpty())
        return NoScript;
    // Only the blocks opened by a QR condition are taken, with their end markers. Commands that
    // stand outside any block are not run on a QR code.
    const QList<Command> blocks = filterCommands(isQrCondition);
    if (blocks.isEmpty()) {
        d_errorText = tr("Für die gewählte Kreditoren-Software sind keine QR Codes konfiguriert.");
        return RunFailed;
    }
    if (payload.isEmpty()) {
        d_errorText = tr("Es konnte kein QR Code gefunden werden.");
        return RunFailed;
    }
    // Scripts read the lines as they show: letters beyond Latin-1 stay (a clipboard block carries them as
    // they are, and the keys take their base letters, sendText).
    const QrBill bill = QrBill::asShown(payload);
    // checkCondition reads these lines: the first line gives the format (SPC, BCD, BV01, NV01),
    // and the second line gives the SPC version.
    d_qrLines = bill.lines();
    // A bill cut short would type its first fields and skip the rest, and the user would take the
    // payment as entered.
    if (bill.isSpc() && bill.version() != QrBill::UnknownVersion && !bill.isComplete()) {
        d_errorText = tr("Der QR Code enthält keine vollständige QR-Rechnung. Es wurde nichts eingegeben.");
        return RunFailed;
    }
    // Expressions in the script read the lines through this static copy, so it must be set before
    // executeCommands.
    ScriptFunctions::s_qrLines = d_qrLines;

    // When executeCommands fails, the failing command has already set d_errorText (for example
    // evaluate), so none is set here.
    if (!executeCommands(blocks))
        return RunFailed;
    // Without a condition that held, nothing can have been output (every command of a QR run lies in
    // a block); typing nothing must not sound like success.
    if (!d_conditionHeld) {
        d_errorText = tr("Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert.");
        return RunFailed;
    }
    return Ok;
}

int ParamEngine::codelineRun(const QByteArray& line)
{
    clearData();
    // interpretiereKodierZeile fills d_beleg. An unknown layout and a failed check digit return
    // their own codes even when no script is loaded. Every other result goes on to the script.
    switch (d_beleg.interpretiereKodierZeile(line)) {
    case EsrBeleg::LayoutUnbekannt:
        return UnknownLayout;
    case EsrBeleg::PruefungFehlgeschlagen:
        return BadCheckDigit;
    default:
        break;
    }
    if (d_commands.isEmpty())
        return NoScript;

    // These statics are what script expressions read for the code line. ScriptFunctions::clear in
    // clearData has already reset them.
    ScriptFunctions::s_belegArtCode = d_beleg.d_belegArtCode;
    ScriptFunctions::s_betrag = d_beleg.d_akz.d_betrag;
    ScriptFunctions::s_referenzNr = d_beleg.d_akz.d_referenzNr;
    ScriptFunctions::s_pzBetrag = d_beleg.d_pzBetrag;
    ScriptFunctions::s_teilnehmerNr.clear();
    ScriptFunctions::s_clearingNr.clear();
    // A non-empty participant-number format means the number is a participant number; otherwise
    // the same field is given out as a clearing number. Exactly one of the two statics is filled,
    // because both were cleared just above.
    if (!d_beleg.GetTeilnehmerNrFormat(false).isEmpty())
        ScriptFunctions::s_teilnehmerNr = d_beleg.d_akz.d_teilnehmerNummer;
    else
        ScriptFunctions::s_clearingNr = d_beleg.d_akz.d_teilnehmerNummer;
    ScriptFunctions::s_belegTyp = d_beleg.d_belegTyp;

    // Unlike the QR, IBAN and text runs, a code-line run executes the whole script, including
    // commands outside any block.
    return executeCommands(d_commands) ? Ok : CodelineFailed;
}

int ParamEngine::ibanRun(const QByteArray& iban)
{
    clearData();
    // With no IBAN block, the IBAN is typed as it is and the run succeeds. This also happens when
    // no script is loaded, since there is no NoScript check here.
    const QList<Command> blocks = filterCommands(isIbanCondition);
    if (blocks.isEmpty()) {
        sendString(iban);
        return Ok;
    }
    // d_iban must be set before executing, because WennIban holds only while it is non-empty.
    d_iban = iban;
    ScriptFunctions::s_iban = iban;
    return executeCommands(blocks) ? Ok : RunFailed;
}

int ParamEngine::freeTextRun(const QString& text)
{
    clearData();
    const QList<Command> blocks = filterCommands(isTextCondition);
    if (blocks.isEmpty()) {
        // Free text without a text block is pasted through the clipboard (executePlainText with
        // viaClipboard), not typed.
        executePlainText(text, true);
        return Ok;
    }
    d_freeText = text;
    // Scripts get the free text as UTF-8, while the QR lines stay a QString list.
    ScriptFunctions::s_freeText = text.toUtf8();
    return executeCommands(blocks) ? Ok : RunFailed;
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
    // executeCommands sets d_conditionHeld whenever a condition holds; qrRun reads it to reject a
    // run that produced no output.
    d_conditionHeld = false;
    ScriptFunctions::clear();
}

// ---- collecting a run's events ----------------------------------------------------------------------

void ParamEngine::beginRun()
{
    // From here on, sendEvent and sendClipboard queue their output instead of emitting it, until
    // endRun.
    d_collecting = true;
    d_pendingEvents.clear();
    d_keysDown.clear();
}

int ParamEngine::endRun(int result)
{
    if (result == Ok) {
        // A modifier left pressed would stay down in the payment program after the run.
        while (!d_keysDown.isEmpty()) {
            sendEvent(KeyEvent::KeyUp, d_keysDown.last());
            sendPause(delayInForce() / 2, false);
        }
    }
    d_collecting = false;
    // On any result other than Ok the queue is dropped. For example, a script that types two
    // fields and then fails in an expression emits no key at all.
    const QList<PendingEvent> events = result == Ok ? d_pendingEvents : QList<PendingEvent>();
    d_pendingEvents.clear();
    d_keysDown.clear();
    // Events go out in the order they were queued, so clipboard writes stay between the same keys
    // as in the script.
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
    // Outside a run, for example when setDelay or executeSingleCommand is called directly, events
    // are emitted at once.
    if (!d_collecting) {
        emit emitKeyEvent(kind, load);
        return;
    }
    // d_keysDown holds each pressed key once, in pressing order, and KeyUp removes every entry of
    // that key; endRun uses this list to release what the script left down.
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

// The larger of the script's delay and the minimum wins. For example, d_delay 20 and d_minDelay 50
// give 50 ms.
int ParamEngine::delayInForce() const
{
    return std::max(d_delay, d_minDelay);
}

// ---- delays -------------------------------------------------------------------------------------------

void ParamEngine::setMinDelay(int ms)
{
    d_minDelay = ms;
    // The hint carries half the delay in force, the same value that sendKey waits after each key
    // event. For example, ms 40 with d_delay 10 gives a hint of 20.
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
    // A DELAY pause is sent even when pausesOn is false. The pauses after characters and keys
    // depend on pausesOn.
    if (force || pausesOn())
        sendEvent(KeyEvent::Pause, ms);
}

// ---- blocks and conditions ----------------------------------------------------------------------------

QList<ParamEngine::Command> ParamEngine::filterCommands(bool (*predicate)(quint16 code)) const
{
    // State machine: Outside until a command the predicate accepts opens a block. The block's
    // commands are then kept up to its EndCondition. An Else switches to InAlternative, which
    // drops everything up to EndCondition except the EndCondition itself. Example with
    // isIbanCondition on [WennIban, String a, Else, String b, EndCondition, String c] gives
    // [WennIban, String a, EndCondition].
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
    // Each run starts at full speed: the previous run's delay is dropped, and only the minimum
    // stays in force. std::max clamps a negative minimum to 0.
    d_delay = 0;
    sendEvent(KeyEvent::SpeedHint, std::max(d_minDelay, 0) / 2);

    // active decides whether commands run; matched records that a condition of the current block
    // already held. Consecutive conditions therefore act as alternatives. With [WennSpc0100,
    // WennSpc0200, String x] and version 0200, the first sets active false, and the second is
    // still checked and makes it true.
    bool active = true;
    bool matched = false;
    for (const Command& command : commands) {
        const quint16 code = command.d_code;
        if (isCondition(code)) {
            if (!matched) {
                active = matched = checkCondition(code);
                // d_conditionHeld only ever turns true during a run; qrRun reads it afterwards.
                d_conditionHeld = d_conditionHeld || active;
            }
        } else if (code == EndCondition) {
            active = true;
            matched = false;
        } else if (code == Else) {
            active = !active;
            matched = false;
        } else if (active) {
            // The DELAY pause is sent here and forced. executeCommand then returns true for Delay
            // without a second pause.
            if (code == Delay)
                sendPause(static_cast<int>(command.d_arg.toUInt()), true);
            // The first failing command ends the run, and the commands after it are not executed.
            if (!executeCommand(command))
                return false;
        }
    }
    return true;
}

bool ParamEngine::checkCondition(quint16 code) const
{
    const QString first = d_qrLines.value(0);
    // spc requires at least two lines, so the at(1) calls for the version checks cannot go out of
    // range.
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
    // The values set by other kinds of run are empty after clearData, so for example WennIban is
    // false during a QR or text run.
    case WennIban:
        return !d_iban.isEmpty();
    case WennText:
        return !d_freeText.isEmpty();
    case WennEsrPruefungOk:
        return d_beleg.isValid();
    case WennEsr16_9:
        return d_beleg.d_belegTyp == EsrBeleg::Esr_9_16;
    case WennEsr27_9:
        return d_beleg.d_belegTyp == EsrBeleg::Esr_9_27;
    case WennEsr16_9Plus:
        return d_beleg.d_belegTyp == EsrBeleg::Esr_9_16_Plus;
    case WennEsr27_9Plus:
        return d_beleg.d_belegTyp == EsrBeleg::Esr_9_27_Plus;
    case WennEsr15_5:
        return d_beleg.d_belegTyp == EsrBeleg::Esr_5_15;
    case WennEsr15_5Plus:
        return d_beleg.d_belegTyp == EsrBeleg::Esr_5_15_Plus;
    case WennRoter27_9:
        return d_beleg.d_belegTyp == EsrBeleg::Rot_9_27;
    case WennRoter0_9:
        return d_beleg.d_belegTyp == EsrBeleg::Rot_9_0;
    case WennEuro27_9:
        return d_beleg.d_belegTyp == EsrBeleg::Euro;
    case WennEuro27_9Plus:
        return d_beleg.d_belegTyp == EsrBeleg::Euro_Plus;
    case WennEuroPost:
        return d_beleg.d_belegTyp == EsrBeleg::Euro_Post;
    case WennEuroBank:
        return d_beleg.d_belegTyp == EsrBeleg::Euro_Bank;
    case WennEsr16_9Euro:
        return d_beleg.d_belegTyp == EsrBeleg::Euro_9_16;
    case WennEsr16_9EuroPlus:
        return d_beleg.d_belegTyp == EsrBeleg::Euro_9_16_Plus;
    case WennEsrEuroGutscheinPlus:
        return d_beleg.d_belegTyp == EsrBeleg::Euro_Gutschrift_Plus;
    // Codes that are not conditions never hold.
    default:
        break;
    }
    return false;
}

// ---- commands -----------------------------------------------------------------------------------------

bool ParamEngine::executeSingleCommand(const QByteArray& line)
{
    // A blank line succeeds without output. Otherwise the delay is reset exactly as at the start
    // of executeCommands.
    if (line.trimmed().isEmpty())
        return true;
    d_delay = 0;
    sendEvent(KeyEvent::SpeedHint, std::max(d_minDelay, 0) / 2);
    const Command command = parseCommand(line);
    // A line that parseCommand cannot read gives false, and nothing is sent.
    if (command.d_code == Invalid)
        return false;
    return executeCommand(command);
}

bool ParamEngine::checkCodeLine(const QByteArray& line)
{
    // Only the Gueltig result counts; an unknown layout, a failed check digit and any other result
    // give false.
    return d_beleg.interpretiereKodierZeile(line) == EsrBeleg::Gueltig;
}

bool ParamEngine::executeCommand(const Command& command)
{
    const quint16 code = command.d_code;
    switch (code) {
    case String:
        sendString(command.d_arg.toByteArray());
        return true;
    case Delay: // the run loop emits its pause
        return true;
    case Eval:
        return evaluate(command.d_arg.toByteArray());
    case Ausgabe100ZeichenProSec:
    case Ausgabe50ZeichenProSec:
    case Ausgabe40ZeichenProSec:
    case Ausgabe30ZeichenProSec:
    case Ausgabe20ZeichenProSec:
    case Ausgabe10ZeichenProSec: {
        // Milliseconds per character, in the order of the six codes.
        static const int delays[] = {10, 20, 25, 33, 50, 100};
        // The code's offset from Ausgabe100ZeichenProSec indexes the table, so the six codes must
        // stay consecutive in this order. For example, Ausgabe30ZeichenProSec is index 3, which
        // gives 33 ms per character.
        d_delay = delays[code - Ausgabe100ZeichenProSec];
        sendEvent(KeyEvent::SpeedHint, delayInForce() / 2);
        return true;
    }
    case PressEnter:
        pressKey(KeyEvent::Enter);
        return true;
    case PressReturn:
    case PressEnter2:
        pressKey(KeyEvent::Return);
        return true;
    case PressEscape:
        pressKey(KeyEvent::Escape);
        return true;
    case PressTab:
        pressKey(KeyEvent::Tab);
        return true;
    case PressTab5:
        for (int i = 0; i < 5; ++i)
            pressKey(KeyEvent::Tab);
        return true;
    case PressHome:
        pressKey(KeyEvent::Home);
        return true;
    case PressEnd:
        pressKey(KeyEvent::End);
        return true;
    case PressInsert:
        pressKey(KeyEvent::Insert);
        return true;
    case PressDelete:
        pressKey(KeyEvent::Delete);
        return true;
    case PressBackspace:
        pressKey(KeyEvent::Backspace);
        return true;
    case PressPageUp:
        pressKey(KeyEvent::PageUp);
        return true;
    case PressPageDown:
        pressKey(KeyEvent::PageDown);
        return true;
    case PressLeftControl:
        pressKey(KeyEvent::ControlL);
        return true;
    case PressRightControl:
        pressKey(KeyEvent::ControlR);
        return true;
    case PressCursorDown:
        pressKey(KeyEvent::CursorDown);
        return true;
    case PressCursorUp:
        pressKey(KeyEvent::CursorUp);
        return true;
    case PressCursorLeft:
        pressKey(KeyEvent::CursorLeft);
        return true;
    case PressCursorRight:
        pressKey(KeyEvent::CursorRight);
        return true;
    case ControlDown:
    case ControlUp:
        // Each Down/Up pair shares one case: the key goes down for the Down code and up for the Up
        // code.
        sendKey(code == ControlDown, KeyEvent::Control);
        return true;
    case CommandDown:
    case CommandUp:
        sendKey(code == CommandDown, KeyEvent::Command);
        return true;
    case ShiftDown:
    case ShiftUp:
        sendKey(code == ShiftDown, KeyEvent::Shift);
        return true;
    case PressShiftTab:
    case PressShiftTab5:
        // Shift is pressed and released around every Tab, once for PressShiftTab and five times
        // for PressShiftTab5.
        for (int i = 0; i < (code == PressShiftTab ? 1 : 5); ++i) {
            sendKey(true, KeyEvent::Shift);
            pressKey(KeyEvent::Tab);
            sendKey(false, KeyEvent::Shift);
        }
        return true;
    case AltDown:
    case AltUp:
        sendKey(code == AltDown, KeyEvent::Alt);
        return true;
    case AltGrDown:
    case AltGrUp:
        // AltGr is sent as Alt together with Control. Both go down, or both go up with Alt
        // released first.
        sendKey(code == AltGrDown, KeyEvent::Alt);
        sendKey(code == AltGrDown, KeyEvent::Control);
        return true;
    case PressF1:
    case PressF2:
    case PressF3:
    case PressF4:
    case PressF5:
    case PressF6:
    case PressF7:
    case PressF8:
    case PressF9:
    case PressF10:
    case PressF11:
    case PressF12:
        // The twelve codes and the twelve keys run in the same order.
        pressKey(KeyEvent::F1 + (code - PressF1));
        return true;
    case Space:
        sendChar(' ');
        return true;
    case BeginCb:
        // From BeginCb on, sendString, sendText, sendChar and sendKey append to d_clipText instead
        // of producing key events. Text collected by an earlier, uncommitted block is dropped.
        d_clipMode = true;
        d_clipText.clear();
        return true;
    case CommitCb:
        // The command's argument is the MIME type, read as Latin-1. The clipboard write is queued
        // at this point among the keys, and output after CommitCb is typed again.
        sendClipboard(QString::fromLatin1(command.d_arg.toByteArray()), d_clipText);
        d_clipMode = false;
        d_clipText.clear();
        return true;
    case PressPaste:
        sendKey(true, KeyEvent::Command);
        sendChar('v');
        sendKey(false, KeyEvent::Command);
        return true;
    default:
        break;
    }
    // The code-line fields; conditions, block ends and BREMSEALLES produce nothing here.
    executeField(code);
    return true;
}

bool ParamEngine::evaluate(const QByteArray& expression)
{
    // Without an expression engine, the expression fails with an error text instead of being
    // skipped.
    if (!d_jsContext) {
        d_errorText = tr("Der Script-Interpreter ist nicht bereit");
        return false;
    }
    // The expression ends at its first NUL byte, and its Latin-1 bytes are turned into UTF-8 for
    // the engine. For example, the bytes "1+1", a NUL, then "x" evaluate "1+1".
    const int nul = expression.indexOf('\0');
    const QByteArray source = QString::fromLatin1(nul < 0 ? expression : expression.left(nul)).toUtf8();
    // The string conversion can run script code too (an object's toString), so the guard covers it.
    d_expressionGuard.arm();
    // duk_peval_lstring returns 0 on success, and leaves exactly one value on the stack either
    // way: the result or the error.
    const bool failed = duk_peval_lstring(d_jsContext, source.constData(), static_cast<duk_size_t>(source.size())) != 0;
    duk_size_t length = 0;
    // duk_safe_to_lstring converts that value without throwing, so an error object becomes its
    // message text.
    const char* text = duk_safe_to_lstring(d_jsContext, -1, &length);
    d_expressionGuard.disarm();
    // The size test uses the full length, even though the copy below is cut to ResultLimit.
    const bool tooLarge = length > static_cast<duk_size_t>(ExpressionGuard::ResultLimit);
    // Only a bounded part of the value is ever copied out of the engine.
    const QString value = ScriptFunctions::textOf(text, tooLarge ? ExpressionGuard::ResultLimit : length);
    // Popping the one value keeps the stack balanced from one evaluation to the next.
    duk_pop(d_jsContext);

    const QString quoted = QString::fromLatin1(expression);
    // A time-out is reported before the other failures, even though the evaluation also failed.
    // Memory comes next, then a script error, then the size of the result.
    if (d_expressionGuard.expired()) {
        d_errorText = tr("Der Ausdruck \"%1\" rechnete länger als eine Sekunde und wurde abgebrochen.").arg(quoted);
        return false;
    }
    if (failed && d_expressionGuard.outOfMemory()) {
        d_errorText = tr("Der Ausdruck \"%1\" brauchte mehr als %2 MiB Speicher und wurde abgebrochen.")
                          .arg(quoted)
                          .arg(ExpressionGuard::HeapLimit / (1024 * 1024));
        return false;
    }
    if (failed) {
        d_errorText = tr("Fehler in Ausdruck \"%1\": %2").arg(quoted, value);
        return false;
    }
    if (tooLarge) {
        d_errorText = tr("Das Ergebnis des Ausdrucks \"%1\" ist grösser als %2 Bytes.")
                          .arg(quoted)
                          .arg(ExpressionGuard::ResultLimit);
        return false;
    }
    // The result goes through sendText, so a clipboard block receives it unchanged, and typing
    // receives Latin-1 base letters.
    sendText(value);
    return true;
}

void ParamEngine::executeField(quint16 code)
{
    // The formatted fields are derived from the d_beleg that the code-line interpretation filled.
    const SlipFields fields(d_beleg);
    // Pieces are separated by Tab presses, with none before the first or after the last. Three
    // pieces give piece, Tab, piece, Tab, piece.
    auto sendPieces = [this](const QList<QByteArray>& pieces) {
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                pressKey(KeyEvent::Tab);
            sendString(pieces.at(i));
        }
    };
    // A type character of 0 means the slip has none for that conversion, so nothing is sent.
    auto sendTypeChar = [this](char c) {
        if (c != 0)
            sendChar(c);
    };

    switch (code) {
    case KompletteKodierzeile:
        sendString(d_beleg.d_kodierZeile);
        break;
    case KompletteKodierzeileOhneLeerzeichen:
        sendString(fields.lineWithoutBlanks());
        break;
    case KompletteKodierzeileNurZiffern:
        sendString(fields.lineDigits());
        break;
    case PunktBetrag:
        sendString(d_beleg.d_akz.d_betrag);
        break;
    case KommaBetrag:
        sendString(fields.commaAmount());
        break;
    case PunktBetragMitVornullen:
        sendString(fields.paddedAmount());
        break;
    case FrankenBetrag:
        sendString(fields.francs());
        break;
    case RappenBetrag:
        sendString(fields.rappen());
        break;
    case ReferenzNr:
        sendString(d_beleg.d_akz.d_referenzNr);
        break;
    case TeilnehmerNr:
        sendString(d_beleg.d_akz.d_teilnehmerNummer);
        break;
    case TeilnehmerNrFormat:
        sendString(d_beleg.GetTeilnehmerNrFormat(false));
        break;
    case TeilnehmerNrFormatNn:
        sendString(d_beleg.GetTeilnehmerNrFormat(true));
        break;
    case TeilnehmerNrFormatMitTabulator:
        sendPieces(fields.participantPieces());
        break;
    case ClearingNr:
        sendString(fields.clearingNr());
        break;
    case ClearingNrFormatMitTabulator:
        sendPieces(fields.clearingPieces());
        break;
    case SpezialFunktionVrsgMinus:
        sendString(fields.participantWithDashes());
        break;
    case BelegArtenCode:
        sendString(d_beleg.d_belegArtCode);
        break;
    case PruefzifferBetragBelegArtenCode:
        sendString(d_beleg.d_pzBetrag);
        break;
    case PruefzifferGesamt:
        sendString(d_beleg.d_pzGesamt);
        break;
    case EsrTypNormal:
        sendTypeChar(fields.typeNormal());
        break;
    case EsrTypUmsetzung1:
        sendTypeChar(fields.typeConversion1());
        break;
    case EsrTypUmsetzung2:
        sendTypeChar(fields.typeConversion2());
        break;
    case SpezialFunktion5:
        sendString(fields.referenceGroups());
        break;
    case BcBetragBei16_9:
        sendString(fields.amountCode16_9());
        break;
    case P4KBcBetragBei15_5:
        sendString(fields.amountCode15_5());
        break;
    // Codes that are not code-line fields produce no output.
    default:
        break;
    }
}

// ---- output primitives --------------------------------------------------------------------------------

void ParamEngine::sendString(const QByteArray& text)
{
    // Inside a clipboard block, the bytes up to the first NUL are appended as Latin-1, and line
    // endings stay as they are.
    if (d_clipMode) {
        const int nul = text.indexOf('\0');
        d_clipText += QString::fromLatin1(nul < 0 ? text : text.left(nul));
        return;
    }
    QByteArray normalised = text;
    // CRLF is replaced before a lone CR. So "a\r\nb\rc" becomes "a\nb\nc", and each \n is one
    // Return press; in the other order, a CRLF would give two Returns.
    normalised.replace("\r\n", "\n").replace('\r', '\n');
    for (char c : normalised) {
        if (c == '\n')
            pressKey(KeyEvent::Return);
        else
            sendChar(c);
    }
}

// Text from the expression engine: the clipboard can carry it as it is; typed, it takes the
// characters that a line of a slip would (BaseLetters), never a stand-in such as '?'.
void ParamEngine::sendText(const QString& text)
{
    if (d_clipMode) {
        const int nul = text.indexOf(QChar(0));
        d_clipText += nul < 0 ? text : text.left(nul);
        return;
    }
    // Typed expression text goes through sendString, so its line breaks also become Return
    // presses.
    sendString(BaseLetters::latin1Text(text).toLatin1());
}

void ParamEngine::sendChar(char c)
{
    if (d_clipMode) {
        // Each byte becomes the Latin-1 character of the same value.
        d_clipText += QChar::fromLatin1(c);
        return;
    }
    // The cast to unsigned char keeps bytes above 127 as loads from 128 to 255. A character is
    // followed by the full delay, and a key event by half of it.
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
    // Half the delay after the down and half after the up make one key press cost the same as one
    // character.
    sendPause(delayInForce() / 2, false);
}

void ParamEngine::pressKey(int key)
{
    sendKey(true, key);
    sendKey(false, key);
}

void ParamEngine::executePlainText(const QString& text, bool viaClipboard)
{
    // Empty text writes nothing, not even an empty clipboard.
    if (text.isEmpty())
        return;
    if (viaClipboard) {
        // The clipboard write has no MIME type and is queued just before the Command+v that pastes
        // it.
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
