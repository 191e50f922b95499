// The X11 keyboard layer against a real X server: what keys produce on the Swiss and US layouts,
// where the named keys are, when the layout identity changes, and that it leaves no key held down.
#include "platform/keyboard/X11KeyboardLayer.h"
#include "tests/platform/support/XkbState.h"

#include <gtest/gtest.h>
#include <optional>

// Shows texts as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using NamedKey = KeyboardLayer::NamedKey;
constexpr KeyboardLayer::Modifiers S = KeyboardLayer::Shift, O = KeyboardLayer::Option, C = KeyboardLayer::Control,
                                   None = KeyboardLayer::NoModifier;

class X11Keyboard : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(layer.isAvailable()); }
    void TearDown() override { EXPECT_TRUE(xkbstate::setLayout({"us"})); }

    std::optional<QString> translate(KeyboardLayer::KeyCode code, KeyboardLayer::Modifiers modifiers)
    {
        QString text;
        if (!layer.translate(code, modifiers, &text))
            return std::nullopt;
        return text;
    }

    X11KeyboardLayer layer;
};

// Key codes of the server's keymap (the usual PC keycodes of the X keyboard extension).
enum : KeyboardLayer::KeyCode
{
    kAE01 = 10,
    kAE02 = 11,
    kAE03 = 12,
    kAE12 = 21,
    kA = 38,
    kY = 29,
    kAC10 = 47,
    kAC11 = 48,
    kTLDE = 49,
    kReturn = 36,
    kKP1 = 87,
    kKPAdd = 86
};

TEST_F(X11Keyboard, TranslatesKeysOnTheCurrentLayout)
{
    const struct
    {
        const char* layout;
        KeyboardLayer::KeyCode code;
        KeyboardLayer::Modifiers modifiers;
        std::optional<QString> text;
    } cases[] = {
        {"us", kA, None, QString("a")},
        {"us", kA, S, QString("A")},
        {"us", kAE02, S, QString("@")},
        {"us", kAE02, O, QString("2")}, // no third level on this key: the option level is the first
        {"us", kY, None, QString("y")},
        {"us", kA, C, std::nullopt}, // control combinations are shortcuts
        {"us", kA, C | S, std::nullopt},
        {"us", kReturn, None, std::nullopt},
        {"us", kKP1, None, std::nullopt}, // keypad keys depend on Num Lock: never used for text
        {"us", kKPAdd, None, std::nullopt},
        {"us", 300, None, std::nullopt},
        {"us", 3, None, std::nullopt},
        {"ch", kY, None, QString("z")},
        {"ch", kAE02, O, QString("@")},
        {"ch", kAE03, O, QString("#")},
        {"ch", kAE01, O | S, QString(QChar(0xA1))}, // ¡
        {"ch", kAC11, None, QString(QChar(0xE4))},  // ä
        {"ch", kAC10, S, QString(QChar(0xE9))},     // é
        {"ch", kTLDE, None, QString(QChar(0xA7))},  // §
        {"ch", kAE12, None, std::nullopt},          // dead circumflex: no text without composition
        {"ch", kAE12, O, std::nullopt},             // dead tilde
    };
    QString current;
    for (const auto& c : cases) {
        if (current != c.layout) {
            ASSERT_TRUE(xkbstate::setLayout({c.layout}));
            current = c.layout;
            layer.currentLayout(); // picks up the new keymap
        }
        EXPECT_EQ(translate(c.code, c.modifiers), c.text) << c.layout << " key " << c.code << " mods " << c.modifiers;
    }
}

TEST_F(X11Keyboard, FindsEveryNamedKey)
{
    for (const char* layout : {"us", "ch"}) {
        ASSERT_TRUE(xkbstate::setLayout({layout}));
        layer.currentLayout();
        for (int k = int(NamedKey::KeypadEnter); k <= int(NamedKey::Return); ++k) {
            const KeyboardLayer::KeyCode code = layer.keyCode(NamedKey(k));
            EXPECT_TRUE(code >= 8 && code <= 255) << layout << " named key " << k;
        }
        EXPECT_EQ(layer.keyCode(NamedKey::Absent), KeyboardLayer::NoKey);
        EXPECT_EQ(layer.keyCode(NamedKey::Return), kReturn);
        EXPECT_NE(layer.keyCode(NamedKey::KeypadEnter), kReturn);
        EXPECT_NE(layer.keyCode(NamedKey::Alt), layer.keyCode(NamedKey::Option));
    }
}

// A fresh layer finds the named keys before anything asked for the layout: a program's first run may
// begin with a paste or a Tab. After a switch the keys are those of the new keymap.
TEST_F(X11Keyboard, FindsNamedKeysBeforeTheLayoutWasAskedFor)
{
    ASSERT_TRUE(xkbstate::setLayout({"ch"}));
    X11KeyboardLayer fresh;
    for (const NamedKey key : {NamedKey::Command, NamedKey::Tab, NamedKey::Return, NamedKey::Shift}) {
        const KeyboardLayer::KeyCode code = fresh.keyCode(key);
        EXPECT_TRUE(code >= 8 && code <= 255) << int(key);
    }
    const KeyboardLayer::LayoutId ch = fresh.currentLayout();
    ASSERT_TRUE(xkbstate::setLayout({"us"}));
    EXPECT_EQ(fresh.keyCode(NamedKey::Return), kReturn);
    EXPECT_NE(fresh.currentLayout(), ch); // the switch was seen, so characters are mapped anew
}

TEST_F(X11Keyboard, ReportsANewLayoutOnEveryChange)
{
    ASSERT_TRUE(xkbstate::setLayout({"us"}));
    const KeyboardLayer::LayoutId us = layer.currentLayout();
    EXPECT_EQ(layer.currentLayout(), us);

    ASSERT_TRUE(xkbstate::setLayout({"ch"}));
    const KeyboardLayer::LayoutId ch = layer.currentLayout();
    EXPECT_NE(ch, us);
    EXPECT_EQ(layer.currentLayout(), ch);
    EXPECT_EQ(translate(kY, None), QString("z"));

    ASSERT_TRUE(xkbstate::setLayout({"us"}));
    const KeyboardLayer::LayoutId usAgain = layer.currentLayout();
    EXPECT_NE(usAgain, us);
    EXPECT_NE(usAgain, ch);
    EXPECT_EQ(translate(kY, None), QString("y"));

    // Two layouts in one keymap: switching the group is a change of layout too.
    ASSERT_TRUE(xkbstate::setLayout({"us,ch"}));
    const KeyboardLayer::LayoutId group1 = layer.currentLayout();
    EXPECT_EQ(translate(kY, None), QString("y"));
    xkbstate::lockGroup(1);
    const KeyboardLayer::LayoutId group2 = layer.currentLayout();
    EXPECT_NE(group2, group1);
    EXPECT_EQ(translate(kY, None), QString("z"));
    EXPECT_EQ(translate(kAE02, O), QString("@"));
    xkbstate::lockGroup(0);
    EXPECT_NE(layer.currentLayout(), group2);
    EXPECT_EQ(translate(kY, None), QString("y"));
}

TEST_F(X11Keyboard, RejectsCodesOutsideTheKeyboard)
{
    EXPECT_FALSE(layer.post(KeyboardLayer::NoKey, true, None));
    EXPECT_FALSE(layer.post(7, true, None));
    EXPECT_FALSE(layer.post(256, false, None));
}

TEST_F(X11Keyboard, ReleasesItsKeysAndRestoresCapsLockWhenGone)
{
    xkbstate::setCapsLocked(true);
    {
        X11KeyboardLayer keyboard;
        keyboard.currentLayout();
        keyboard.post(keyboard.keyCode(NamedKey::Control), true, C);
        keyboard.post(keyboard.keyCode(NamedKey::Shift), true, C | S);
        EXPECT_TRUE(xkbstate::modifierKeyHeld());
        EXPECT_FALSE(xkbstate::capsLocked()); // our keys are seen without Caps Lock
    }
    EXPECT_FALSE(xkbstate::modifierKeyHeld());
    EXPECT_TRUE(xkbstate::capsLocked());
    xkbstate::setCapsLocked(false);
}

TEST(X11KeyboardWithoutServer, IsUnavailableAndPostsNothing)
{
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":9876"); // no server there
    X11KeyboardLayer layer;
    qputenv("DISPLAY", display);
    EXPECT_FALSE(layer.isAvailable());
    EXPECT_FALSE(layer.post(38, true, None));
    QString text;
    EXPECT_FALSE(layer.translate(38, None, &text));
}

} // namespace
