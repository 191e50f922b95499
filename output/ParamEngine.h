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

    explicit ParamEngine(QObject* parent = nullptr);
    ~ParamEngine() override;

    // Loads the script of payment program name from the configuration file at path.
    // 0 loaded, 2 invalid line or block structure, 3 no command records, 4 no such section, 5 no file.
    int setTargetApplication(const QByteArray& name, const QByteArray& path);

    Command parseCommand(const QByteArray& line);
    bool checkScript();
    bool appendCommand(const QByteArray& line);
    bool checkCommand(const QByteArray& line);
    int setCommands(const QByteArray& text);
    static void prettyPrint(const QList<Command>& commands);

    // Runs on one recognised input; the events go out only when the run succeeds.
    int runQrCode(const QString& payload);   // 0 ran, 2 no QR block / empty payload / failure, 3 no script
    int runCodeline(const QByteArray& line); // 0 ran, 1 unknown layout, 2 bad check digit, 3 no script, 5 failure
    int runIban(const QByteArray& iban);     // 0 ran (or typed the IBAN unchanged), 2 failure
    int runFreeText(const QString& text);    // 0 ran (or pasted the text), 2 failure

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
