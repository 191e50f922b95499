#pragma once
// A document reader with a throw-away settings store, and a record of everything it emits.
#include "reading/DeviceManager.h"
#include "services/Settings.h"
#include "tests/support/TempSettingsStore.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <memory>

struct Recognized
{
    QString text;
    QImage image;
    int type;
};

struct Message
{
    QString title;
    QString text;
};

struct DeviceChange
{
    bool available;
    QByteArray identity;
};

// Records the reader's signals, the way the controller receives them: directly, inside the emitting call.
class ReaderRecord
{
public:
    explicit ReaderRecord(DeviceManager& reader)
    {
        QObject::connect(&reader, &DeviceManager::sigRecognized, [this](QString text, QImage image, int type) {
            recognized.append({text, image, type});
        });
        QObject::connect(&reader, &DeviceManager::sigCriticalMsg, [this](QString title, QString text) {
            messages.append({title, text});
        });
        QObject::connect(&reader, qOverload<bool, QByteArray>(&DeviceManager::sigDeviceAvailable),
                         [this](bool available, QByteArray identity) {
                             devices.append({available, identity});
                         });
    }

    QList<Recognized> recognized;
    QList<Message> messages;
    QList<DeviceChange> devices;
};

class ReaderFixture
{
public:
    ReaderFixture()
    {
        settings = std::make_unique<Settings>(nullptr);
        // The device messages are compared in German, whatever the machine's language.
        settings->setTranslation(QLocale::German);
        newReader();
    }

    // A fresh reader in place of the one there is, which goes with its helpers.
    void newReader()
    {
        record.reset();
        reader.reset();
        reader = std::make_unique<DeviceManager>(settings.get(), nullptr);
        reader->setPdfConverter(testsupport::stageDir() + QStringLiteral("/bin/pdftopng"));
        record = std::make_unique<ReaderRecord>(*reader);
    }

    TempSettingsStore d_store;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<DeviceManager> reader;
    std::unique_ptr<ReaderRecord> record;
};
