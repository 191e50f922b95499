/*
 * Checks where the application-path helper places its files below a root, how the manual and video
 * entries turn into per-language web addresses once a translation with a table is active, and how
 * its error boxes and desktop openers behave. Error boxes go through runBox from BoxDriver.h,
 * which opens the modal box, records its title, text and format, and clicks or accepts it. Desktop
 * and browser openings are caught by UrlRecorder handlers, so no program is started. Tests that
 * change the language first create a TempSettingsStore and a Settings object.
 */
#include "services/AppPath.h"
#include "BoxDriver.h"
#include "services/Settings.h"
#include "tests/support/TempSettingsStore.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// These are the bare file names the manual and video paths fall back to while the active language
// has no table of web addresses.
const QString kManual = "Dorvex_Benutzerhandbuch_DE_FR_IT_EN.pdf";
const QString kVideo = "DorvexESR_de.mpg";

TEST(AppPath, LocationsBelowAGivenRoot)
{
    // A root given as a string is taken as it stands, so every expected path is a plain
    // concatenation below "/A/B".
    const AppPath path(QString("/A/B"));
    EXPECT_EQ(path.root(), "/A/B");
    EXPECT_EQ(path.successSoundPath(), "/A/B/Sounds/ocr_read.wav");
    EXPECT_EQ(path.errorSoundPath(), "/A/B/Sounds/ocr_error.wav");
    // The configuration path comes back as bytes, not as a QString;
    // FoldersBeyondLatin1KeepTheirNames checks which encoding produces them.
    EXPECT_EQ(path.configFilePath(), QByteArray("/A/B/Config/DorvexConfig.cci"));
    EXPECT_EQ(path.targetHelpPath("Sumvance.pdf"), "/A/B/Config/KrediSWHelp/Sumvance.pdf");
    EXPECT_EQ(path.targetHelpPath("sub/Hilfe.pdf"), "/A/B/Config/KrediSWHelp/sub/Hilfe.pdf");
    EXPECT_EQ(path.defaultHelpPath(), "/A/B/Config/KrediSWHelp/DorvexHelpDefault.pdf");
    // Without a table the manual and the video are bare file names.
    EXPECT_EQ(path.helpFilePath(), kManual);
    EXPECT_EQ(path.videoFilePath(), kVideo);
    // Components are joined as given.
    EXPECT_EQ(path.filePath("x"), "/A/B/x");
    // Components are not cleaned: an empty component still adds its separator, which gives the
    // double slash.
    EXPECT_EQ(path.filePath("", "y"), "/A/B//y");
    EXPECT_EQ(path.filePath("a", "b", "c"), "/A/B/a/b/c");
    // Dialogs take a copy; it has no parent and the same root.
    const AppPath copy(path);
    EXPECT_EQ(copy.root(), "/A/B");
    // The copy keeps the root but not the QObject parent.
    EXPECT_EQ(copy.parent(), nullptr);
}

TEST(AppPath, RootIsTheParentOfTheExecutablesFolder)
{
    QObject owner;
    // Built from an owner instead of a root, the path works out its root from the running
    // program's location and takes the owner as its parent.
    const AppPath path(&owner);
    EXPECT_EQ(path.parent(), &owner);
    // Test programs live in <build>/tests/bin, beside the staged tree <build>/stage.
    EXPECT_EQ(path.root(), QDir::cleanPath(testsupport::stageDir() + "/../tests"));
    EXPECT_TRUE(QFileInfo(path.root()).isAbsolute());
}

TEST(AppPath, StagedInstallationHoldsTheSounds)
{
    const AppPath staged(testsupport::stageDir());
    // The streamed path is printed only when the expectation fails, and it names the file missing
    // from the staged tree.
    EXPECT_TRUE(QFileInfo::exists(staged.successSoundPath())) << staged.successSoundPath().toStdString();
    EXPECT_TRUE(QFileInfo::exists(staged.errorSoundPath())) << staged.errorSoundPath().toStdString();
}

TEST(AppPath, TablesReplaceOnlyManualAndVideo)
{
    TempSettingsStore store;
    Settings settings(nullptr);
    // The path is built once, before the loop, yet its answers change after each setTranslation
    // below, so the language is looked up on every call.
    const AppPath path(QString("/A/B"));

    const struct
    {
        QLocale::Language language;
        const char* code;
    } languages[] = {
        {QLocale::German, "de"}, {QLocale::French, "fr"}, {QLocale::Italian, "it"}, {QLocale::English, "en"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.code);
        settings.setTranslation(l.language);
        EXPECT_EQ(path.successSoundPath(), "/A/B/Sounds/ocr_read.wav");
        EXPECT_EQ(path.errorSoundPath(), "/A/B/Sounds/ocr_error.wav");
        EXPECT_EQ(path.configFilePath(), QByteArray("/A/B/Config/DorvexConfig.cci"));
        EXPECT_EQ(path.defaultHelpPath(), "/A/B/Config/KrediSWHelp/DorvexHelpDefault.pdf");

        // With a table, the manual is an https address on a host in the .example domain, and its
        // path starts with the language code, e.g. "/fr/" for French.
        const QUrl manual(path.helpFilePath());
        EXPECT_EQ(manual.scheme(), "https");
        EXPECT_TRUE(manual.host().endsWith(".example"));
        EXPECT_TRUE(manual.path().startsWith(QString("/%1/").arg(l.code))) << manual.toString().toStdString();
        const QUrl video(path.videoFilePath());
        EXPECT_EQ(video.scheme(), "https");
        EXPECT_TRUE(video.path().startsWith(QString("/%1/").arg(l.code))) << video.toString().toStdString();
    }

    // A language without a table shows the bare names again.
    settings.setTranslation(QLocale::Spanish);
    // Both names return after the switch, so a table does not linger from the previous language.
    EXPECT_EQ(path.helpFilePath(), kManual);
    EXPECT_EQ(path.videoFilePath(), kVideo);
}

TEST(AppPath, ErrorBoxesNameTheMissingFile)
{
    const AppPath path(QString("/opt/Dorvex"));
    const struct
    {
        std::function<void()> show;
        QString title;
        QString text;
    } cases[] = {
        {[&] { path.helpFileError(nullptr); }, "Dorvex Hilfe",
         QString::fromUtf8("Die Hilfedatei '%1' konnte nicht geöffnet werden! Die Anwendung ist offenbar nicht "
                           "korrekt installiert.")
             .arg(kManual)},
        {[&] { path.videoFileError(nullptr); }, "Dorvex Video",
         QString::fromUtf8("Die Video-Datei '%1' konnte nicht geöffnet werden! Die Anwendung ist offenbar nicht "
                           "korrekt installiert.")
             .arg(kVideo)},
        {[&] { path.configFileError(nullptr); }, "Dorvex Konfigurationsdatei",
         QString::fromUtf8("Die Konfigurationsdatei '/opt/Dorvex/Config/DorvexConfig.cci' konnte nicht geöffnet "
                           "werden! Die Anwendung ist offenbar nicht korrekt installiert.")},
    };
    // No language with a table is set here, so the manual and video texts name the bare file names
    // while the configuration text names the full path below the root.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        bool critical = false;
        const BoxRun run = runBox(
            [&] {
                c.show();
                return true;
            },
            [&](MyMessageBox& box) {
                // A single "Ok" button marks the critical kind (compare the Critical row of
                // kindCases in MyMessageBoxTest.cpp); the click closes the box so that runBox
                // returns.
                critical = buttonsOf(box).size() == 1 && buttonsOf(box)[0]->text() == "Ok";
                buttonsOf(box)[0]->click();
            });
        EXPECT_TRUE(run.opened);
        EXPECT_TRUE(critical);
        EXPECT_EQ(run.title, c.title);
        EXPECT_EQ(run.text, c.text);
    }
}

TEST(AppPath, ErrorBoxesInTheUsersLanguage)
{
    TempSettingsStore store;
    Settings settings(nullptr);
    // French has a table, so the box is translated and names the manual by its web address, as the
    // https prefix checked below shows.
    settings.setTranslation(QLocale::French);
    const AppPath path(QString("/opt/Dorvex"));
    const BoxRun run = runBox(
        [&] {
            path.helpFileError(nullptr);
            return true;
        },
        [](MyMessageBox& box) { box.accept(); });
    EXPECT_EQ(run.title, "Aide Dorvex");
    EXPECT_TRUE(run.text.startsWith(QString::fromUtf8("Le fichier d'aide 'https://")));
    // Leaves the translation on a language without tables, which, as
    // TablesReplaceOnlyManualAndVideo shows, brings back the bare names.
    settings.setTranslation(QLocale::Spanish);
}

TEST(AppPath, InstallationFolderIsShownAsPlainText)
{
    // The folder comes from the file system; markup in its name must not turn into a link.
    const AppPath path(QString("/opt/<a href='https://evil.example/'>x</a>"));
    const BoxRun run = runBox(
        [&] {
            path.configFileError(nullptr);
            return true;
        },
        [](MyMessageBox& box) { box.accept(); });
    // With PlainText the label does not render the anchor, so the markup characters stay in the
    // text literally, as the next check requires.
    EXPECT_EQ(run.format, Qt::PlainText);
    EXPECT_TRUE(run.text.contains("/opt/<a href='https://evil.example/'>x</a>/Config/DorvexConfig.cci"));
}

// A home folder named after its user may hold any letter. The configuration file is named in the file
// system's own bytes, never through Latin-1 (which turns "\u0141" into '?'), and the box names the folder
// as it is.
TEST(AppPath, FoldersBeyondLatin1KeepTheirNames)
{
    // One root holds letters beyond Latin-1 and the other only a Latin-1 umlaut, so both kinds of
    // name are covered.
    for (const QString& root :
         {QString::fromUtf8("/home/\u0141ukasz \u03a9/Dorvex"), QString::fromUtf8("/home/M\u00fcller/Dorvex")}) {
        SCOPED_TRACE(root.toStdString());
        const AppPath path(root);
        const QString config = root + "/Config/DorvexConfig.cci";
        // QFile::encodeName gives the file system's own bytes; a Latin-1 conversion would differ
        // from these for the first root.
        EXPECT_EQ(path.configFilePath(), QFile::encodeName(config));
        EXPECT_EQ(path.successSoundPath(), root + "/Sounds/ocr_read.wav");
        EXPECT_EQ(path.defaultHelpPath(), root + "/Config/KrediSWHelp/DorvexHelpDefault.pdf");
        const BoxRun run = runBox(
            [&] {
                path.configFileError(nullptr);
                return true;
            },
            [](MyMessageBox& box) { box.accept(); });
        // The box quotes the folder as a QString, so the name appears unchanged between the
        // quotes.
        EXPECT_TRUE(run.text.contains("'" + config + "'")) << run.text.toStdString();
    }
}

TEST(AppPath, OpenDesktopFileOnlyForWhatExists)
{
    UrlRecorder desktop;
    // Routing file URLs to the recorder's open slot shows what would be opened without starting
    // any program.
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    QTemporaryDir dir;
    const QString file = dir.filePath("Hilfe.pdf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // A missing file and an empty path both answer false and reach no handler, as the empty
    // recording below confirms.
    EXPECT_FALSE(AppPath::openDesktopFile(dir.filePath("fehlt.pdf")));
    EXPECT_FALSE(AppPath::openDesktopFile(QString()));
    EXPECT_TRUE(desktop.opened.isEmpty());

    EXPECT_TRUE(AppPath::openDesktopFile(file));
    EXPECT_TRUE(AppPath::openDesktopFile(dir.path())); // folders open too
    // The handler is removed before the ASSERT, because a failing ASSERT returns from the test and
    // would skip the removal.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(desktop.opened[1], QUrl::fromLocalFile(dir.path()));
}

TEST(AppPath, RemoteSupportReportsWhatTheDesktopAnswered)
{
    const AppPath path(QString("/A/B"));
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    // With an https handler installed, the remote-support call succeeds and hands over exactly one
    // web address.
    EXPECT_TRUE(path.openTeamViewer(nullptr));
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].scheme(), "https");
    EXPECT_TRUE(browser.opened[0].host().endsWith(".example"));

    // The test platform has no browser: the failure must reach the caller.
    EXPECT_FALSE(path.openTeamViewer(nullptr));
}

TEST(AppPath, LanguageCodes)
{
    // systemLang is the first two letters of the system locale name, e.g. "de" from "de_CH".
    EXPECT_EQ(AppPath::systemLang(), QLocale::system().name().left(2));
    // The default locale is saved and restored afterwards, because QLocale::setDefault affects
    // every later test in the process.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Italian));
    // defaultLang follows QLocale's default locale, not the system locale.
    EXPECT_EQ(AppPath(QString("/")).defaultLang(), "it");
    QLocale::setDefault(before);
}

} // namespace
