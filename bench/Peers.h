#pragma once
// The peer decoders, run as the command-line programs a user would run: zbarimg and ZXingReader, both
// asked for QR codes only, on the same files as the reader.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace peers {

struct Peer
{
    QString name;    // column title
    QString program; // found on PATH, or empty when the peer is not installed
    QStringList options;
};

Peer zbarimg();
Peer zxingReader();
// The PDF renderer the converter used to run: grey PNG pages at 200 dpi, pages 1 to 5 (no file argument
// beside the PDF: the output root follows it).
Peer pdftocairo();

// Starts program with args and waits for it; its standard output. False when it could not be started or
// did not end within a minute.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr);

// The payload the peer printed for file (its last line feed removed for zbarimg), empty when it found none.
QByteArray read(const Peer& peer, const QString& file);

} // namespace peers
