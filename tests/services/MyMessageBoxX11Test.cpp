// The message box on a real X server, with real keys posted through XTest: a key that is down in the
// window the user types in as the box appears, auto-repeating into the box once it has the focus (or, with
// the server's auto-repeat off, only let go there), leaves the box open; a fresh press and release of the
// same key then answers it. Return on the default button, Escape, and Space on the focused "&No".
#include "BoxDriver.h"
#include "platform/keyboard/X11KeyboardLayer.h"
#include "tests/platform/support/XkbState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Helper = bool (*)(QWidget*, const QString&, const QString&, Qt::TextFormat);

// Counts the key presses that reach each window of the program, and those the toolkit marks as repeats.
class KeyLog : public QObject
{
public:
    KeyLog() { qApp->installEventFilter(this); }
    ~KeyLog() override { qApp->removeEventFilter(this); }

    int presses(const QWidget* window, bool repeated) const
    {
        return (repeated ? d_repeated : d_presses).value(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each press once, where the window hands it first: to its widget with the focus.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress && widget != nullptr && QApplication::focusWidget() == widget) {
            ++d_presses[widget->window()];
            if (static_cast<QKeyEvent*>(event)->isAutoRepeat())
                ++d_repeated[widget->window()];
        }
        return false;
    }

private:
    QHash<const QWidget*, int> d_presses;
    QHash<const QWidget*, int> d_repeated;
};

class MessageBoxX11 : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(keyboard.isAvailable()); }

    void TearDown() override
    {
        for (KeyboardLayer::KeyCode code : held)
            keyboard.post(code, false, KeyboardLayer::NoModifier);
        keyboard.sync();
        xkbstate::setAutoRepeat(true);
    }

    KeyboardLayer::KeyCode spaceKey()
    {
        for (KeyboardLayer::KeyCode code = 8; code < 255; ++code) {
            QString text;
            if (keyboard.translate(code, KeyboardLayer::NoModifier, &text) && text == " ")
                return code;
        }
        return KeyboardLayer::NoKey;
    }

    void press(KeyboardLayer::KeyCode code, bool down)
    {
        keyboard.post(code, down, KeyboardLayer::NoModifier);
        keyboard.sync();
        if (down)
            held.append(code);
        else
            held.removeAll(code);
    }

    X11KeyboardLayer keyboard;
    QList<KeyboardLayer::KeyCode> held;
};

TEST_F(MessageBoxX11, AKeyDownAsTheBoxAppearsDoesNotAnswerIt)
{
    const struct
    {
        const char* name;
        Helper helper;
        const char* focus; // the button with the focus; the default one when null
        KeyboardLayer::KeyCode key;
        bool autoRepeat;
        bool result;
    } cases[] = {
        {"Return, repeating", &MyMessageBox::information, nullptr,
         keyboard.keyCode(KeyboardLayer::NamedKey::Return), true, true},
        {"Return, no repeat", &MyMessageBox::critical, nullptr, keyboard.keyCode(KeyboardLayer::NamedKey::Return),
         false, true},
        {"Escape, repeating", &MyMessageBox::question, nullptr, keyboard.keyCode(KeyboardLayer::NamedKey::Escape),
         true, false},
        {"Space on No, repeating", &MyMessageBox::question, "&No", spaceKey(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.key, KeyboardLayer::NoKey);
        xkbstate::setAutoRepeat(c.autoRepeat);
        KeyLog log;

        // The user types in another window and holds the key down there.
        QPlainTextEdit editor;
        editor.setWindowTitle("payment software");
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        press(c.key, true);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return c.autoRepeat ? log.presses(&editor, true) >= 2 : log.presses(&editor, false) >= 1; }, 5000));

        bool openAfterHeldKey = false;
        int repeatsInBox = 0, pressesInBox = 0;
        const BoxRun run = runBox([&] { return c.helper(nullptr, "Dorvex", "Der Beleg wurde nicht eingelesen.", Qt::PlainText); },
                                  [&](MyMessageBox& box) {
                                      if (c.focus != nullptr)
                                          buttonNamed(box, c.focus)->setFocus();
                                      ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
                                      // The held key goes on repeating, now into the box.
                                      if (c.autoRepeat) {
                                          EXPECT_TRUE(QTest::qWaitFor([&] { return log.presses(&box, true) >= 3; }, 5000));
                                      } else {
                                          QTest::qWait(300);
                                      }
                                      press(c.key, false);
                                      QTest::qWait(300);
                                      openAfterHeldKey = box.isVisible();
                                      repeatsInBox = log.presses(&box, true);
                                      pressesInBox = log.presses(&box, false);
                                      // A fresh press and release, made while the box is shown.
                                      press(c.key, true);
                                      press(c.key, false);
                                      EXPECT_TRUE(QTest::qWaitFor([&] { return !box.isVisible(); }, 5000));
                                  });
        EXPECT_TRUE(run.opened);
        EXPECT_TRUE(openAfterHeldKey) << pressesInBox << " presses, " << repeatsInBox << " repeats";
        EXPECT_EQ(pressesInBox > 0, c.autoRepeat); // without repeat only the release reached the box
        EXPECT_FALSE(run.leftOpen);
        EXPECT_EQ(run.result, c.result);
        editor.hide();
    }
}

} // namespace
