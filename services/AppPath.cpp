/*
 * Builds the paths of installed files from a root folder and shows the boxes that report those
 * files missing. The root is fixed at construction, either worked out from the executable's folder
 * or taken as given. Every path is the root joined with translated folder and file names, so a
 * translation table can change them. The desktop-opening helpers and the language queries do not
 * use the root.
 */
#include "AppPath.h"

#include "MyMessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace {

// The parent of the folder holding the executable; when there is no parent to go up to, cdUp fails
// and the executable's own folder is used as the root.
QString rootOfExecutable()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    QDir dir(exeDir);
    if (!dir.cdUp())
        return exeDir;
    return dir.absolutePath();
}

} // namespace

AppPath::AppPath(QObject* parent) : QObject(parent), d_root(rootOfExecutable()) {}

AppPath::AppPath(const QString& root) : QObject(nullptr), d_root(root) {}

// Only the root is copied; the copy gets no QObject parent, so whoever holds it owns it.
AppPath::AppPath(const AppPath& other) : QObject(nullptr), d_root(other.d_root) {}

QString AppPath::filePath(const QString& a) const
{
    return d_root + QDir::separator() + a;
}

QString AppPath::filePath(const QString& a, const QString& b) const
{
    // Each overload extends the shorter one, so filePath("Sounds", "ocr_error.wav") gives the
    // root, a separator, Sounds, a separator, then ocr_error.wav.
    return filePath(a) + QDir::separator() + b;
}

QString AppPath::filePath(const QString& a, const QString& b, const QString& c) const
{
    return filePath(a, b) + QDir::separator() + c;
}

QString AppPath::errorSoundPath() const
{
    return filePath(tr("Sounds"), tr("ocr_error.wav"));
}

QString AppPath::successSoundPath() const
{
    return filePath(tr("Sounds"), tr("ocr_read.wav"));
}

QByteArray AppPath::configFilePath() const
{
    // In the bytes the file system names the file by: a root such as ".../inst-Łukasz" has no
    // Latin-1 form, and a stand-in '?' would name a file that does not exist.
    return QFile::encodeName(filePath(tr("Config"), tr("DorvexConfig.cci")));
}

QString AppPath::targetHelpPath(const QString& name) const
{
    return filePath(tr("Config"), tr("KrediSWHelp"), name);
}

QString AppPath::defaultHelpPath() const
{
    return targetHelpPath(tr("DorvexHelpDefault.pdf"));
}

QString AppPath::helpFilePath() const
{
    // This is a bare name, not placed under the root, unlike the other paths.
    return tr("Dorvex_Benutzerhandbuch_DE_FR_IT_EN.pdf");
}

QString AppPath::videoFilePath() const
{
    return tr("DorvexESR_de.mpg");
}

void AppPath::helpFileError(QWidget* parent) const
{
    MyMessageBox::critical(parent, tr("Dorvex Hilfe"),
                           tr("Die Hilfedatei '%1' konnte nicht geöffnet werden! Die Anwendung ist offenbar nicht "
                              "korrekt installiert.")
                               .arg(helpFilePath()));
}

void AppPath::videoFileError(QWidget* parent) const
{
    MyMessageBox::critical(parent, tr("Dorvex Video"),
                           tr("Die Video-Datei '%1' konnte nicht geöffnet werden! Die Anwendung ist offenbar nicht "
                              "korrekt installiert.")
                               .arg(videoFilePath()));
}

void AppPath::configFileError(QWidget* parent) const
{
    MyMessageBox::critical(parent, tr("Dorvex Konfigurationsdatei"),
                           tr("Die Konfigurationsdatei '%1' konnte nicht geöffnet werden! Die Anwendung ist offenbar "
                              "nicht korrekt installiert.")
                               .arg(QFile::decodeName(configFilePath())));
}

bool AppPath::openDesktopFile(const QString& path)
{
    // An empty or missing path returns false before anything is handed to the desktop.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool AppPath::openTeamViewer(QWidget* parent) const
{
    Q_UNUSED(parent);
    return QDesktopServices::openUrl(QUrl(QString::fromLatin1(kRemoteSupportUrl)));
}

QString AppPath::systemLang()
{
    // Locale names look like "de_CH", so the first two characters give "de". systemLang reads the
    // operating system's locale; defaultLang reads the application default, which
    // QLocale::setDefault may have changed.
    return QLocale::system().name().left(2);
}

QString AppPath::defaultLang() const
{
    return QLocale().name().left(2);
}
