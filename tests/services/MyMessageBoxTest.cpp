/*
 * Exercises the message box's four kinds, how each button, key and window close maps to the
 * boolean the static helpers return, and the rule that a key answers only when it is pressed and
 * released while the box is shown. Each box is opened through runBox, which calls the helper and
 * hands the shown box to a lambda. If the box is still open afterwards, runBox rejects it, so
 * result and leftOpen reveal what the lambda's input did. Further tests cover links in rich text,
 * plain text for outside strings, translated button texts, and how margins, spacing and icon size
 * scale with the screen's dpi.
 */
#include "services/MyMessageBox.h"
#include "BoxDriver.h"
#include "services/Settings.h"
#include "tests/support/TempSettingsStore.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QSpacerItem>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using Helper = bool (*)(QWidget*, const QString&, const QString&, Qt::TextFormat);

// One row per kind: the static helper that opens it, the icon resource it shows and its buttons as
// they should appear.
struct KindCase
{
    MyMessageBox::Kind kind;
    Helper helper;
    // Resource path of the icon; iconOf's result is compared against this image.
    const char* icon;
    QStringList buttons;     // left to right
    QList<bool> closeButton; // the style sheet's secondary look, per button
    QString defaultButton;
    bool leftAligned; // a single button stands at the left
};

// Question is the only kind with two buttons: No at the left with the secondary look, and Yes at
// the right as the default. The other kinds have one button, which is left-aligned for Information
// and Warning only.
QList<KindCase> kindCases()
{
    return {
        {MyMessageBox::Information,
         &MyMessageBox::information,
         ":/Dorvex/images/info64.png",
         {"Close"},
         {true},
         "Close",
         true},
        {MyMessageBox::Warning,
         &MyMessageBox::warning,
         ":/Dorvex/images/warning64.png",
         {"Close"},
         {true},
         "Close",
         true},
        {MyMessageBox::Question,
         &MyMessageBox::question,
         ":/Dorvex/images/question64.png",
         {"&No", "&Yes"},
         {true, false},
         "&Yes",
         false},
        {MyMessageBox::Critical, &MyMessageBox::critical, ":/Dorvex/images/error64.png", {"Ok"}, {false}, "Ok", false},
    };
}

// Finds the icon as the first label that holds a pixmap; textLabelOf in BoxDriver.h takes the
// first label without one, so the two never pick the same label. Returns a null image when no
// label has a pixmap.
QImage iconOf(MyMessageBox& box)
{
    for (QLabel* label : box.findChildren<QLabel*>()) {
        const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
        if (!pixmap.isNull())
            return pixmap.toImage();
    }
    return {};
}

TEST(MessageBox, KindsShowTheirIconButtonsAndDefault)
{
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.icon);
        const BoxRun run = runBox([&] { return c.helper(nullptr, "Titel", "Ein Text", Qt::PlainText); },
                                  [&](MyMessageBox& box) {
                                      EXPECT_EQ(box.objectName(), "MessageBox");
                                      EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
                                      EXPECT_TRUE(box.isModal());
                                      // The resource image is first converted to the shown icon's
                                      // format, because QImage equality also compares formats.
                                      EXPECT_EQ(iconOf(box), QImage(c.icon).convertToFormat(iconOf(box).format()));

                                      const QList<QPushButton*> buttons = buttonsOf(box);
                                      ASSERT_EQ(buttons.size(), c.buttons.size());
                                      for (int i = 0; i < buttons.size(); ++i) {
                                          EXPECT_EQ(buttons[i]->text(), c.buttons[i]);
                                          EXPECT_EQ(buttons[i]->property("closeButton").toBool(), c.closeButton[i]);
                                          EXPECT_EQ(buttons[i]->isDefault(), buttons[i]->text() == c.defaultButton);
                                          EXPECT_EQ(buttons[i]->font().weight(), 63);
                                          // Every button uses a font one point larger than the
                                          // box's own font.
                                          EXPECT_EQ(buttons[i]->font().pointSize(), box.font().pointSize() + 1);
                                      }
                                      if (buttons.size() == 1) {
                                          // A single button counts as left-aligned when its centre
                                          // lies left of the box's middle; Critical's Ok must lie
                                          // at or to the right of it.
                                          const int middle = box.width() / 2;
                                          EXPECT_EQ(buttons[0]->geometry().center().x() < middle, c.leftAligned);
                                      } else {
                                          // One at each end of the row.
                                          EXPECT_LT(buttons[0]->geometry().right(), box.width() / 2);
                                          EXPECT_GT(buttons[1]->geometry().left(), box.width() / 2);
                                      }
                                      // Clicking the default button must make the helper return
                                      // true and close the box, so runBox has nothing left to
                                      // reject.
                                      buttonNamed(box, c.defaultButton)->click();
                                  });
        EXPECT_TRUE(run.opened);
        EXPECT_EQ(run.title, "Titel");
        EXPECT_EQ(run.text, "Ein Text");
        EXPECT_TRUE(run.result);
        EXPECT_FALSE(run.leftOpen);
    }
}

TEST(MessageBox, ResultPerButtonAndKey)
{
    struct Case
    {
        Helper helper;
        // "Escape" and "Return" become key clicks, "close" closes the window, and any other text
        // names a button to click.
        const char* action; // a button's text, or "Escape" / "Return" / "close"
        bool expected;
    };
    // Across all kinds, Escape and closing the window answer false, while Return answers like the
    // default button, giving true. In the question, only Yes is true.
    const Case cases[] = {
        {&MyMessageBox::question, "&Yes", true},       {&MyMessageBox::question, "&No", false},
        {&MyMessageBox::question, "Escape", false},    {&MyMessageBox::question, "Return", true},
        {&MyMessageBox::question, "close", false},     {&MyMessageBox::information, "Close", true},
        {&MyMessageBox::information, "Escape", false}, {&MyMessageBox::information, "Return", true},
        {&MyMessageBox::warning, "Close", true},       {&MyMessageBox::warning, "Escape", false},
        {&MyMessageBox::critical, "Ok", true},         {&MyMessageBox::critical, "Escape", false},
        {&MyMessageBox::critical, "Return", true},     {&MyMessageBox::critical, "close", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const BoxRun run = runBox([&] { return c.helper(nullptr, "T", "Text", Qt::PlainText); },
                                  [&](MyMessageBox& box) {
                                      const QString action = QString::fromLatin1(c.action);
                                      // Keys go where the user's keys would: to the focused widget.
                                      QWidget* target = QApplication::focusWidget();
                                      if (target == nullptr || target->window() != &box)
                                          target = &box;
                                      if (action == "Escape")
                                          QTest::keyClick(target, Qt::Key_Escape);
                                      else if (action == "Return")
                                          QTest::keyClick(target, Qt::Key_Return);
                                      else if (action == "close")
                                          box.close();
                                      else
                                          QTest::mouseClick(buttonNamed(box, action), Qt::LeftButton);
                                  });
        EXPECT_TRUE(run.opened);
        EXPECT_FALSE(run.leftOpen);
        EXPECT_EQ(run.result, c.expected);
    }
}

TEST(MessageBox, ReturnAnswersWithTheFocusedButton)
{
    // Someone who tabs to "&No" and presses Return means No.
    const BoxRun run = runBox([] { return MyMessageBox::question(nullptr, "T", "Wirklich?"); },
                              [](MyMessageBox& box) {
                                  // Return goes to the focused button even though Yes is the
                                  // default, so the answer is No and the result is false.
                                  QPushButton* no = buttonNamed(box, "&No");
                                  no->setFocus();
                                  QTest::keyClick(no, Qt::Key_Return);
                              });
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(run.leftOpen);
}

// Plays a sequence of key events into the box as the window system delivers them: to the focused widget,
// a press first offered to the shortcuts. Each step is a letter and the event's time: "P" a press, "R" a
// release, in lower case as the toolkit marks an auto-repeat ("r40 p40": the pair of one repeat).
void playKeys(MyMessageBox& box, const char* steps, int key, Qt::KeyboardModifiers modifiers)
{
    // Only a plain Space carries the text " ", as a real Space press would; the other keys here
    // carry no text.
    const QString text = modifiers == Qt::NoModifier && key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    // Steps are split at spaces; e.g. "r1040" becomes a release, marked as an auto-repeat, at time
    // 1040.
    for (const QString& step : QString::fromLatin1(steps).split(' ', Qt::SkipEmptyParts)) {
        const bool press = step[0].toUpper() == 'P';
        const bool repeat = step[0].isLower();
        const ulong time = step.mid(1).toULong();
        // The target is looked up for each step, because a step may move the focus or close the
        // box.
        QWidget* target = box.focusWidget() != nullptr ? box.focusWidget() : &box;
        // qt_sendShortcutOverrideEvent offers the press to the shortcut system first, which is how
        // a mnemonic such as Alt+N is reached. A press the shortcut system takes is not sent again
        // as a key event.
        if (press && qt_sendShortcutOverrideEvent(target, time, key, modifiers, text, repeat))
            continue; // a shortcut took it
        // Releases are never offered to shortcuts; they always go straight to the target.
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, text, repeat);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
    }
}

// A key answers the box only when it was pressed and released while the box was shown: a key held down in
// the payment software as the box appears, its auto-repeat (as the toolkit marks it, in a pair it could not
// mark, or as presses alone) or the release of a key pressed there leaves the box open; a fresh press and
// release then answers it, as it does at once, also when held until it repeats. Return, Escape, Space on
// the focused button and a button's mnemonic alike.
TEST(MessageBox, OnlyAKeyPressedWhileTheBoxIsShownAnswers)
{
    // One key scenario: the steps played first, whether they alone answer the box, and the result
    // the box finally gives.
    struct Case
    {
        const char* name;
        Helper helper;
        const char* focus; // the button with the focus; the default one when null
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* steps;
        bool answered; // by the steps; otherwise a fresh press and release afterwards answers
        bool result;
    };
    // In "Return held, repeating", the repeat pairs at 1000 and 1040 and the release at 1070 all
    // belong to a key pressed before the box appeared, so the box stays open, and the fresh pair
    // at 5000 and 5090 then answers true. "fresh Return held until it repeats" answers at R1650,
    // because its press at 1000 was seen. "fresh Alt+Y" answers Yes although No has the focus.
    const Case cases[] = {
        {"Return held, repeating", &MyMessageBox::information, nullptr, Qt::Key_Return, Qt::NoModifier,
         "r1000 p1000 r1040 p1040 R1070", false, true},
        {"Return held, a repeat not marked", &MyMessageBox::critical, nullptr, Qt::Key_Return, Qt::NoModifier,
         "r1000 p1000 R1040 P1040 r1080 p1080 R1100", false, true},
        {"Return held, the first repeat not marked", &MyMessageBox::critical, nullptr, Qt::Key_Return,
         Qt::NoModifier, "R1000 P1000 R1040", false, true},
        {"Return held, repeating as presses alone", &MyMessageBox::question, nullptr, Qt::Key_Return,
         Qt::NoModifier, "P1000 P1040 P1080 R1100", false, true},
        {"Return pressed before the box", &MyMessageBox::information, nullptr, Qt::Key_Return, Qt::NoModifier,
         "R1000", false, true},
        {"Enter held, repeating", &MyMessageBox::warning, nullptr, Qt::Key_Enter, Qt::KeypadModifier,
         "r1000 p1000 R1070", false, true},
        {"Escape held, repeating", &MyMessageBox::question, nullptr, Qt::Key_Escape, Qt::NoModifier,
         "r1000 p1000 r1040 p1040 R1070", false, false},
        {"Space on No held, repeating", &MyMessageBox::question, "&No", Qt::Key_Space, Qt::NoModifier,
         "r1000 p1000 r1040 p1040 R1070", false, false},
        {"Space on No held, a repeat not marked", &MyMessageBox::question, "&No", Qt::Key_Space, Qt::NoModifier,
         "r1000 p1000 R1040 P1040 R1070", false, false},
        {"Alt+N held, repeating", &MyMessageBox::question, nullptr, Qt::Key_N, Qt::AltModifier,
         "r1000 p1000 r1040 p1040 R1070", false, false},
        {"fresh Return", &MyMessageBox::information, nullptr, Qt::Key_Return, Qt::NoModifier, "P1000 R1090", true,
         true},
        {"fresh Return held until it repeats", &MyMessageBox::question, nullptr, Qt::Key_Return, Qt::NoModifier,
         "P1000 r1600 p1600 r1640 p1640 R1650", true, true},
        {"fresh Return after one held before", &MyMessageBox::critical, nullptr, Qt::Key_Return, Qt::NoModifier,
         "r1000 p1000 R1040 P1200 R1290", true, true},
        {"fresh Escape", &MyMessageBox::question, nullptr, Qt::Key_Escape, Qt::NoModifier, "P1000 R1090", true,
         false},
        {"fresh Space on No", &MyMessageBox::question, "&No", Qt::Key_Space, Qt::NoModifier, "P1000 R1090", true,
         false},
        {"fresh Alt+N", &MyMessageBox::question, nullptr, Qt::Key_N, Qt::AltModifier, "P1000 R1090", true, false},
        {"fresh Alt+Y", &MyMessageBox::question, "&No", Qt::Key_Y, Qt::AltModifier, "P1000 R1090", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded before the fresh pair is played, so it tells whether the steps alone answered
        // the box.
        bool openAfterSteps = false;
        const BoxRun run = runBox([&] { return c.helper(nullptr, "T", "Text", Qt::PlainText); },
                                  [&](MyMessageBox& box) {
                                      if (c.focus != nullptr)
                                          buttonNamed(box, c.focus)->setFocus();
                                      playKeys(box, c.steps, c.key, c.modifiers);
                                      openAfterSteps = box.isVisible();
                                      // The fresh pair uses the same key with later times than any
                                      // step, and it must answer a box the steps left open.
                                      if (openAfterSteps)
                                          playKeys(box, "P5000 R5090", c.key, c.modifiers);
                                  });
        EXPECT_TRUE(run.opened);
        // The box must still be open after the steps exactly in the cases the steps should not
        // answer.
        EXPECT_EQ(openAfterSteps, !c.answered);
        // In every case some key must close the box; had runBox needed to reject it, leftOpen
        // would be set.
        EXPECT_FALSE(run.leftOpen);
        EXPECT_EQ(run.result, c.result);
    }
}

// Clicks into the first characters of the message text.
void clickText(MyMessageBox& box)
{
    QLabel* label = textLabelOf(box);
    ASSERT_NE(label, nullptr);
    // The point lies six pixels in from the label's left edge and half a line down, which lands on
    // the first characters of the first line.
    const QPoint inFirstWord(label->contentsRect().left() + 6,
                             label->contentsRect().top() + label->fontMetrics().height() / 2);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, inFirstWord);
}

TEST(MessageBox, LinkOpensInTheBrowserAndTheBoxStaysOpen)
{
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    // The whole message is one anchor in rich text, so clickText lands on the link.
    const QString link = "<a href='https://support.tramundo.example/hilfe'>Supportseite des Herstellers</a>";
    const BoxRun run = runBox([&] { return MyMessageBox::information(nullptr, "T", link, Qt::RichText); },
                              [](MyMessageBox& box) { clickText(box); });
    QDesktopServices::unsetUrlHandler("https");

    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl("https://support.tramundo.example/hilfe"));
    // A link click opens the address but does not answer the box, so runBox rejects it, which
    // gives leftOpen and a false result.
    EXPECT_TRUE(run.leftOpen);
    EXPECT_FALSE(run.result);
}

TEST(MessageBox, OutsideTextIsNeverMarkup)
{
    // A payment-software name or file name that happens to look like markup is shown as it is.
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    // Text that looks like markup is passed to critical without a format argument.
    const QString name = "<a href='https://evil.example/'>Sumvance</a> <b>fett</b>";
    const BoxRun run = runBox([&] { return MyMessageBox::critical(nullptr, "Dorvex", name); },
                              [](MyMessageBox& box) { clickText(box); });
    QDesktopServices::unsetUrlHandler("https");

    EXPECT_TRUE(browser.opened.isEmpty());
    // The text is shown as plain text: the label reports PlainText, keeps the text unchanged, and
    // the clicked anchor opens nothing.
    EXPECT_EQ(run.format, Qt::PlainText);
    EXPECT_EQ(run.text, name);
}

TEST(MessageBox, GermanButtonsAfterALanguageSwitch)
{
    TempSettingsStore store;
    Settings settings(nullptr);

    // Builds a box without showing it and lists its buttons in child order, which for the question
    // is No before Yes.
    auto texts = [](MyMessageBox::Kind kind) {
        MyMessageBox box(kind, nullptr);
        QStringList list;
        for (QPushButton* b : box.findChildren<QPushButton*>())
            list << b->text();
        return list;
    };

    settings.setTranslation(QLocale::German);
    // The question's mnemonics keep their ampersand after translation.
    EXPECT_EQ(texts(MyMessageBox::Information), QStringList{QString::fromUtf8("Schließen")});
    EXPECT_EQ(texts(MyMessageBox::Question), (QStringList{"&Nein", "&Ja"}));
    EXPECT_EQ(texts(MyMessageBox::Critical), QStringList{"Ok"}); // Qt has no entry for it

    // A language without tables falls back to the source texts, not to the previous language.
    settings.setTranslation(QLocale::Spanish);
    EXPECT_EQ(texts(MyMessageBox::Information), QStringList{"Close"});
    EXPECT_EQ(texts(MyMessageBox::Question), (QStringList{"&No", "&Yes"}));

    // Switching to Italian after Spanish loads Italy's own table again.
    settings.setTranslation(QLocale::Italian);
    EXPECT_EQ(texts(MyMessageBox::Information), QStringList{"Chiudi"});
}

// Runs at 72, 96 and 192 dpi (QT_FONT_DPI set by the test registration).
TEST(MessageBoxScale, SizesFollowTheScreenButNeverShrink)
{
    // Expected layout numbers per dpi. 72 and 96 dpi share the same values because sizes never
    // drop below their 96-dpi size, and 192 dpi doubles each value.
    struct Expected
    {
        int dpi, margin, spacing, topSpacing, gap, buttonSpacing, icon;
    };
    const Expected table[] = {
        {72, 30, 10, 30, 30, 20, 70},
        {96, 30, 10, 30, 30, 20, 70},
        {192, 60, 20, 60, 60, 40, 140},
    };

    MyMessageBox box(MyMessageBox::Question, nullptr);
    // logicalDpiY reflects the QT_FONT_DPI the test was registered with, which selects the row.
    const int dpi = box.logicalDpiY();
    const Expected* e =
        std::find_if(std::begin(table), std::end(table), [&](const Expected& x) { return x.dpi == dpi; });
    ASSERT_NE(e, std::end(table)) << "run with QT_FONT_DPI set to 72, 96 or 192, not " << dpi;

    auto* main = qobject_cast<QVBoxLayout*>(box.layout());
    ASSERT_NE(main, nullptr);
    // The main layout's items in order are the icon-and-text row, a stretch, the fixed gap and the
    // button row, and they are addressed below by index.
    ASSERT_EQ(main->count(), 4); // top row, stretch, gap, button row
    EXPECT_EQ(main->contentsMargins(), QMargins(e->margin, e->margin, e->margin, e->margin));
    EXPECT_EQ(main->spacing(), e->spacing);

    auto* top = qobject_cast<QHBoxLayout*>(main->itemAt(0)->layout());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->spacing(), e->topSpacing);
    EXPECT_EQ(top->contentsMargins(), QMargins());
    QWidget* icon = top->itemAt(0)->widget();
    ASSERT_NE(icon, nullptr);
    // Equal minimum and maximum sizes pin the icon to a square of the scaled size.
    EXPECT_EQ(icon->minimumSize(), QSize(e->icon, e->icon));
    EXPECT_EQ(icon->maximumSize(), QSize(e->icon, e->icon));

    // Item 2 is the gap spacer, and its height hint is the scaled gap.
    ASSERT_NE(main->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(main->itemAt(2)->spacerItem()->sizeHint().height(), e->gap);

    auto* buttons = qobject_cast<QHBoxLayout*>(main->itemAt(3)->layout());
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->spacing(), e->buttonSpacing);
    EXPECT_EQ(buttons->contentsMargins(), QMargins());
}

TEST(MessageBoxScale, FactorRoundsToNearestPixel)
{
    const struct
    {
        // At 100 dpi, 30 scales to 31.25 and rounds to 31; at 120 dpi, 10 scales to 12.5 and
        // rounds up to 13. At 48 dpi, 30 stays 30, since the factor does not fall below the one
        // for 96 dpi.
        int dpi, base, expected;
    } cases[] = {{48, 30, 30}, {96, 30, 30}, {100, 30, 31}, {120, 10, 13}, {144, 70, 105}, {192, 20, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(MyMessageBox::scaled(c.base, MyMessageBox::scaleFor(c.dpi)), c.expected) << c.dpi << " " << c.base;
}

} // namespace
