/*
 * Reads and writes each setting through a fresh QSettings on the application's default store. The
 * private setValue syncs and warns on failure, and getValue returns an invalid QVariant for an
 * absent key, so getBool can tell unset from false. Each accessor fixes its own key and what an
 * unset key reads as. The constructor records the application directory, installs both translators
 * and loads the stored language, or the system's when none is stored; setTranslation reloads both
 * tables.
 */
#include "Settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtDebug>

namespace {

const char kTranslations[] = ":/Dorvex/translations";

// Each slot has its own key, e.g. slot 2 is stored under "Config/TargetApplication/2".
QByteArray bankKey(int slot)
{
    return QByteArray("Config/TargetApplication/") + QByteArray::number(slot);
}

} // namespace

Settings::Settings(QObject* parent) : QObject(parent), d_appPath(static_cast<QObject*>(nullptr))
{
    // Written on every construction, so the store holds the root of the latest run.
    setValue("Settings/ApplicationDir", d_appPath.root());

    // Installed last is searched first: Qt's own table wins for Qt's texts.
    QCoreApplication::installTranslator(&d_appTranslator);
    QCoreApplication::installTranslator(&d_qtTranslator);

    // A stored language wins even when it equals the system's; only an absent key falls back to
    // the locale built from AppPath::systemLang().
    QLocale::Language language;
    if (hasAppLang())
        language = appLang();
    else
        language = QLocale(AppPath::systemLang()).language();
    setTranslation(language);
}

Settings::~Settings()
{
    // Removed in the reverse order of their installation.
    QCoreApplication::removeTranslator(&d_qtTranslator);
    QCoreApplication::removeTranslator(&d_appTranslator);
}

void Settings::setValue(const char* key, const QVariant& value)
{
    QSettings store;
    store.setValue(QString::fromLatin1(key), value);
    // sync() writes at once, so status() reports a failed write here rather than at some later
    // flush; the failure is only logged and the caller is not told.
    store.sync();
    if (store.status() != QSettings::NoError)
        qWarning("Settings: cannot write %s to %s", key, qPrintable(store.fileName()));
}

QVariant Settings::getValue(const char* key) const
{
    QSettings store;
    // An absent key gives an invalid QVariant, which getBool and hasAppLang rely on to tell an
    // unset key from a stored one.
    return store.value(QString::fromLatin1(key), QVariant());
}

bool Settings::getBool(const char* key, bool whenUnset) const
{
    const QVariant value = getValue(key);
    // The fallback applies only when the key is absent: with FailImageEnabled unset this reads
    // true, with false stored it reads false.
    return value.isValid() ? value.toBool() : whenUnset;
}

bool Settings::okSoundOn() const
{
    return getBool("Settings/OkSoundEnabled", false);
}
void Settings::setOkSoundOn(bool on)
{
    setValue("Settings/OkSoundEnabled", on);
}

bool Settings::failSoundOn() const
{
    return getBool("Settings/FailSoundEnabled", false);
}
void Settings::setFailSoundOn(bool on)
{
    setValue("Settings/FailSoundEnabled", on);
}

bool Settings::okImageOn() const
{
    // No fallback here: an absent key converts to false.
    return getValue("Settings/OkImageEnabled").toBool();
}
void Settings::setOkImageOn(bool on)
{
    setValue("Settings/OkImageEnabled", on);
}

bool Settings::failImageOn() const
{
    return getBool("Settings/FailImageEnabled", true);
}
void Settings::setFailImageOn(bool on)
{
    setValue("Settings/FailImageEnabled", on);
}

bool Settings::ledOn() const
{
    return getBool("Settings/LedEnabled", false);
}
void Settings::setLedOn(bool on)
{
    setValue("Settings/LedEnabled", on);
}

Settings::_ScanMode Settings::scanMode() const
{
    // An absent key reads 0, which is Gray256Dpi200.
    return static_cast<_ScanMode>(getValue("Settings/Resolution").toInt());
}
void Settings::setScanMode(_ScanMode mode)
{
    setValue("Settings/Resolution", static_cast<int>(mode));
}

bool Settings::saveImage() const
{
    return getValue("Settings/SaveImage").toBool();
}
void Settings::setSaveImage(bool on)
{
    setValue("Settings/SaveImage", on);
}

QString Settings::imagePath() const
{
    return getValue("Settings/ImagePath").toString();
}
void Settings::setImagePath(const QString& path)
{
    setValue("Settings/ImagePath", path);
}

QByteArray Settings::bank(int slot) const
{
    return getValue(bankKey(slot).constData()).toByteArray();
}
void Settings::setBank(int slot, const QByteArray& name)
{
    setValue(bankKey(slot).constData(), name);
}

int Settings::currentBank() const
{
    // An absent key reads slot 0.
    return getValue("Config/CurrentTargetApplication").toInt();
}
void Settings::setCurrentBank(int slot)
{
    setValue("Config/CurrentTargetApplication", slot);
}
QByteArray Settings::currentBankName() const
{
    return bank(currentBank());
}

bool Settings::allFonts() const
{
    return false;
}
void Settings::setAllFonts(bool on)
{
    setValue("Config/AllFonts", on);
}

bool Settings::testCenterDone() const
{
    return getBool("Settings/TestCenterDone", false);
}
void Settings::setTestCenterDone(bool done)
{
    setValue("Settings/TestCenterDone", done);
}

Settings::_PenMode Settings::penMode() const
{
    const int stored = getValue("Config/PenMode").toInt();
    // Any stored value other than IbanOrQr, an absent key's 0 included, reads as CodelineOrQr.
    return stored == IbanOrQr ? IbanOrQr : CodelineOrQr;
}
void Settings::setPenMode(_PenMode mode)
{
    setValue("Config/PenMode", static_cast<int>(mode));
}

QString Settings::penModeName() const
{
    // Empty for IbanOrQr, the translated "Banking" for CodelineOrQr.
    return penMode() == IbanOrQr ? QString() : tr("Banking");
}

bool Settings::checkForUpdates() const
{
    return getBool("Config/CheckForUpdates", true);
}
void Settings::setCheckForUpdates(bool on)
{
    setValue("Config/CheckForUpdates", on);
}

QString Settings::updateCheckUrl() const
{
    return storedUpdateCheckUrl();
}

QString Settings::storedUpdateCheckUrl()
{
    // Static, so it opens its own QSettings instead of going through getValue; an absent key gives
    // an empty string.
    return QSettings().value(QStringLiteral("Config/UpdateCheckUrl")).toString();
}

bool Settings::signalsEnabled()
{
    return QSettings().value(QStringLiteral("Settings/SignalsEnabled"), false).toBool();
}

bool Settings::ibanFullArea() const
{
    return getBool("Settings/IbanFullArea", false);
}

void Settings::setIbanFullArea(bool on)
{
    setValue("Settings/IbanFullArea", on);
}

QVariant Settings::windowPosition() const
{
    return getValue("Window/Position");
}

void Settings::setWindowPosition(const QPoint& position)
{
    setValue("Window/Position", position);
}

void Settings::setWindowMinimized(bool minimized)
{
    setValue("Window/Minimized", minimized);
}

QString Settings::parameter(const QString& name) const
{
    // The key is built from a QString name, so these go straight to QSettings instead of through
    // getValue and setValue; setParameter neither syncs nor warns.
    return QSettings().value(QStringLiteral("Params/") + name).toString();
}

void Settings::setParameter(const QString& name, const QString& value)
{
    QSettings().setValue(QStringLiteral("Params/") + name, value);
}
QString Settings::updateCheckReqest() const
{
    return getValue("Config/UpdateCheckReqest").toString();
}

bool Settings::hasAppLang() const
{
    return getValue("Config/DialogLang").isValid();
}

QLocale::Language Settings::appLang() const
{
    const int stored = getValue("Config/DialogLang").toInt();
    // Values from 1 to 140 are used as they are; any other, an absent key's 0 included, gives the
    // default locale's language, which setTranslation sets.
    if (stored >= 1 && stored <= 140)
        return static_cast<QLocale::Language>(stored);
    return QLocale().language();
}
void Settings::setAppLang(QLocale::Language language)
{
    setValue("Config/DialogLang", static_cast<int>(language));
}

void Settings::setTranslation(QLocale::Language language)
{
    const QLocale locale(language);
    // setDefault changes what every later QLocale() gives, appLang's fallback included.
    QLocale::setDefault(locale);

    // load() searches de_DE, then de, each with and without ".qm", and empties the table first, so a
    // language without a table falls back to the source texts instead of keeping the previous one.
    const QString appBase = QStringLiteral("dorvex_") + locale.name();
    // locale.name() gives e.g. "de_DE", so the table searched is "dorvex_de_DE" in the resource
    // directory; a failed load is only logged.
    if (!d_appTranslator.load(appBase, QString::fromLatin1(kTranslations)))
        qWarning().noquote() << "Settings::setTranslation: cannot load" << appBase;
    // Qt's table is looked up in the same resource directory under the prefix "qt_".
    d_qtTranslator.load(QStringLiteral("qt_") + locale.name(), QString::fromLatin1(kTranslations));
}
