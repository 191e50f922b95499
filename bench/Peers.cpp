/*
 * Describes the command-line peers, each with the program found on PATH and fixed options, and
 * runs them as processes for both timing and reading.
 */
#include "Peers.h"

#include <QProcess>
#include <QStandardPaths>

namespace peers {

Peer zbarimg()
{
    return {QStringLiteral("zbarimg"),
            QStandardPaths::findExecutable(QStringLiteral("zbarimg")),
            {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
             QStringLiteral("-Sqrcode.enable")}};
}

Peer zxingReader()
{
    return {QStringLiteral("ZXingReader"),
            QStandardPaths::findExecutable(QStringLiteral("ZXingReader")),
            {QStringLiteral("-format"), QStringLiteral("QRCode"), QStringLiteral("-bytes")}};
}

Peer pdftocairo()
{
    return {QStringLiteral("pdftocairo"),
            QStandardPaths::findExecutable(QStringLiteral("pdftocairo")),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("5"), QStringLiteral("-gray"),
             QStringLiteral("-q")}};
}

bool run(const QString& program, const QStringList& args, QByteArray* out)
{
    QProcess process;
    // Standard error goes to the null device while standard output stays separate, so only the
    // payload is read back.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args, QIODevice::ReadOnly);
    // Ten seconds to start and one minute to finish. On timeout the process is killed and reaped,
    // and the run returns false.
    if (!process.waitForStarted(10000))
        return false;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    // Any normal exit counts, whatever the exit code.
    return process.exitStatus() == QProcess::NormalExit;
}

QByteArray read(const Peer& peer, const QString& file)
{
    if (peer.program.isEmpty())
        return {};
    QByteArray out;
    // The file is passed as the last argument, after the peer's options.
    if (!run(peer.program, peer.options + QStringList{file}, &out))
        return {};
    // zbarimg ends every symbol with a line feed of its own.
    if (peer.name == QLatin1String("zbarimg") && out.endsWith('\n'))
        out.chop(1);
    return out;
}

} // namespace peers
