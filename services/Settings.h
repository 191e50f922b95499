#pragma once
// Typed access to the user's settings. No value is kept in memory: every call opens the store,
// touches one key and closes it, so whatever any part of the program wrote is seen by the next read.
// The object also owns the user-interface translation tables and switches them with the language.
#include "AppPath.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTranslator>
#include <QVariant>

class Settings : public QObject
{
    Q_OBJECT

public:
    enum _ScanMode
    {
        Gray256Dpi200 = 0,
        Gray16Dpi200 = 1,
        Gray256Dpi300 = 2,
        Gray16Dpi300 = 3
    };

    enum _PenMode
    {
        CodelineOrQr = 0,
        IbanOrQr = 1
    };

    explicit Settings(QObject* parent);
    ~Settings() override;

    bool okSoundOn() const;
    void setOkSoundOn(bool on);
    bool failSoundOn() const;
    void setFailSoundOn(bool on);
    bool okImageOn() const;
    void setOkImageOn(bool on);
    bool failImageOn() const;
    void setFailImageOn(bool on);
    bool ledOn() const;
    void setLedOn(bool on);

    _ScanMode scanMode() const;
    void setScanMode(_ScanMode mode);

    bool saveImage() const;
    void setSaveImage(bool on);
    QString imagePath() const;
    void setImagePath(const QString& path);

    // Payment-software slots; the name is Latin-1 bytes as the configuration file spells it.
    QByteArray bank(int slot) const;
    void setBank(int slot, const QByteArray& name);
    int currentBank() const;
    void setCurrentBank(int slot);
    QByteArray currentBankName() const;

    // Stored, but the font choice it once made no longer exists: always false.
    bool allFonts() const;
    void setAllFonts(bool on);

    bool testCenterDone() const;
    void setTestCenterDone(bool done);

    _PenMode penMode() const;
    void setPenMode(_PenMode mode);
    QString penModeName() const;

    bool checkForUpdates() const;
    void setCheckForUpdates(bool on);
    QString updateCheckUrl() const;
    QString updateCheckReqest() const;

    // The mode menu's switch: search for the IBAN on the whole slip.
    bool ibanFullArea() const;
    void setIbanFullArea(bool on);
    // Where the controller's window stood when it closed (menu-bar mode); null when none is stored.
    QVariant windowPosition() const;
    void setWindowPosition(const QPoint& position);
    void setWindowMinimized(bool minimized);
    // Values set by parameter codes, by name.
    QString parameter(const QString& name) const;
    void setParameter(const QString& name, const QString& value);
    // Whether the test center plays its own sounds.
    static bool signalsEnabled();
    // The update address as stored; empty when none is.
    static QString storedUpdateCheckUrl();

    bool hasAppLang() const;
    QLocale::Language appLang() const;
    void setAppLang(QLocale::Language language);

    // Makes the language the default locale and reloads the application's and Qt's tables.
    void setTranslation(QLocale::Language language);

    AppPath d_appPath;

private:
    void setValue(const char* key, const QVariant& value);
    QVariant getValue(const char* key) const;
    bool getBool(const char* key, bool whenUnset) const;

    QTranslator d_appTranslator;
    QTranslator d_qtTranslator;
};
