#pragma once
// Points Qt's per-user settings store at a fresh temporary folder for the life of the object, so a
// test starts from an empty store and never touches the user's real settings.
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>

class TempSettingsStore
{
public:
    TempSettingsStore()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationDomain(QStringLiteral("tramundo.example"));
        QCoreApplication::setOrganizationName(QStringLiteral("TRAMUNDO AG"));
        QCoreApplication::setApplicationName(QStringLiteral("Dorvex"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, d_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_dir.path());
        QSettings().clear();
    }

    QString path() const { return d_dir.path(); }

    // Every key with its value, as the next reader sees them.
    static QVariantMap contents()
    {
        QSettings store;
        QVariantMap map;
        for (const QString& key : store.allKeys())
            map.insert(key, store.value(key));
        return map;
    }

private:
    QTemporaryDir d_dir;
};
