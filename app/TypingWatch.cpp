/*
 * Keeps a run of keystrokes on the window it was settled on. The constructor installs a guard that
 * the transmitter calls before each key. settleOn picks the target and resets the stop. The guard
 * refuses, and latches a stop with its reason, once the target loses the keyboard or the rule
 * turns against it at a line start.
 */
#include "TypingWatch.h"

#include "output/KeyTransmitter.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

TypingWatch::TypingWatch(FocusLayer& focus, const TypingRule& rule, KeyTransmitter& transmitter, QObject* parent)
    : QObject(parent), d_focus(focus), d_rule(rule)
{
    transmitter.setGuard([this](bool lineStart) { return mayGoOn(lineStart); });
    connect(&transmitter, &KeyTransmitter::stopped, this, [this](const QString& fieldSoFar, const QString& untyped) {
        emit typingStopped(stopText(d_reason, fieldSoFar, untyped));
    });
    // Clears the guard when the watch is destroyed, so the transmitter never calls mayGoOn on a
    // deleted object. The lambda captures only the transmitter.
    connect(this, &QObject::destroyed, &transmitter, [&transmitter] { transmitter.setGuard(nullptr); });
}

TypingRule::Verdict TypingWatch::settleOn(FocusLayer::ProcessSerial window)
{
    const TypingRule::Verdict verdict = d_rule.verdictOn(window);
    // Keys that were settled on no window go nowhere.
    d_target = verdict == TypingRule::Verdict::Takes ? window : FocusLayer::NoProcess;
    d_settling = true;
    d_stopped = false;
    return verdict;
}

bool TypingWatch::mayGoOn(bool lineStart)
{
    if (d_stopped || d_target == FocusLayer::NoProcess)
        return refuse();
    if (d_settling) {
        d_settling = false;
        lineStart = true;
        const QDeadlineTimer deadline(kSettleMs);
        // The first key after settleOn blocks this thread, checking every 10 ms for up to
        // kSettleMs, until the target has the keyboard. It counts as a line start, so the rule is
        // asked again.
        while (!d_focus.hasKeyboardFocus(d_target) && !deadline.hasExpired())
            QThread::msleep(10);
    }
    if (!d_focus.hasKeyboardFocus(d_target) || (lineStart && !d_rule.takes(d_target)))
        return refuse();
    return true;
}

bool TypingWatch::refuse()
{
    if (!d_stopped) {
        const TypingRule::Verdict front = d_rule.verdictOn(d_focus.frontProcess());
        // The reason is worked out once per stop, from whatever window is in front at that moment.
        // d_stopped then refuses every later key until the next settleOn.
        d_reason = front == TypingRule::Verdict::Takes ? tr("Ein anderes Fenster kam in den Vordergrund.")
                                                       : TypingRule::reasonOf(front);
    }
    d_stopped = true;
    return false;
}

QString TypingWatch::stopText(const QString& reason, const QString& fieldSoFar, const QString& untyped)
{
    QStringList fields;
    // Example: fieldSoFar "CH12" and untyped "34\t500.00\n" give the fields "CH1234" and "500.00".
    // Blank pieces, such as the one between two tabs, are dropped.
    for (const QString& field : (fieldSoFar + untyped).split(QRegularExpression(QStringLiteral("[\t\n]"))))
        if (!field.trimmed().isEmpty())
            fields << field;
    const QString head = tr("Dorvex hat das Eintippen angehalten: %1").arg(reason);
    if (fields.isEmpty())
        return head + QLatin1Char(' ') +
               tr("Die Felder des Belegs sind eingetippt, die Tasten danach (etwa Tabulator oder Eingabe) nicht mehr.");
    QString list;
    // With 15 fields, 12 are listed and a last line tells of 3 more.
    for (int i = 0; i < fields.size() && i < kFieldsTold; ++i)
        list += QStringLiteral("\n– ") + fields.at(i);
    if (fields.size() > kFieldsTold)
        list += QStringLiteral("\n– ") + tr("… und %1 weitere").arg(fields.size() - kFieldsTold);
    return head + QLatin1Char(' ') + tr("Nicht oder nur zum Teil eingetippt wurden:") + QLatin1Char('\n') + list +
           QStringLiteral("\n\n") +
           tr("Prüfen Sie, was in Ihrer Zahlungssoftware steht, und lesen Sie den Beleg noch einmal ein.");
}
