/*
 * Tests the settings dialog against a real Settings object. It covers the page each section opens,
 * the captions under the German and English tables, and how stored values fill the controls. It
 * also checks what OK writes back, while Cancel, Escape and Ctrl+W write nothing. The fixture
 * keeps settings in a TempStore, whose contents() snapshot is compared before and after a dialog
 * runs. It also writes a configuration file whose [KREDITOR_MAC] section lists the programs the
 * six slot choosers offer. The dialog reads that file when built, so tests write or remove it
 * before constructing a dialog. Choosers are driven by setting an index and emitting activated, as
 * a user's pick does. A last test checks the file name made from a chosen image path.
 */
#include "app/dialogs/SettingsDlg.h"
#include "DialogTestSupport.h"
#include "services/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The choosers offer these sorted, not in the order the configuration file lists them.
const QStringList kPrograms = {"E-Banking Formular", "Texteditor Kontrolle", "Zahlprogramm Klassik"};

// The test binary lives in a folder of its own, so the installation root it works out (and the
// configuration file below it) belongs to this test alone.
class SettingsDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored before Settings is created, so dialogs built in the tests start with German
        // captions.
        QSettings().setValue("Config/DialogLang", int(QLocale::German));
        d_settings = std::make_unique<Settings>(nullptr);
        // The configuration path is derived from Settings' application path; mkpath creates its
        // folder if it is missing.
        d_configFile = QFile::decodeName(d_settings->d_appPath.configFilePath());
        QDir().mkpath(QFileInfo(d_configFile).absolutePath());
        // Lists the three programs in an order other than kPrograms, and adds one section of its
        // own for one of them.
        writeConfig("[VERSION]\nAktCfgVersion=1\n\n[KREDITOR_MAC]\nZahlprogramm Klassik\nTexteditor Kontrolle\n"
                    "E-Banking Formular\n\n[Texteditor Kontrolle]\nWENN_SPC...\n");
    }

    void TearDown() override
    {
        // Settings is released before its configuration file is removed.
        d_settings.reset();
        QFile::remove(d_configFile);
    }

    // Truncate replaces whatever an earlier call wrote. A failed open ends only this helper, and
    // the test itself goes on.
    void writeConfig(const QByteArray& content)
    {
        QFile f(d_configFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // Slot i gets names[i] as Latin-1, and slots past the list keep their values. The active slot
    // is set last and may be any int, including values outside the rows.
    void storeBanks(const QStringList& names, int current)
    {
        for (int i = 0; i < names.size(); ++i)
            d_settings->setBank(i, names[i].toLatin1());
        d_settings->setCurrentBank(current);
    }

    // What a user's pick in a row's chooser does.
    static void choose(SettingsDlg& dlg, int row, const QString& name)
    {
        // setCurrentIndex alone does not emit activated, which Qt raises only on user interaction,
        // so the signal is emitted here to reach the dialog's handler.
        QComboBox* box = dlg.bankBoxes()[row];
        const int index = box->findText(name);
        // A name the chooser does not offer stops the helper with a failure before anything is
        // changed.
        ASSERT_GE(index, 0) << name.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Returns -1 when no slot radio is checked, as for an out-of-range active slot.
    static int checkedRow(SettingsDlg& dlg)
    {
        for (int i = 0; i < dlg.bankRadios().size(); ++i) {
            if (dlg.bankRadios()[i]->isChecked())
                return i;
        }
        return -1;
    }

    static QList<bool> enabledRows(SettingsDlg& dlg)
    {
        QList<bool> enabled;
        for (QRadioButton* r : dlg.bankRadios())
            enabled.append(r->isEnabled());
        return enabled;
    }

    static QPushButton* button(SettingsDlg& dlg, const QString& text)
    {
        for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Covers radios and check boxes as well as push buttons, matched by exact caption.
    static QAbstractButton* control(SettingsDlg& dlg, const QString& text)
    {
        for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Declared before d_settings, so it is built first and destroyed after Settings.
    TempStore d_store;
    std::unique_ptr<Settings> d_settings;
    QString d_configFile;
};

TEST_F(SettingsDlgTest, SectionOpensItsPage)
{
    const struct
    {
        int section;
        int page;
    } cases[] = {
        {SettingsDlg::GeneralSection, 2}, {SettingsDlg::LanguageSection, 0}, {SettingsDlg::BankingSection, 1}, {7, 0}};
    for (const auto& c : cases) {
        SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::Section(c.section));
        EXPECT_EQ(dlg.findChild<QTabWidget*>()->currentIndex(), c.page) << c.section;
    }
}

// With the German table the user sees the reworded tab titles.
TEST_F(SettingsDlgTest, PagesInTheirOrderAndLanguage)
{
    SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::LanguageSection);
    QTabWidget* tabs = dlg.findChild<QTabWidget*>();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles.append(tabs->tabText(i));
    // Five pages in this order, with the German captions chosen in SetUp.
    EXPECT_EQ(titles, QStringList({"Sprache", "Finanzsoftware", "Scan anzeigen", "Qualität", "Signale"}));
    EXPECT_EQ(dlg.windowTitle(), "Dorvex Einstellungen");
    EXPECT_NE(control(dlg, "Korrekter QR-Code"), nullptr);
    EXPECT_NE(button(dlg, "OK"), nullptr);
    EXPECT_NE(button(dlg, "Abbrechen"), nullptr);

    // Switches the tables for dialogs built afterwards; the first dialog keeps its German
    // captions.
    d_settings->setTranslation(QLocale::English);
    SettingsDlg english(nullptr, d_settings.get(), SettingsDlg::LanguageSection);
    EXPECT_EQ(english.findChild<QTabWidget*>()->tabText(1), "Financial software");
    EXPECT_EQ(english.windowTitle(), "Dorvex Settings");
}

TEST_F(SettingsDlgTest, ShowsTheStoredValues)
{
    struct Case
    {
        QLocale::Language language;
        const char* languageRadio;
        Settings::_ScanMode mode;
        const char* modeRadio;
    };
    // Spanish has no radio, so German is checked. Each case turns on a different one of the four
    // switches, derived from its mode.
    const Case cases[] = {
        {QLocale::German, "Deutsch", Settings::Gray16Dpi200, "16 Graustufen / 200 DPI"},
        {QLocale::French, "Français", Settings::Gray256Dpi200, "256 Graustufen / 200 DPI"},
        {QLocale::Italian, "Italiano", Settings::Gray16Dpi300, "16 Graustufen / 300 DPI"},
        {QLocale::English, "English", Settings::Gray256Dpi300, "256 Graustufen / 300 DPI"},
        {QLocale::Spanish, "Deutsch", Settings::Gray256Dpi200, "256 Graustufen / 200 DPI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageRadio);
        d_settings->setAppLang(c.language);
        d_settings->setScanMode(c.mode);
        // Captions stay German whatever the application language, so the radios are found by their
        // German texts.
        d_settings->setTranslation(QLocale::German);
        d_settings->setOkSoundOn(c.mode == Settings::Gray16Dpi200);
        d_settings->setFailSoundOn(c.mode == Settings::Gray256Dpi200);
        d_settings->setLedOn(c.mode == Settings::Gray16Dpi300);
        d_settings->setSaveImage(c.mode == Settings::Gray256Dpi300);
        d_settings->setImagePath("/home/u/scans/scan.png");

        SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::LanguageSection);
        int checkedLanguages = 0;
        for (const char* name : {"Deutsch", "Français", "Italiano", "English"}) {
            const bool checked = control(dlg, name)->isChecked();
            checkedLanguages += checked;
            EXPECT_EQ(checked, QString(name) == c.languageRadio) << name;
        }
        // Exactly one language radio is checked in every case.
        EXPECT_EQ(checkedLanguages, 1);
        EXPECT_TRUE(control(dlg, c.modeRadio)->isChecked());
        EXPECT_EQ(control(dlg, "Korrekter QR-Code")->isChecked(), d_settings->okSoundOn());
        EXPECT_EQ(control(dlg, "Fehlerhafter QR-Code")->isChecked(), d_settings->failSoundOn());
        EXPECT_EQ(control(dlg, "Dorvex LED")->isChecked(), d_settings->ledOn());
        EXPECT_EQ(control(dlg, "Bild in Datei Speichern")->isChecked(), d_settings->saveImage());
        // The only line edit holds the stored image path unchanged and cannot be edited.
        EXPECT_EQ(dlg.findChild<QLineEdit*>()->text(), "/home/u/scans/scan.png");
        EXPECT_TRUE(dlg.findChild<QLineEdit*>()->isReadOnly());
    }
}

TEST_F(SettingsDlgTest, ChoosersListTheConfigurationAndSelectTheStoredNames)
{
    // Row 1 is left empty between two named rows, and row 2 is active.
    storeBanks({"Texteditor Kontrolle", "", "Zahlprogramm Klassik"}, 2);
    BoxCatcher boxes;
    SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::BankingSection);
    // A valid configuration raises no message box.
    EXPECT_TRUE(boxes.boxes.isEmpty());
    for (QComboBox* box : dlg.bankBoxes()) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        // Each chooser begins with an empty entry, followed by the sorted programs.
        EXPECT_EQ(items, QStringList{""} + kPrograms);
    }
    EXPECT_EQ(dlg.bankBoxes()[0]->currentText(), "Texteditor Kontrolle");
    EXPECT_EQ(dlg.bankBoxes()[1]->currentText(), "");
    EXPECT_EQ(dlg.bankBoxes()[2]->currentText(), "Zahlprogramm Klassik");
    // A row's radio is enabled only when the row holds a name; rows 3 to 5 hold none.
    EXPECT_EQ(enabledRows(dlg), QList<bool>({true, false, true, false, false, false}));
    EXPECT_EQ(checkedRow(dlg), 2);
}

// OK writes every key the dialog shows and switches the result dialogs off, and writes nothing else;
// Cancel, Escape and Ctrl+W write nothing.
TEST_F(SettingsDlgTest, OkWritesItsKeysOthersNothing)
{
    // Stored true beforehand, so OK switching it off shows as a changed value.
    d_settings->setOkImageOn(true);
    const QVariantMap before = TempStore::contents();
    // Only these three keys exist before any dialog runs.
    ASSERT_EQ(before.keys(), QStringList({"Config/DialogLang", "Settings/ApplicationDir", "Settings/OkImageEnabled"}));

    struct Close
    {
        const char* name;
        std::function<void(SettingsDlg&)> act;
    };
    const Close closes[] = {
        {"Cancel", [](SettingsDlg& d) { button(d, "Abbrechen")->click(); }},
        {"Escape", [](SettingsDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Ctrl+W", [](SettingsDlg& d) { QTest::keyClick(&d, Qt::Key_W, Qt::ControlModifier); }},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.name);
        SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::BankingSection);
        choose(dlg, 0, "Zahlprogramm Klassik");
        // Changes made in the dialog, so closing without OK must discard both the pick and the
        // check.
        static_cast<QCheckBox*>(control(dlg, "Dorvex LED"))->setChecked(true);
        QTimer::singleShot(0, &dlg, [&] {
            QApplication::setActiveWindow(&dlg); // shortcuts go to the active window
            c.act(dlg);
        });
        // Forces the dialog shut with -1 if the action did not close it, so a failure cannot hang
        // the test.
        QTimer::singleShot(2000, &dlg, [&] { dlg.done(-1); });
        EXPECT_EQ(dlg.exec(), QDialog::Rejected);
        // The store is identical to its state before the dialog ran.
        EXPECT_EQ(TempStore::contents(), before);
    }

    SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::BankingSection);
    // Building the dialog writes nothing by itself.
    EXPECT_EQ(TempStore::contents(), before);
    button(dlg, "OK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    const QVariantMap after = TempStore::contents();
    QStringList written;
    // Keys present after OK but not before. OkImageEnabled is missing from this list because it
    // already existed; its new value is checked below.
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            written.append(it.key());
    }
    written.sort();
    EXPECT_EQ(written,
              QStringList({"Config/AllFonts", "Config/CurrentTargetApplication", "Config/TargetApplication/0",
                           "Config/TargetApplication/1", "Config/TargetApplication/2", "Config/TargetApplication/3",
                           "Config/TargetApplication/4", "Config/TargetApplication/5", "Settings/FailImageEnabled",
                           "Settings/FailSoundEnabled", "Settings/ImagePath", "Settings/LedEnabled",
                           "Settings/OkSoundEnabled", "Settings/Resolution", "Settings/SaveImage"}));
    // The result dialogs have no control here: OK switches both off, the one stored on included.
    EXPECT_FALSE(d_settings->okImageOn());
    EXPECT_FALSE(d_settings->failImageOn());
    EXPECT_FALSE(after.value("Settings/OkImageEnabled", true).toBool());
    EXPECT_FALSE(after.value("Settings/FailImageEnabled", true).toBool());
    // This dialog made no pick, so slot 0 stays empty and slot 0 stays active.
    EXPECT_EQ(d_settings->bank(0), "");
    EXPECT_EQ(d_settings->currentBank(), 0);
    EXPECT_EQ(d_settings->appLang(), QLocale::German);
}

TEST_F(SettingsDlgTest, OkStoresTheChangedControls)
{
    storeBanks({"Texteditor Kontrolle"}, 0);
    // Surrounding spaces are trimmed when OK stores the path.
    d_settings->setImagePath("  /data/scan.jpg  ");
    SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::BankingSection);
    choose(dlg, 1, "Zahlprogramm Klassik");
    // Row 1's radio is enabled once the chooser holds a name, so the click makes it active.
    dlg.bankRadios()[1]->click();
    control(dlg, "Italiano")->click();
    control(dlg, "16 Graustufen / 300 DPI")->click();
    // Each click flips the shown state. The three sound and save switches end on, while the LED,
    // never clicked, stays off.
    control(dlg, "Korrekter QR-Code")->click();
    control(dlg, "Fehlerhafter QR-Code")->click();
    control(dlg, "Bild in Datei Speichern")->click();
    button(dlg, "OK")->click();

    EXPECT_EQ(d_settings->bank(0), "Texteditor Kontrolle");
    EXPECT_EQ(d_settings->bank(1), "Zahlprogramm Klassik");
    EXPECT_EQ(d_settings->currentBank(), 1);
    EXPECT_EQ(d_settings->appLang(), QLocale::Italian);
    EXPECT_EQ(d_settings->scanMode(), Settings::Gray16Dpi300);
    EXPECT_TRUE(d_settings->okSoundOn());
    EXPECT_TRUE(d_settings->failSoundOn());
    EXPECT_FALSE(d_settings->ledOn());
    EXPECT_TRUE(d_settings->saveImage());
    EXPECT_EQ(d_settings->imagePath(), "/data/scan.jpg");
}

// Tab enters each group of options (language, payment-software slots, quality) at the checked option and
// at no other, so Space there changes nothing; after an arrow key has moved the check, Tab finds the
// newly checked option.
TEST_F(SettingsDlgTest, TabEntersAGroupOfOptionsAtTheCheckedOne)
{
    // Slot 2 is active; slot radios are captioned from "1", so it shows as "3".
    storeBanks({"Texteditor Kontrolle", "Zahlprogramm Klassik", "E-Banking Formular"}, 2);
    d_settings->setAppLang(QLocale::English);
    d_settings->setScanMode(Settings::Gray16Dpi300);
    const struct
    {
        int page;
        QString checked;
        Qt::Key arrow;
        QString next;
    } cases[] = {
        {0, "English", Qt::Key_Up, "Italiano"},
        {1, "3", Qt::Key_Up, "2"},
        {3, "16 Graustufen / 300 DPI", Qt::Key_Down, "256 Graustufen / 300 DPI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checked.toStdString());
        SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::BankingSection);
        dlg.setCurrentTab(c.page);
        dlg.show();
        dlg.activateWindow();
        // Keyboard focus and Tab order need the window shown and active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        // Once round the dialog: the options that Tab reaches.
        const auto tabStops = [&] {
            QStringList reached;
            for (int i = 0; i < 30; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (auto* radio = qobject_cast<QRadioButton*>(QApplication::focusWidget()))
                    reached.append(radio->text());
            }
            reached.removeDuplicates();
            return reached;
        };
        EXPECT_EQ(tabStops(), QStringList({c.checked}));
        control(dlg, c.checked)->setFocus(Qt::TabFocusReason);
        // Space on the already checked option leaves it checked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(control(dlg, c.checked)->isChecked());

        // The arrow moves the check within the group, here to the neighbouring option.
        QTest::keyClick(QApplication::focusWidget(), c.arrow);
        EXPECT_TRUE(control(dlg, c.next)->isChecked());
        EXPECT_EQ(tabStops(), QStringList({c.next}));
        // Rejected, so nothing the arrow changed is stored.
        dlg.reject();
    }
    // Nothing was written: Space on the checked option changed nothing, and the dialogs were cancelled.
    EXPECT_EQ(d_settings->appLang(), QLocale::English);
    EXPECT_EQ(d_settings->currentBank(), 2);
    EXPECT_EQ(d_settings->scanMode(), Settings::Gray16Dpi300);
}

// Emptying a row moves the active mark to the first earlier row that holds a name.
TEST_F(SettingsDlgTest, EmptyingARowMovesTheActiveMark)
{
    struct Case
    {
        const char* name;
        QStringList stored;
        int active;
        int emptied;
        int checkedAfter;
        int currentAfterOk;
    };
    const QString a = kPrograms[0], b = kPrograms[1], c = kPrograms[2];
    // The mark moves even when the emptied row is not active. In the third case row 2 is emptied;
    // row 1 is empty and row 0 is named, so row 3's mark moves to 0. With no named earlier row, as
    // in the fourth case, it stays on row 3.
    const Case cases[] = {
        {"active row emptied, earlier row named", {a, b}, 1, 1, 0, 0},
        {"active row emptied, no earlier name: stays on the disabled row", {"", b}, 1, 1, 1, 1},
        {"rows 0, 2, 3 named, row 3 active, row 2 emptied", {a, "", b, c}, 3, 2, 0, 0},
        {"rows 2, 3 named, row 3 active, row 2 emptied", {"", "", b, c}, 3, 2, 3, 3},
        {"row 0 emptied moves nothing", {a, b}, 1, 0, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Pads to six entries, so the slots set by an earlier case are cleared.
        storeBanks(k.stored + QStringList{"", "", "", "", "", ""}.mid(k.stored.size()), k.active);
        SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::BankingSection);
        ASSERT_EQ(checkedRow(dlg), k.active);
        choose(dlg, k.emptied, "");
        EXPECT_FALSE(dlg.bankRadios()[k.emptied]->isEnabled());
        EXPECT_EQ(checkedRow(dlg), k.checkedAfter);
        button(dlg, "OK")->click();
        EXPECT_EQ(d_settings->currentBank(), k.currentAfterOk);
        EXPECT_EQ(d_settings->bank(k.emptied), "");
    }
}

// A name the configuration no longer offers shows as the empty entry but is not lost by OK.
TEST_F(SettingsDlgTest, UnlistedStoredNameSurvivesOk)
{
    storeBanks({"Alte Software", "Texteditor Kontrolle"}, 0);
    BoxCatcher boxes;
    SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::BankingSection);
    // The unknown name shows as the empty entry, yet its radio stays enabled because the row still
    // holds a name.
    EXPECT_EQ(dlg.bankBoxes()[0]->currentText(), "");
    EXPECT_TRUE(dlg.bankRadios()[0]->isEnabled());
    // An unlisted stored name raises no message box.
    EXPECT_TRUE(boxes.boxes.isEmpty());
    button(dlg, "OK")->click();
    EXPECT_EQ(d_settings->bank(0), "Alte Software");
    EXPECT_EQ(d_settings->bank(1), "Texteditor Kontrolle");
    EXPECT_EQ(d_settings->currentBank(), 0);
}

// Without a configuration file, or with one that lists nothing, the user hears about it once and
// keeps every stored name.
TEST_F(SettingsDlgTest, BadConfigurationIsReportedOnceAndLosesNothing)
{
    struct Case
    {
        const char* name;
        QByteArray config; // null: no file
        QString title;
        QString textStart;
    };
    // A null array stands for no file; the second config has the section with no names in it.
    const Case cases[] = {
        {"missing file", QByteArray(), "Dorvex Konfigurationsdatei", "Die Konfigurationsdatei '"},
        {"nothing listed", "[VERSION]\nAktCfgVersion=1\n\n[KREDITOR_MAC]\n", "Dorvex Konfigurationsdatei",
         "Die Konfigurationsdatei enthält keine Kreditoren-Software"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.config.isNull())
            QFile::remove(d_configFile);
        else
            writeConfig(c.config);
        storeBanks({"Texteditor Kontrolle", "", "Zahlprogramm Klassik"}, 2);

        BoxCatcher boxes;
        SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::BankingSection);
        // One box for the whole dialog, not one per chooser.
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].title, c.title);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(c.textStart)) << boxes.boxes[0].text.toStdString();
        for (QComboBox* box : dlg.bankBoxes())
            EXPECT_EQ(box->count(), 0);
        EXPECT_EQ(enabledRows(dlg), QList<bool>({true, false, true, false, false, false}));

        button(dlg, "OK")->click();
        EXPECT_EQ(d_settings->bank(0), "Texteditor Kontrolle");
        EXPECT_EQ(d_settings->bank(2), "Zahlprogramm Klassik");
        EXPECT_EQ(d_settings->currentBank(), 2);
    }

    // The one-box loader reports per call, as its callers expect.
    QFile::remove(d_configFile);
    BoxCatcher boxes;
    QComboBox box;
    box.addItem("alt");
    // The static loader first empties the box, removing "alt", and raises its own box on this
    // call.
    SettingsDlg::loadTargets(&box, d_settings->d_appPath);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(boxes.boxes.size(), 1);
}

// A stored active slot outside the six rows marks no row and is not touched by OK.
TEST_F(SettingsDlgTest, ActiveSlotOutOfRange)
{
    // Each value lies outside rows 0 to 5.
    for (int stored : {-1, 6, 1000}) {
        SCOPED_TRACE(stored);
        storeBanks({"Texteditor Kontrolle"}, stored);
        SettingsDlg dlg(nullptr, d_settings.get(), SettingsDlg::BankingSection);
        EXPECT_EQ(checkedRow(dlg), -1);
        button(dlg, "OK")->click();
        // OK leaves an out-of-range active slot exactly as stored.
        EXPECT_EQ(d_settings->currentBank(), stored);
        EXPECT_EQ(d_settings->bank(0), "Texteditor Kontrolle");
    }
}

TEST(SettingsDlgFile, ChosenImageFileName)
{
    // TIFF depends on the installed image plugins, so that case expects .jpg when TIFF cannot be
    // written.
    const bool tiff = QImageWriter::supportedImageFormats().contains("tiff");
    const struct
    {
        const char* chosen;
        QString expected;
    } cases[] = {
        {"/data/scans/slip.TIFF", tiff ? "/data/scans/slip.tiff" : "/data/scans/slip.jpg"},
        {"/data/scans/slip.PNG", "/data/scans/slip.png"},
        {"/data/scans/slip.bmp", "/data/scans/slip.bmp"},
        {"/data/scans/slip", "/data/scans/slip.jpg"},
        {"/data/scans/slip.txt", "/data/scans/slip.jpg"},
        {"/data/scans/slip.v2.Jpeg", "/data/scans/slip.v2.jpeg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsDlg::imageFileName(c.chosen), c.expected) << c.chosen;
}

} // namespace
