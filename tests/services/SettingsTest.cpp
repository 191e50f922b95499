/*
 * Tests Settings against an empty temporary store, which the d_store member (TempSettingsStore)
 * sets up and clears for each test. They cover the defaults for a new user, that each setter
 * writes its key and its getter reads it back, and that reads go to the store on each call. They
 * also cover how bad stored values are read, and how the dialog language loads and drops
 * translation tables. raw and rawWrite reach the same store through a plain QSettings, bypassing
 * Settings, so a test can plant or inspect values directly. SetUp makes German the default locale
 * and TearDown puts back C, so a test can see whether Settings replaced it.
 */
#include "services/Settings.h"
#include "tests/support/TempSettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Used as the source text of a translation in the "AppPath" context: when it comes back unchanged,
// no application table for the current language is loaded.
const char* const kManual = "Dorvex_Benutzerhandbuch_DE_FR_IT_EN.pdf";

// A default-constructed QSettings uses the organization and application names TempSettingsStore
// set, so it opens the same store Settings writes to.
QVariant raw(const char* key)
{
    return QSettings().value(QString::fromLatin1(key));
}
void rawWrite(const char* key, const QVariant& value)
{
    QSettings().setValue(QString::fromLatin1(key), value);
}

// Collects the warnings written while it lives.
class WarningLog
{
public:
    // Each new log empties the shared list, so its lines start with what is written after it was
    // made; two logs alive at once would share one list.
    WarningLog()
    {
        s_lines.clear();
        // The handler is a lambda without captures so that it converts to QtMessageHandler; that
        // is why the lines live in a static list and not in a member. Messages of other types are
        // dropped, not passed on to the previous handler.
        d_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                s_lines << text;
        });
    }
    // Restores whatever handler was installed before, so warnings after the log's scope go where
    // they went before it.
    ~WarningLog() { qInstallMessageHandler(d_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static QStringList s_lines;
    QtMessageHandler d_previous;
};
QStringList WarningLog::s_lines;

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    TempSettingsStore d_store;
};

TEST_F(SettingsTest, FreshUser)
{
    // Constructing Settings picks the language as well, which replaces the German default from
    // SetUp; the checks below rely on that.
    Settings settings(nullptr);
    EXPECT_FALSE(settings.okSoundOn());
    EXPECT_FALSE(settings.failSoundOn());
    EXPECT_FALSE(settings.okImageOn());
    EXPECT_TRUE(settings.failImageOn());
    EXPECT_FALSE(settings.ledOn());
    EXPECT_EQ(settings.scanMode(), Settings::Gray256Dpi200);
    EXPECT_FALSE(settings.saveImage());
    EXPECT_EQ(settings.imagePath(), "");
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(settings.bank(slot), QByteArray());
    EXPECT_EQ(settings.currentBank(), 0);
    EXPECT_EQ(settings.currentBankName(), QByteArray());
    EXPECT_FALSE(settings.allFonts());
    EXPECT_FALSE(settings.testCenterDone());
    EXPECT_EQ(settings.penMode(), Settings::CodelineOrQr);
    // "Banque" is the French table's name for the code-line mode, the same text TablesPerLanguage
    // expects for French.
    EXPECT_EQ(settings.penModeName(), "Banque");
    EXPECT_TRUE(settings.checkForUpdates());
    EXPECT_TRUE(settings.updateCheckUrl().isNull());
    EXPECT_TRUE(settings.updateCheckReqest().isNull());

    // The language follows the system's (the test runs with LANG=fr_CH), and choosing it stores nothing,
    // so a later change of the system language is still followed.
    EXPECT_FALSE(settings.hasAppLang());
    EXPECT_EQ(QLocale().language(), QLocale::French);
    // The French table translates the manual's file name into a web address, so only the first
    // eight characters are compared.
    EXPECT_EQ(QCoreApplication::translate("AppPath", kManual).left(8), "https://");

    // Construction records where the program is installed.
    EXPECT_EQ(raw("Settings/ApplicationDir").toString(), settings.d_appPath.root());
}

TEST_F(SettingsTest, EverySetterWritesItsKey)
{
    // One Settings object runs all the cases in order, so later checks see earlier writes: the
    // current bank 5 set here names the bank written two cases before it, which the check after
    // the loop relies on.
    Settings settings(nullptr);
    const struct
    {
        std::function<void()> set;
        const char* key;
        QVariant stored;
        std::function<QVariant()> get; // read back through the getter; none for keys nothing reads
    } cases[] = {
        {[&] { settings.setOkSoundOn(true); }, "Settings/OkSoundEnabled", true, [&] { return settings.okSoundOn(); }},
        {[&] { settings.setFailSoundOn(true); }, "Settings/FailSoundEnabled", true,
         [&] { return settings.failSoundOn(); }},
        {[&] { settings.setOkImageOn(true); }, "Settings/OkImageEnabled", true, [&] { return settings.okImageOn(); }},
        {[&] { settings.setFailImageOn(false); }, "Settings/FailImageEnabled", false,
         [&] { return settings.failImageOn(); }},
        {[&] { settings.setLedOn(true); }, "Settings/LedEnabled", true, [&] { return settings.ledOn(); }},
        {[&] { settings.setScanMode(Settings::Gray16Dpi300); }, "Settings/Resolution", 3,
         [&] { return int(settings.scanMode()); }},
        {[&] { settings.setSaveImage(true); }, "Settings/SaveImage", true, [&] { return settings.saveImage(); }},
        {[&] { settings.setImagePath(QString::fromUtf8("/home/anna/Belege/scan")); }, "Settings/ImagePath",
         QString::fromUtf8("/home/anna/Belege/scan"), [&] { return settings.imagePath(); }},
        {[&] { settings.setBank(0, "Sumvance"); }, "Config/TargetApplication/0", QByteArray("Sumvance"),
         [&] { return settings.bank(0); }},
        // Latin-1 bytes stay exactly as the configuration file spells them.
        {[&] { settings.setBank(5, "Z\xe4hler & S\xf6hne"); }, "Config/TargetApplication/5",
         QByteArray("Z\xe4hler & S\xf6hne"), [&] { return settings.bank(5); }},
        {[&] { settings.setBank(17, "Weit"); }, "Config/TargetApplication/17", QByteArray("Weit"),
         [&] { return settings.bank(17); }},
        {[&] { settings.setCurrentBank(5); }, "Config/CurrentTargetApplication", 5,
         [&] { return settings.currentBank(); }},
        {[&] { settings.setAllFonts(true); }, "Config/AllFonts", true, [&] { return settings.allFonts(); }},
        {[&] { settings.setTestCenterDone(true); }, "Settings/TestCenterDone", true,
         [&] { return settings.testCenterDone(); }},
        {[&] { settings.setPenMode(Settings::IbanOrQr); }, "Config/PenMode", 1,
         [&] { return int(settings.penMode()); }},
        {[&] { settings.setCheckForUpdates(false); }, "Config/CheckForUpdates", false,
         [&] { return settings.checkForUpdates(); }},
        {[&] { settings.setAppLang(QLocale::Italian); }, "Config/DialogLang", int(QLocale::Italian),
         [&] { return int(settings.appLang()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        c.set();
        // Checks the value in the store, not only what the getter answers, so a setter that kept
        // its value in the object would fail here.
        EXPECT_EQ(raw(c.key), c.stored);
        if (QByteArray(c.key) == "Config/AllFonts")
            EXPECT_EQ(c.get(), QVariant(false)); // stored, but always answers false
        else
            EXPECT_EQ(c.get(), c.stored);
    }
    EXPECT_EQ(settings.currentBankName(), QByteArray("Z\xe4hler & S\xf6hne"));
    // The last pen mode set was IbanOrQr, whose name is a null string, as
    // BadPenModeReadsAsCodeLine checks for every stored value.
    EXPECT_EQ(settings.penModeName(), QString());

    // An empty name keeps the key.
    settings.setBank(0, QByteArray());
    EXPECT_TRUE(QSettings().contains("Config/TargetApplication/0"));
    EXPECT_EQ(settings.bank(0), QByteArray());
}

TEST_F(SettingsTest, ValuesSurviveTheObjectAndReachTheFile)
{
    {
        Settings settings(nullptr);
        // The writes happen in a scope that ends with the object, so the checks below cannot be
        // answered by a copy in the object.
        settings.setBank(2, "Sumvance");
        settings.setCurrentBank(2);
        settings.setScanMode(Settings::Gray256Dpi300);
    }
    // Every write goes straight to the store file, no object keeps a copy.
    const QString file = QSettings().fileName();
    // The store file must lie in the temporary folder, which proves the test never wrote to the
    // user's real settings.
    EXPECT_TRUE(file.startsWith(d_store.path())) << file.toStdString();
    QSettings fromDisk(file, QSettings::IniFormat);
    EXPECT_EQ(fromDisk.value("Config/CurrentTargetApplication").toInt(), 2);

    Settings again(nullptr);
    EXPECT_EQ(again.currentBankName(), QByteArray("Sumvance"));
    EXPECT_EQ(again.scanMode(), Settings::Gray256Dpi300);
}

TEST_F(SettingsTest, RawWritesAreSeenByTheNextRead)
{
    // Built before the raw writes below, so each getter must read the store when called and not a
    // copy taken at construction.
    Settings settings(nullptr);
    rawWrite("Settings/OkSoundEnabled", true);
    rawWrite("Settings/FailImageEnabled", false);
    rawWrite("Config/TargetApplication/3", QByteArray("E-Banking Bank"));
    rawWrite("Config/CurrentTargetApplication", 3);
    rawWrite("Config/UpdateCheckUrl", "https://update.tramundo.example");
    rawWrite("Config/UpdateCheckReqest", "/dorvex-version.php");
    EXPECT_TRUE(settings.okSoundOn());
    EXPECT_FALSE(settings.failImageOn());
    EXPECT_EQ(settings.currentBankName(), QByteArray("E-Banking Bank"));
    EXPECT_EQ(settings.updateCheckUrl(), "https://update.tramundo.example");
    EXPECT_EQ(settings.updateCheckReqest(), "/dorvex-version.php");
}

TEST_F(SettingsTest, StoredTextsConvertLikeVariants)
{
    Settings settings(nullptr);
    const struct
    {
        QVariant stored;
        bool failImage;
    } cases[] = {{"false", false}, {"true", true}, {"0", false}, {"", false}, {"1", true}};
    for (const auto& c : cases) {
        rawWrite("Settings/FailImageEnabled", c.stored);
        EXPECT_EQ(settings.failImageOn(), c.failImage) << c.stored.toString().toStdString();
    }
    // Text that is no number reads as Gray256Dpi200, the same mode a new user gets.
    rawWrite("Settings/Resolution", "zwei");
    EXPECT_EQ(settings.scanMode(), Settings::Gray256Dpi200);
}

TEST_F(SettingsTest, BadDialogLanguageFallsBackToTheDefaultLocale)
{
    Settings settings(nullptr);
    // Set after construction, so a bad stored language is checked against this French default and
    // not the one Settings chose when it was built.
    QLocale::setDefault(QLocale(QLocale::French));
    const struct
    {
        QVariant stored;
        QLocale::Language expected;
    } cases[] = {
        {0, QLocale::French},          {141, QLocale::French}, {"abc", QLocale::French},
        {-3, QLocale::French},         {1, QLocale::C},        {int(QLocale::German), QLocale::German},
        {140, QLocale::Language(140)},
    };
    for (const auto& c : cases) {
        rawWrite("Config/DialogLang", c.stored);
        // The key exists in every case, so hasAppLang stays true even when its value is rejected.
        EXPECT_TRUE(settings.hasAppLang());
        EXPECT_EQ(settings.appLang(), c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(SettingsTest, BadPenModeReadsAsCodeLine)
{
    Settings settings(nullptr);
    const struct
    {
        QVariant stored;
        Settings::_PenMode expected;
    } cases[] = {{2, Settings::CodelineOrQr},   {7, Settings::CodelineOrQr}, {-1, Settings::CodelineOrQr},
                 {"x", Settings::CodelineOrQr}, {0, Settings::CodelineOrQr}, {1, Settings::IbanOrQr}};
    for (const auto& c : cases) {
        rawWrite("Config/PenMode", c.stored);
        EXPECT_EQ(settings.penMode(), c.expected) << c.stored.toString().toStdString();
        EXPECT_EQ(settings.penModeName().isNull(), c.expected == Settings::IbanOrQr);
    }
}

TEST_F(SettingsTest, StoredLanguageChosenAtConstruction)
{
    // Written before construction, so the constructor picks Italian, loads both the application
    // and Qt tables, and makes it the default locale.
    rawWrite("Config/DialogLang", int(QLocale::Italian));
    Settings settings(nullptr);
    EXPECT_EQ(QLocale().language(), QLocale::Italian);
    EXPECT_TRUE(QCoreApplication::translate("AppPath", kManual).contains("/it/"));
    // Qt's own table is loaded as well.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), "Chiudi");
}

TEST_F(SettingsTest, OutOfRangeStoredLanguageUsesTheDefaultLocale)
{
    // 141 is out of range, so the constructor keeps the English default set just before it.
    rawWrite("Config/DialogLang", 141);
    QLocale::setDefault(QLocale(QLocale::English));
    Settings settings(nullptr);
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_TRUE(QCoreApplication::translate("AppPath", kManual).contains("/en/"));
}

TEST_F(SettingsTest, LanguageWithoutTablesShowsSourceTexts)
{
    Settings settings(nullptr);
    // German is loaded first so that the checks below can see its tables being removed and not
    // just never loaded.
    settings.setTranslation(QLocale::German);
    ASSERT_NE(QCoreApplication::translate("QPlatformTheme", "Close"), "Close");

    WarningLog log;
    settings.setTranslation(QLocale::Spanish);
    EXPECT_TRUE(log.lines().contains("Settings::setTranslation: cannot load dorvex_es_ES"))
        << log.lines().join('|').toStdString();
    // The locale still changes to Spanish even though no table was found for it.
    EXPECT_EQ(QLocale().name(), "es_ES");
    EXPECT_EQ(QCoreApplication::translate("AppPath", kManual), kManual);
    // Qt's own texts are back to the source as well, so the German tables were removed and not
    // left in place.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), "Close");
}

TEST_F(SettingsTest, TablesPerLanguage)
{
    Settings settings(nullptr);
    const struct
    {
        QLocale::Language language;
        const char* locale;
        const char* banking;
    } cases[] = {{QLocale::German, "de_DE", "Banking"},
                 {QLocale::English, "en_US", "Banking"},
                 {QLocale::French, "fr_FR", "Banque"},
                 {QLocale::Italian, "it_IT", "Banca"}};
    // The same object switches through all four languages, so each switch must replace the
    // previous tables; each one must load without a warning.
    for (const auto& c : cases) {
        WarningLog log;
        settings.setTranslation(c.language);
        EXPECT_TRUE(log.lines().isEmpty()) << c.locale;
        EXPECT_EQ(QLocale().name(), c.locale);
        EXPECT_EQ(settings.penModeName(), c.banking);
    }
}

TEST_F(SettingsTest, DestructionRemovesTheTables)
{
    {
        Settings settings(nullptr);
        settings.setTranslation(QLocale::French);
        ASSERT_NE(QCoreApplication::translate("AppPath", kManual), kManual);
    }
    // Only the destructor ran after the French tables were loaded, so it is what removed both the
    // application and Qt tables.
    EXPECT_EQ(QCoreApplication::translate("AppPath", kManual), kManual);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), "Close");
}

} // namespace
