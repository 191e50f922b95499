#include "FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace fuzz {

void startApplication(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings for malformed input would drown the fuzzer's own output.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Never destroyed: objects the application owns stay reachable, so the leak check at exit sees none.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
}

QByteArray scratchPath(const char* name)
{
    return QFile::encodeName(QDir::tempPath() + QStringLiteral("/dorvex-fuzz-%1-%2")
                                                    .arg(getpid())
                                                    .arg(QString::fromLatin1(name)));
}

QByteArray writeScratch(const char* name, const QByteArray& bytes)
{
    const QByteArray path = scratchPath(name);
    QFile file(QFile::decodeName(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

QByteArray Input::until(char end, int max)
{
    QByteArray out;
    while (d_pos < d_size && out.size() < max) {
        const char c = char(d_data[d_pos++]);
        if (c == end)
            break;
        out.append(c);
    }
    return out;
}

QByteArray Input::rest()
{
    QByteArray out(reinterpret_cast<const char*>(d_data + d_pos), int(d_size - d_pos));
    d_pos = d_size;
    return out;
}

} // namespace fuzz
