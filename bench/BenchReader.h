#pragma once
// The document reader as the bench drives it: a DeviceManager with a throw-away settings store, whose
// reports are caught the way the controller catches them (directly, inside the call).
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class ByteImage;
class DeviceManager;
class Settings;

class BenchReader
{
public:
    BenchReader();
    ~BenchReader();

    // Whether the document reader is part of this build.
    static bool built();

    // The payload of the QR code the reader reported for the file (image or PDF), as UTF-8; empty when it
    // reported none.
    QByteArray read(const QString& path);

    // The QR search the reader runs on a scanned page (payment part first, then the whole page), given the
    // page's resolution as the scanner road gives it.
    QByteArray readScan(const ByteImage& image, int dpi);

    // The PDF converter alone on pages 1 to 5 of pdf: the floor of the PDF road. False when it failed.
    bool convert(const QString& pdf);

private:
    QTemporaryDir d_store;
    std::unique_ptr<Settings> d_settings;
    std::unique_ptr<DeviceManager> d_reader;
    QByteArray d_payload;
};
