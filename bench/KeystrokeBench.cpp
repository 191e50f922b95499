/*
 * Measures how fast KeyTransmitter types into a real QLineEdit through the X11 keyboard layer.
 * CountingKeyboard forwards every call to X11KeyboardLayer and counts and times only the posts.
 * run opens a window and waits for focus. It then does two lengths: for each, it queues one
 * transmitter call per character, pumps the event loop until the field holds them all or stalls,
 * and writes the event rate, the posting-only rate and the losses into one table row. The text has
 * umlauts only under the Swiss layout.
 */
#include "KeystrokeBench.h"

#include "output/KeyEvent.h"
#include "output/KeyTransmitter.h"
#include "platform/keyboard/X11KeyboardLayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace keystrokebench {

namespace {

// Passes everything to the X11 layer and counts the key events posted, and the time spent posting them.
class CountingKeyboard : public KeyboardLayer
{
public:
    LayoutId currentLayout() override { return d_x11.currentLayout(); }
    bool translate(KeyCode code, Modifiers modifiers, QString* text) override
    {
        return d_x11.translate(code, modifiers, text);
    }
    bool translateDeadKey(KeyCode code, Modifiers modifiers, QChar* withSpace) override
    {
        return d_x11.translateDeadKey(code, modifiers, withSpace);
    }
    KeyCode keyCode(NamedKey key) override { return d_x11.keyCode(key); }
    bool post(KeyCode code, bool down, Modifiers flags) override
    {
        // The clock restarts on each post, so postingNs sums only the time spent inside X11 posts,
        // not pauses or the event loop.
        d_clock.start();
        const bool ok = d_x11.post(code, down, flags);
        postingNs += d_clock.nsecsElapsed();
        ++posted;
        return ok;
    }
    void pause(int ms) override { d_x11.pause(ms); }

    bool isAvailable() const override { return d_x11.isAvailable(); }

    // Running totals; run reads them before and after each run and uses the differences.
    qint64 posted = 0;
    qint64 postingNs = 0;

private:
    X11KeyboardLayer d_x11;
    QElapsedTimer d_clock;
};

// The keyboard layout of the X server, as setxkbmap reports it.
QString currentLayoutName()
{
    QProcess query;
    query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
    // If setxkbmap is missing or hangs for 5 s the name is empty: the ASCII text is typed and the
    // row shows "?".
    if (!query.waitForFinished(5000))
        return {};
    for (const QByteArray& line : query.readAllStandardOutput().split('\n'))
        if (line.startsWith("layout:"))
            return QString::fromLatin1(line.mid(7).trimmed());
    return {};
}

// Payment data as a script types it, repeated to the length asked. Umlauts only where the layout has
// keys for them, so that what arrives can be compared character for character.
QByteArray textToType(int length, bool swiss)
{
    // toLatin1 makes each umlaut one byte, so one byte is one typed character and fromLatin1
    // rebuilds the same string for the comparison.
    const QByteArray swissData =
        QString::fromUtf8("CH4431999123000889012 Muster Gärtnerei AG Seestrasse 27 8008 Zürich "
                          "1949.75 210000000003139471430009017 Fritz Bühler-Fäh ")
            .toLatin1();
    const QByteArray asciiData = "CH4431999123000889012 Muster Gaertnerei AG Seestrasse 27 8008 Zuerich 1949.75 "
                                 "210000000003139471430009017 Fritz Buehler-Faeh ";
    const QByteArray& unit = swiss ? swissData : asciiData;
    QByteArray text;
    // Whole units are appended until long enough, then cut to the exact length, possibly mid-word.
    while (text.size() < length)
        text += unit;
    return text.left(length);
}

// Pumps events in slices of up to 10 ms until done() holds. It returns false once more than ms
// have passed, and true at once if done() already holds.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

QString rowName()
{
    return QStringLiteral("Keystrokes into a text field, X11, minimum delay 0");
}

void run(BenchContext& ctx)
{
    ResultTable& table = *ctx.table;
    CountingKeyboard keyboard;
    if (!keyboard.isAvailable()) {
        table.notMeasured(rowName(), column::dorvex,
                          QStringLiteral("Keystrokes: the X server has no keyboard or XTest extension."));
        return;
    }
    const QString layout = currentLayoutName();
    const bool swiss = layout == QLatin1String("ch");
    KeyTransmitter transmitter(keyboard);

    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    // QLineEdit's default limit of 32767 would cut the five-times run when --keystrokes is large;
    // 1 << 20 is 1048576.
    field->setMaxLength(1 << 20);
    box->addWidget(field);
    window.setWindowTitle(QStringLiteral("dorvex-bench keystrokes"));
    window.resize(900, 60);
    window.show();
    window.activateWindow();
    // Without an active window the XTest keys would go to whatever window has focus, so the row is
    // left unmeasured.
    if (!waitFor([&] { return QApplication::activeWindow() == &window; }, 10000)) {
        table.notMeasured(rowName(), column::dorvex, QStringLiteral("Keystrokes: the test window got no focus."));
        return;
    }
    field->setFocus();
    // The result is not checked; a field without focus shows up later as lost characters.
    waitFor([&] { return field->hasFocus(); }, 5000);

    // One bill's worth, and five times as much into the same field.
    for (int length : {ctx.options.keystrokeChars, 5 * ctx.options.keystrokeChars}) {
        const QByteArray text = textToType(length, swiss);
        const QString row = rowName() + QStringLiteral(" (layout %1, %2 characters)")
                                            .arg(layout.isEmpty() ? QStringLiteral("?") : layout)
                                            .arg(length);
        const QString expected = QString::fromLatin1(text);
        std::vector<double> rates;
        std::vector<double> postingRates;
        std::vector<double> charRates;
        int worstLost = 0;
        int runsWithDifference = 0;
        // Repetitions 5 gives six runs, and only runs 1 to 5 are recorded.
        for (int run = 0; run <= ctx.options.repetitions; ++run) { // run 0 builds the character map: not counted
            field->clear();
            // Lets the clear reach the field before the clock starts.
            QCoreApplication::processEvents();
            const qint64 postedBefore = keyboard.posted;
            const qint64 postingBefore = keyboard.postingNs;
            QElapsedTimer clock;
            clock.start();
            // As the controller wires it: one queued call per event, replayed by the event loop.
            for (char c : text)
                QMetaObject::invokeMethod(&transmitter, "transmitKeyEvent", Qt::QueuedConnection,
                                          Q_ARG(int, KeyEvent::Character),
                                          Q_ARG(int, KeyEvent::characterLoad(static_cast<unsigned char>(c))));
            // Until the field holds as many characters as typed, or nothing more arrives for 5 s.
            int lastSize = -1;
            QElapsedTimer still;
            still.start();
            // The wait ends when the field is full or its length has not changed for 5 s; whatever
            // is still missing is then counted as lost.
            while (field->text().size() < expected.size()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                if (field->text().size() != lastSize) {
                    lastSize = field->text().size();
                    still.restart();
                } else if (still.elapsed() > 5000) {
                    break;
                }
            }
            const double seconds = clock.nsecsElapsed() / 1e9;
            const qint64 events = keyboard.posted - postedBefore;
            const QString arrived = field->text();
            // lost counts only missing length. Wrong or swapped characters show up only in
            // runsWithDifference.
            const int lost = qMax(0, expected.size() - arrived.size());
            if (run == 0)
                continue;
            rates.push_back(events / seconds);
            charRates.push_back(text.size() / seconds);
            // Events divided by the seconds spent inside post alone; this gives the Floor column
            // its upper bound.
            postingRates.push_back(events / ((keyboard.postingNs - postingBefore) / 1e9));
            // The table shows the worst run's loss, not a total.
            worstLost = qMax(worstLost, lost);
            if (arrived != expected)
                ++runsWithDifference;
            std::fprintf(stderr, "  run %d: %lld events in %.3f s, %d characters lost\n", run, events, seconds, lost);
        }
        // Rates are shown like times: median and range, here in events per second.
        const Timing ev = timingOf(rates);
        const Timing ch = timingOf(charRates);
        const Timing post = timingOf(postingRates);
        table.set(row, column::floor,
                  QStringLiteral("posting alone %1 events/s (%2-%3)")
                      .arg(post.median, 0, 'f', 0)
                      .arg(post.min, 0, 'f', 0)
                      .arg(post.max, 0, 'f', 0));
        table.set(row, column::dorvex,
                  QStringLiteral("%1 events/s (%2-%3), %4 characters/s; %5 of %6 characters lost, %7 of %8 runs "
                                 "not exactly as typed")
                      .arg(ev.median, 0, 'f', 0)
                      .arg(ev.min, 0, 'f', 0)
                      .arg(ev.max, 0, 'f', 0)
                      .arg(ch.median, 0, 'f', 0)
                      .arg(worstLost)
                      .arg(text.size())
                      .arg(runsWithDifference)
                      .arg(rates.size()));
    }
    // Added once, after both lengths.
    table.addNote(QStringLiteral(
        "Keystrokes: every character is one queued call into the transmitter, as the controller wires it; the "
        "time runs from the first call queued until the last character is in the field. Floor: the time "
        "spent inside the X11 layer posting the events."));
}

} // namespace keystrokebench
