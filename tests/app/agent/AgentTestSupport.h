#pragma once
// The controller under test with recording desktop layers, a private settings store and installation
// root, and a catcher for the modal dialogs and boxes it opens.
#include "tests/app/DialogTestSupport.h"
#include "app/DorvexAgent.h"
#include "output/KeyEvent.h"
#include "output/ParamEngine.h"
#include "services/Settings.h"
#include "app/SoundPlayer.h"
#include "tests/support/TestSupport.h"
#include "platform/focus/RecordingFocusLayer.h"
#include "platform/keyboard/RecordingKeyboardLayer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Texts print as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class RecordingSoundPlayer : public SoundPlayer
{
public:
    void play(const QString& wavFile) override { played.append(QFileInfo(wavFile).fileName()); }
    QStringList played;
};

// Every modal window that opens while it lives is recorded with the controller's state at that moment,
// handed to `onOpen` (which may answer it), and otherwise closed: message boxes accepted, dialogs
// rejected.
class ModalCatcher : public QObject
{
public:
    struct Seen
    {
        QString className;
        QString title;
        QString text;        // a message box's text
        int tab = -1;        // a tabbed dialog's open tab
        bool signalsBlocked; // the controller's own signals
        bool actionsEnabled; // its settings action stands for all of them
        bool busy;
        int modalWindows = 0; // modal windows shown at that moment, this one included
        QPoint centre;        // the middle of the window on the screen
    };

    ModalCatcher()
    {
        d_timer.setInterval(5);
        QObject::connect(&d_timer, &QTimer::timeout, this, [this] { poll(); });
        d_timer.start();
    }

    QStringList classNames() const
    {
        QStringList names;
        for (const Seen& s : seen)
            names << s.className;
        return names;
    }

    QList<Seen> seen;
    std::function<bool(QWidget*)> onOpen; // true when it closed the window itself

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        // A window being answered may open another one (a box from inside a dialog): that one is caught
        // from the nested loop.
        if (!w || !w->isVisible() || d_handling.contains(w))
            return;
        d_handling.append(w);
        Seen s{w->metaObject()->className(), w->windowTitle(), {}, -1, false, false, false, 0, {}};
        if (dynamic_cast<MyMessageBox*>(w)) {
            s.className = "MyMessageBox";
            for (QLabel* label : w->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    s.text = label->text();
        }
        if (auto* tabs = w->findChild<QTabWidget*>())
            s.tab = tabs->currentIndex();
        s.centre = w->frameGeometry().center();
        for (QWidget* top : QApplication::topLevelWidgets())
            s.modalWindows += top->isVisible() && top->isModal();
        // The controller may still be in its constructor.
        if (DorvexAgent* agent = DorvexAgent::inst()) {
            s.signalsBlocked = agent->signalsBlocked();
            s.actionsEnabled = agent->settingsAction()->isEnabled();
            s.busy = agent->isBusy();
        }
        seen.append(s);
        // Answered from a call of its own: Qt never runs a timer inside its own timeout, so a box that
        // the answer opens could not be caught from here.
        QPointer<QWidget> window(w);
        QTimer::singleShot(0, this, [this, window] {
            if (!window)
                return;
            const bool closed = onOpen && onOpen(window);
            if (window && !closed && window->isVisible()) {
                if (auto* dlg = qobject_cast<QDialog*>(window.data()))
                    dlg->done(dynamic_cast<MyMessageBox*>(window.data()) ? QDialog::Accepted : QDialog::Rejected);
                else
                    window->close();
            }
            d_handling.removeAll(window.data());
        });
    }

    QTimer d_timer;
    QList<QWidget*> d_handling;
};

// The text that a run's key events type: characters as they are, Return and Enter as line breaks, Tab as
// a tab; pauses and hints leave nothing.
inline QString typedText(const QSignalSpy& spy)
{
    QByteArray bytes;
    for (const QList<QVariant>& e : spy) {
        const int kind = e.at(0).toInt(), load = e.at(1).toInt();
        if (kind == KeyEvent::Character)
            bytes.append(char(KeyEvent::characterByte(load)));
        else if (kind == KeyEvent::KeyDown && (load == KeyEvent::Return || load == KeyEvent::Enter))
            bytes.append('\n');
        else if (kind == KeyEvent::KeyDown && load == KeyEvent::Tab)
            bytes.append('\t');
    }
    return QString::fromLatin1(bytes);
}

// The pauses of a run's key events, in order.
inline QList<int> pausesOf(const QSignalSpy& spy)
{
    QList<int> pauses;
    for (const QList<QVariant>& e : spy)
        if (e.at(0).toInt() == KeyEvent::Pause)
            pauses << e.at(1).toInt();
    return pauses;
}

// A popup runs its own loop inside the call that opens it: `then` runs from that loop, once, as soon as
// the popup shows.
inline void whenShown(QTimer& look, std::function<QWidget*()> popup, std::function<void()> then)
{
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&look, popup, then] {
        QWidget* w = popup();
        if (!w || !w->isVisible())
            return;
        look.stop();
        then();
    });
    look.start();
}

// What the shipped "Texteditor Kontrolle" script types for a QR-bill payload: every field with its label
// on a line of its own.
inline QString editorControlText(const QByteArray& payload)
{
    static const char* const labels[] = {"QR-Typ",
                                         "Version",
                                         "Codierung",
                                         "Konto",
                                         "Empfänger Adresstyp",
                                         "Empfänger Name",
                                         "Empfänger Strasse",
                                         "Empfänger Nummer",
                                         "Empfänger PLZ",
                                         "Empfänger Ort",
                                         "Empfänger Land",
                                         "Endgültiger Empfänger Adresstyp",
                                         "Endgültiger Empfänger Name",
                                         "Endgültiger Empfänger Strasse",
                                         "Endgültiger Empfänger Nummer",
                                         "Endgültiger Empfänger PLZ",
                                         "Endgültiger Empfänger Ort",
                                         "Endgültiger Empfänger Land",
                                         "Betrag",
                                         "Währung",
                                         "Zahlungspflichtiger Adresstyp",
                                         "Zahlungspflichtiger Name",
                                         "Zahlungspflichtiger Strasse",
                                         "Zahlungspflichtiger Nummer",
                                         "Zahlungspflichtiger PLZ",
                                         "Zahlungspflichtiger Ort",
                                         "Zahlungspflichtiger Land",
                                         "Referenztyp",
                                         "Referenz",
                                         "Mitteilung",
                                         "Trailer",
                                         "Rechnungsinformationen",
                                         "Alternatives Verfahren 1",
                                         "Alternatives Verfahren 2"};
    const QStringList lines = QString::fromUtf8(payload).split(QLatin1Char('\n'));
    QString text;
    for (int i = 0; i < int(sizeof labels / sizeof *labels); ++i)
        text += QString::fromUtf8(labels[i]) + QStringLiteral(": ") + lines.value(i).trimmed() + QLatin1Char('\n');
    return text;
}

class AgentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d_store = std::make_unique<TempStore>();
        d_catcher = std::make_unique<ModalCatcher>();
        // The test binary lives in a folder of its own; its installation root gets the shipped
        // configuration.
        const QString root = QDir(QCoreApplication::applicationDirPath() + "/..").absolutePath();
        QDir(root).mkpath("Config");
        QFile::remove(root + "/Config/DorvexConfig.cci");
        ASSERT_TRUE(
            QFile::copy(testsupport::sourceDir() + "/Config/DorvexConfig.cci", root + "/Config/DorvexConfig.cci"));
        QSettings().setValue("Config/DialogLang", int(QLocale::German));
        // The user's payment software is in front when the program starts.
        focus.setFront(kPaymentSoftware);
    }

    void TearDown() override
    {
        d_catcher.reset();
        d_agent.reset();
        d_store.reset();
    }

    void storeChoice(bool testCenterDone, const QByteArray& bank0, int current = 0)
    {
        QSettings store;
        store.setValue("Settings/TestCenterDone", testCenterDone);
        store.setValue("Config/TargetApplication/0", bank0);
        store.setValue("Config/CurrentTargetApplication", current);
    }

    // Builds the controller, lets its queued first dialogs run, and starts listening to its engine.
    DorvexAgent& makeAgent()
    {
        d_agent = std::make_unique<DorvexAgent>(keyboard, focus);
        d_agent->setSoundPlayer(&sounds);
        events = std::make_unique<QSignalSpy>(d_agent->paramEngine(), &ParamEngine::emitKeyEvent);
        QTest::qWait(30);
        // What the tests look at comes after start-up, which remembers the application in front.
        focus.clearEvents();
        return *d_agent;
    }

    ModalCatcher& catcher() { return *d_catcher; }

    static constexpr FocusLayer::ProcessSerial kPaymentSoftware = 64;

    RecordingKeyboardLayer keyboard;
    RecordingFocusLayer focus;
    RecordingSoundPlayer sounds;
    std::unique_ptr<QSignalSpy> events;

private:
    std::unique_ptr<TempStore> d_store;
    std::unique_ptr<ModalCatcher> d_catcher;
    std::unique_ptr<DorvexAgent> d_agent;
};
