#include "services/MyMessageBox.h"
#include "BoxDriver.h"
#include "services/Settings.h"
#include "tests/support/TempSettingsStore.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QImage>
#include <QSpacerItem>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using Helper = bool (*)(QWidget*, const QString&, const QString&, Qt::TextFormat);

struct KindCase
{
    MyMessageBox::Kind kind;
    Helper helper;
    const char* icon;
    QStringList buttons;     // left to right
    QList<bool> closeButton; // the style sheet's secondary look, per button
    QString defaultButton;
    bool leftAligned; // a single button stands at the left
};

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
                                      EXPECT_EQ(iconOf(box), QImage(c.icon).convertToFormat(iconOf(box).format()));

                                      const QList<QPushButton*> buttons = buttonsOf(box);
                                      ASSERT_EQ(buttons.size(), c.buttons.size());
                                      for (int i = 0; i < buttons.size(); ++i) {
                                          EXPECT_EQ(buttons[i]->text(), c.buttons[i]);
                                          EXPECT_EQ(buttons[i]->property("closeButton").toBool(), c.closeButton[i]);
                                          EXPECT_EQ(buttons[i]->isDefault(), buttons[i]->text() == c.defaultButton);
                                          EXPECT_EQ(buttons[i]->font().weight(), 63);
                                          EXPECT_EQ(buttons[i]->font().pointSize(), box.font().pointSize() + 1);
                                      }
                                      if (buttons.size() == 1) {
                                          const int middle = box.width() / 2;
                                          EXPECT_EQ(buttons[0]->geometry().center().x() < middle, c.leftAligned);
                                      } else {
                                          // One at each end of the row.
                                          EXPECT_LT(buttons[0]->geometry().right(), box.width() / 2);
                                          EXPECT_GT(buttons[1]->geometry().left(), box.width() / 2);
                                      }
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
        const char* action; // a button's text, or "Escape" / "Return" / "close"
        bool expected;
    };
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
                                  QPushButton* no = buttonNamed(box, "&No");
                                  no->setFocus();
                                  QTest::keyClick(no, Qt::Key_Return);
                              });
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(run.leftOpen);
}

// Clicks into the first characters of the message text.
void clickText(MyMessageBox& box)
{
    QLabel* label = textLabelOf(box);
    ASSERT_NE(label, nullptr);
    const QPoint inFirstWord(label->contentsRect().left() + 6,
                             label->contentsRect().top() + label->fontMetrics().height() / 2);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, inFirstWord);
}

TEST(MessageBox, LinkOpensInTheBrowserAndTheBoxStaysOpen)
{
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    const QString link = "<a href='https://support.tramundo.example/hilfe'>Supportseite des Herstellers</a>";
    const BoxRun run = runBox([&] { return MyMessageBox::information(nullptr, "T", link, Qt::RichText); },
                              [](MyMessageBox& box) { clickText(box); });
    QDesktopServices::unsetUrlHandler("https");

    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl("https://support.tramundo.example/hilfe"));
    EXPECT_TRUE(run.leftOpen);
    EXPECT_FALSE(run.result);
}

TEST(MessageBox, OutsideTextIsNeverMarkup)
{
    // A payment-software name or file name that happens to look like markup is shown as it is.
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    const QString name = "<a href='https://evil.example/'>Sumvance</a> <b>fett</b>";
    const BoxRun run = runBox([&] { return MyMessageBox::critical(nullptr, "Dorvex", name); },
                              [](MyMessageBox& box) { clickText(box); });
    QDesktopServices::unsetUrlHandler("https");

    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_EQ(run.format, Qt::PlainText);
    EXPECT_EQ(run.text, name);
}

TEST(MessageBox, GermanButtonsAfterALanguageSwitch)
{
    TempSettingsStore store;
    Settings settings(nullptr);

    auto texts = [](MyMessageBox::Kind kind) {
        MyMessageBox box(kind, nullptr);
        QStringList list;
        for (QPushButton* b : box.findChildren<QPushButton*>())
            list << b->text();
        return list;
    };

    settings.setTranslation(QLocale::German);
    EXPECT_EQ(texts(MyMessageBox::Information), QStringList{QString::fromUtf8("Schließen")});
    EXPECT_EQ(texts(MyMessageBox::Question), (QStringList{"&Nein", "&Ja"}));
    EXPECT_EQ(texts(MyMessageBox::Critical), QStringList{"Ok"}); // Qt has no entry for it

    // A language without tables falls back to the source texts, not to the previous language.
    settings.setTranslation(QLocale::Spanish);
    EXPECT_EQ(texts(MyMessageBox::Information), QStringList{"Close"});
    EXPECT_EQ(texts(MyMessageBox::Question), (QStringList{"&No", "&Yes"}));

    settings.setTranslation(QLocale::Italian);
    EXPECT_EQ(texts(MyMessageBox::Information), QStringList{"Chiudi"});
}

// Runs at 72, 96 and 192 dpi (QT_FONT_DPI set by the test registration).
TEST(MessageBoxScale, SizesFollowTheScreenButNeverShrink)
{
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
    const int dpi = box.logicalDpiY();
    const Expected* e =
        std::find_if(std::begin(table), std::end(table), [&](const Expected& x) { return x.dpi == dpi; });
    ASSERT_NE(e, std::end(table)) << "run with QT_FONT_DPI set to 72, 96 or 192, not " << dpi;

    auto* main = qobject_cast<QVBoxLayout*>(box.layout());
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->count(), 4); // top row, stretch, gap, button row
    EXPECT_EQ(main->contentsMargins(), QMargins(e->margin, e->margin, e->margin, e->margin));
    EXPECT_EQ(main->spacing(), e->spacing);

    auto* top = qobject_cast<QHBoxLayout*>(main->itemAt(0)->layout());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->spacing(), e->topSpacing);
    EXPECT_EQ(top->contentsMargins(), QMargins());
    QWidget* icon = top->itemAt(0)->widget();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->minimumSize(), QSize(e->icon, e->icon));
    EXPECT_EQ(icon->maximumSize(), QSize(e->icon, e->icon));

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
        int dpi, base, expected;
    } cases[] = {{48, 30, 30}, {96, 30, 30}, {100, 30, 31}, {120, 10, 13}, {144, 70, 105}, {192, 20, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(MyMessageBox::scaled(c.base, MyMessageBox::scaleFor(c.dpi)), c.expected) << c.dpi << " " << c.base;
}

} // namespace
