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

#include "EsrBeleg.h"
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

    // Keyword codes whose meaning the engine itself depends on.
    enum Code : quint16
    {
        Invalid = 0,
        Prog = 1,
        String = 2,
        Delay = 3,
        Eval = 4,
        FirstCondition = 5,   // WENN_QR_CODE...
        LastQrCondition = 11, // WENN_SPC_0200...
        LastCondition = 29,   // WENN_ESR_PRUEFUNG_OK...
        EndCondition = 30,    // ...BEDINGUNG_AUFHEBEN
        Else = 31,            // ...SONST...
        CommitCb = 109,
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
        quint16 d_code;
    };
    static const Keyword s_commands[];
    static const int s_commandCount;

signals:
    void emitKeyEvent(int kind, int load);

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
    void sendChar(char c);
    void sendKey(bool down, int key);
    void pressKey(int key);
    void executePlainText(const QString& text, bool viaClipboard);
    void clearData();

    // A run's events are held back until it has succeeded, so a failing run types nothing.
    void beginRun();
    int endRun(int result);
    void sendEvent(int kind, int load);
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

    bool d_collecting = false;              // inside a run: events go to d_pendingEvents
    QList<QPair<int, int>> d_pendingEvents; // (kind, load) of the running run, in order
    QList<int> d_keysDown;                  // keys the running run pressed and has not released
    bool d_conditionHeld = false;           // some condition of the running run held

    static QHash<QByteArray, quint16> s_commandHash;
};
