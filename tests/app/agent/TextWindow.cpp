/*
 * Drives the helper window process over a line protocol on its standard streams: start launches it
 * and takes its window id from the first line it prints, and each query writes one command and
 * waits for the single "text" line that answers it. nextLine buffers output in d_pending, since
 * one read may end mid-line or hold several lines. Destruction closes the helper's input, which
 * ends it, and kills it after five seconds.
 */
#include "TextWindow.h"

#include <QDeadlineTimer>
#include <algorithm>

TextWindow::~TextWindow()
{
    if (d_process.state() == QProcess::NotRunning)
        return;
    d_process.closeWriteChannel();
    if (!d_process.waitForFinished(5000)) {
        d_process.kill();
        d_process.waitForFinished();
    }
}

bool TextWindow::start(const QString& title, const QStringList& more)
{
    d_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    d_process.start(QStringLiteral(DORVEX_TEXTWINDOW), QStringList{title} + more);
    if (!d_process.waitForStarted(10000))
        return false;
    const QByteArray line = nextLine(10000);
    if (!line.startsWith("window "))
        return false;
    // "window 4194311" gives 4194311 after the seven-byte prefix; an id of zero counts as a failed
    // start.
    d_window = line.mid(7).toULong();
    return d_window != 0;
}

QByteArray TextWindow::nextLine(int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        const int end = d_pending.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = d_pending.left(end);
            d_pending.remove(0, end + 1);
            return line;
        }
        if (deadline.hasExpired() || d_process.state() != QProcess::Running)
            return {};
        // At least 1 ms, so a remaining time of 0 still waits briefly; the deadline check above is
        // what ends the loop.
        d_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        d_pending += d_process.readAllStandardOutput();
    }
}

QString TextWindow::ask(const QByteArray& command)
{
    d_process.write(command + '\n');
    const QByteArray line = nextLine(10000);
    return line.startsWith("text ") ? QString::fromUtf8(QByteArray::fromBase64(line.mid(5))) : QString();
}

QString TextWindow::toPlainText()
{
    return ask("text");
}

void TextWindow::clear()
{
    ask("clear");
}

void TextWindow::activateWindow()
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(d_window)});
    if (!tool.waitForFinished(10000))
        tool.kill();
    tool.waitForFinished();
}

void TextWindow::activateWhenItHolds(const QString& text, const QString& window)
{
    ask("activate-when " + window.toLatin1() + ' ' + text.toUtf8().toBase64());
}
