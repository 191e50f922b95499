#pragma once
// The output engine: loads the output script of the chosen payment program from the configuration file
// and runs it on every recognised input, producing a stream of key events for the transmitter.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Linvaro/EsrBeleg.h"
#include "ExpressionGuard.h"

struct duk_hthread;

class ParamEngine : public QObject
{
    Q_OBJECT

public:
    // One parsed script line. Code 0 marks an invalid line.
    struct Command
    {
        quint16 d_code = 0;
        QVariant d_arg; // QByteArray for STRING, EVAL and COMMITCB; uint for DELAY; empty otherwise
    };

    // The keyword codes, one per command (the keyword table s_commands spells them). The numbers are
    // fixed: 5 to 29 are the conditions, 30 ends a block and 31 opens its alternative.
    enum Code : quint16
    {
        Invalid = 0,
        // program line and output
        Prog = 1,
        String = 2,
        Delay = 3,
        Eval = 4,
        // QR and other input conditions (WENN_...)
        WennQrCode = 5,
        WennQrBcd = 6,
        WennQrBv01 = 7,
        WennQrNv01 = 8,
        WennSpc = 9,
        WennSpc0100 = 10,
        WennSpc0200 = 11,
        WennIban = 12,
        WennText = 13,
        // code-line conditions
        WennEsr16_9 = 14,
        WennEsr27_9 = 15,
        WennEsr16_9Plus = 16,
        WennEsr27_9Plus = 17,
        WennEsr15_5 = 18,
        WennEsr15_5Plus = 19,
        WennRoter27_9 = 20,
        WennRoter0_9 = 21,
        WennEuro27_9 = 22,
        WennEuro27_9Plus = 23,
        WennEuroPost = 24,
        WennEuroBank = 25,
        WennEsr16_9Euro = 26,
        WennEsr16_9EuroPlus = 27,
        WennEsrEuroGutscheinPlus = 28,
        WennEsrPruefungOk = 29,
        // block ends
        EndCondition = 30,
        Else = 31,
        // code-line fields
        KompletteKodierzeile = 32,
        KompletteKodierzeileOhneLeerzeichen = 33,
        KompletteKodierzeileNurZiffern = 34,
        PunktBetrag = 35,
        KommaBetrag = 36,
        PunktBetragMitVornullen = 37,
        FrankenBetrag = 38,
        RappenBetrag = 39,
        ReferenzNr = 40,
        TeilnehmerNr = 41,
        TeilnehmerNrFormat = 42,
        TeilnehmerNrFormatNn = 43,
        TeilnehmerNrFormatMitTabulator = 44,
        ClearingNr = 45,
        ClearingNrFormatMitTabulator = 46,
        SpezialFunktionVrsgMinus = 47,
        BelegArtenCode = 48,
        PruefzifferBetragBelegArtenCode = 49,
        PruefzifferGesamt = 50,
        EsrTypNormal = 51,
        EsrTypUmsetzung1 = 52,
        EsrTypUmsetzung2 = 53,
        SpezialFunktion5 = 54,
        BcBetragBei16_9 = 55,
        P4KBcBetragBei15_5 = 56,
        // speed
        Ausgabe100ZeichenProSec = 57,
        Ausgabe50ZeichenProSec = 58,
        Ausgabe40ZeichenProSec = 59,
        Ausgabe30ZeichenProSec = 60,
        Ausgabe20ZeichenProSec = 61,
        Ausgabe10ZeichenProSec = 62,
        BremseAlles = 63,
        // keys
        PressEnter = 64,
        PressReturn = 65,
        PressEnter2 = 66,
        PressEscape = 67,
        PressTab = 68,
        PressTab5 = 69,
        PressHome = 70,
        PressEnd = 71,
        PressInsert = 72,
        PressDelete = 73,
        PressBackspace = 74,
        PressPageUp = 75,
        PressPageDown = 76,
        PressLeftControl = 77,
        PressRightControl = 78,
        PressCursorDown = 79,
        PressCursorUp = 80,
        PressCursorLeft = 81,
        PressCursorRight = 82,
        ControlDown = 83,
        ControlUp = 84,
        CommandDown = 85,
        CommandUp = 86,
        ShiftDown = 87,
        ShiftUp = 88,
        PressShiftTab = 89,
        PressShiftTab5 = 90,
        AltDown = 91,
        AltUp = 92,
        AltGrDown = 93,
        AltGrUp = 94,
        PressF1 = 95,
        PressF2 = 96,
        PressF3 = 97,
        PressF4 = 98,
        PressF5 = 99,
        PressF6 = 100,
        PressF7 = 101,
        PressF8 = 102,
        PressF9 = 103,
        PressF10 = 104,
        PressF11 = 105,
        PressF12 = 106,
        Space = 107,
        // clipboard
        BeginCb = 108,
        CommitCb = 109,
        PressPaste = 110,
        FirstCondition = WennQrCode,
        LastQrCondition = WennSpc0200,
        LastCondition = WennEsrPruefungOk,
    };

    // Result codes of setTargetApplication and the four runs. The numbers are fixed: the controller's
    // reactions rest on them. A number means a different thing to each entry point:
    //
    //        setTargetApplication   runQrCode                runCodeline          runIban, runFreeText
    //   0    script loaded          ran                      ran                  ran
    //   1    -                      -                        no known layout      -
    //   2    invalid line/blocks    no QR block, empty       check digit wrong    a command failed
    //                               payload, command failed
    //   3    no command records     no script loaded         no script loaded     -
    //   4    no such section        -                        -                    -
    //   5    no file at the path    -                        a command failed     -
    //
    // Every failure but 1 and 2 of runCodeline leaves its message in errorText().
    enum Result : int
    {
        Ok = 0,
        UnknownLayout = 1,  // runCodeline
        ScriptInvalid = 2,  // setTargetApplication
        RunFailed = 2,      // runQrCode, runIban, runFreeText
        BadCheckDigit = 2,  // runCodeline
        NoCommands = 3,     // setTargetApplication
        NoScript = 3,       // runQrCode, runCodeline
        NoSection = 4,      // setTargetApplication
        NoFile = 5,         // setTargetApplication
        CodelineFailed = 5, // runCodeline
    };

    explicit ParamEngine(QObject* parent = nullptr);
    ~ParamEngine() override;

    // Loads the script of payment program name from the configuration file at path (a Result).
    int setTargetApplication(const QByteArray& name, const QByteArray& path);

    Command parseCommand(const QByteArray& line);
    bool checkScript();
    bool appendCommand(const QByteArray& line);
    bool checkCommand(const QByteArray& line);
    int setCommands(const QByteArray& text);
    static void prettyPrint(const QList<Command>& commands);

    // Runs on one recognised input; the events go out only when the run succeeds.
    // Each returns a Result. Without an IBAN or TEXT block the IBAN is typed and the text pasted as is.
    int runQrCode(const QString& payload);
    int runCodeline(const QByteArray& line);
    int runIban(const QByteArray& iban);
    int runFreeText(const QString& text);

    void setMinDelay(int ms);

    bool executeSingleCommand(const QByteArray& line);
    void setDelay(int ms);
    void signalDelay();
    void sendPause(int ms, bool force);
    bool checkCodeLine(const QByteArray& line);

    // Names of the key indexes of the key-event stream, Paste included.
    static const char* const s_keyName[];

    const QString& errorText() const { return d_errorText; }
    const QByteArray& targetApplication() const { return d_targetApplication; }
    const QList<Command>& commands() const { return d_commands; }

    // The keyword table: 114 spellings of the codes 1 to 110, in code order.
    struct Keyword
    {
        const char* d_name;
        Code d_code;
    };
    static const Keyword s_commands[];
    static const int s_commandCount;

signals:
    void emitKeyEvent(int kind, int load);
    // A clipboard write, in its place among the key events (see KeyEvent.h): the UTF-8 text as plain
    // text when `mimeType` is empty, else as the data of that type.
    void emitClipboard(const QString& mimeType, const QByteArray& utf8);

private:
    static bool isCondition(quint16 code) { return code >= FirstCondition && code <= LastCondition; }
    static QByteArray keywordOf(quint16 code);
    int loadScript(const QList<QByteArray>& lines);

    int qrRun(const QString& payload);
    int codelineRun(const QByteArray& line);
    int ibanRun(const QByteArray& iban);
    int freeTextRun(const QString& text);

    QList<Command> filterCommands(bool (*predicate)(quint16 code)) const;
    bool executeCommands(const QList<Command>& commands);
    bool executeCommand(const Command& command);
    bool checkCondition(quint16 code) const;
    bool evaluate(const QByteArray& expression);
    void executeField(quint16 code);
    void sendString(const QByteArray& text);
    void sendText(const QString& text);
    void sendChar(char c);
    void sendKey(bool down, int key);
    void pressKey(int key);
    void executePlainText(const QString& text, bool viaClipboard);
    void clearData();

    // A run's events are held back until it has succeeded, so a failing run types nothing.
    void beginRun();
    int endRun(int result);
    void sendEvent(int kind, int load);
    void sendClipboard(const QString& mimeType, const QString& text);
    int delayInForce() const;
    bool pausesOn() const { return d_delay != 0 || d_minDelay != 0; }

    ExpressionGuard d_expressionGuard; // the heap's user data: bounds every expression it runs
    duk_hthread* d_jsContext = nullptr;
    EsrBeleg d_beleg;
    QByteArray d_targetApplication;
    int d_delay = 0;
    int d_minDelay = 0;
    bool d_clipMode = false;
    QString d_clipText;
    QString d_errorText;
    QStringList d_qrLines;
    QByteArray d_iban;
    QString d_freeText;
    QList<Command> d_commands;

    // One event held back by the running run: a key event, or a clipboard write when `clipboard` is
    // set (so that it goes out in its place among the keys).
    struct PendingEvent
    {
        int kind = 0;
        int load = 0;
        bool clipboard = false;
        QString mimeType;
        QByteArray utf8;
    };
    bool d_collecting = false;           // inside a run: events go to d_pendingEvents
    QList<PendingEvent> d_pendingEvents; // the running run's events, in order
    QList<int> d_keysDown;               // keys the running run pressed and has not released
    bool d_conditionHeld = false;        // some condition of the running run held

    static QHash<QByteArray, quint16> s_commandHash;
};
