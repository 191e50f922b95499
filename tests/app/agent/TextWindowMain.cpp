// The payment software of the main-road tests: a text window in a process of its own, as a user's payment
// software is an application of its own, neither the program nor the one the program was started from.
// On standard output it tells its window once it shows; each line on standard input is answered with its
// whole text (UTF-8 in Base64, one line): "text" asks for it, "clear" empties it first. It ends when its
// input closes. "activate-when WINDOW TEXT" (TEXT in Base64) has it bring WINDOW to the front, once, as soon
// as it holds TEXT: a user who clicks into another window while the bill is being typed. Given "desktop"
// after its title, it plays a desktop's background instead: a window of the
// desktop's type over the whole screen, below every other, which takes keys like any text window.
#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QtPlatformHeaders/QXcbWindowFunctions>
#include <cstdio>
#include <unistd.h>

namespace {

void tell(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPlainTextEdit editor;
    editor.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("payment software"));
    editor.setGeometry(200, 200, 700, 500);
    if (argc > 2 && QByteArray(argv[2]) == "desktop") {
        editor.setGeometry(QGuiApplication::primaryScreen()->geometry());
        editor.winId();
        QXcbWindowFunctions::setWmWindowType(editor.windowHandle(), QXcbWindowFunctions::Desktop);
    }

    QString marker;
    QString markedWindow;
    QObject::connect(&editor, &QPlainTextEdit::textChanged, [&] {
        if (marker.isEmpty() || !editor.toPlainText().contains(marker))
            return;
        marker.clear();
        QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), markedWindow});
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, int(n));
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end);
            pending.remove(0, end + 1);
            if (command == "clear")
                editor.clear();
            const QList<QByteArray> words = command.split(' ');
            if (words.size() == 3 && words[0] == "activate-when") {
                markedWindow = QString::fromLatin1(words[1]);
                marker = QString::fromUtf8(QByteArray::fromBase64(words[2]));
            }
            tell("text " + editor.toPlainText().toUtf8().toBase64());
        }
    });

    editor.show();
    editor.activateWindow();
    tell("window " + QByteArray::number(qulonglong(editor.winId())));
    return app.exec();
}
