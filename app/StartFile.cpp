/*
 * Keeps the path named at start and decides when to emit due() for it. readInto() checks the file
 * again, then emits due() at once when the typing rule takes the front application, or else starts
 * the FrontWatch, whose takerInFront signal calls readInto() again. A file that cannot be read is
 * told on standard error when it is named, and in a modal box when its turn comes. Each path that
 * is used ends the notice.
 */
#include "StartFile.h"

#include "DialogHost.h"
#include "services/MyMessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Flushed so that the line shows in the terminal at once, even when standard error is buffered.
void tellOnStandardError(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

StartFile::StartFile(FocusLayer& focus, const TypingRule& rule, DialogHost& host, std::function<bool()> mayLook,
                     QSystemTrayIcon* icon, QLabel* line, QWidget* window, QObject* parent)
    : QObject(parent), d_rule(rule), d_host(host), d_watch(focus, rule, std::move(mayLook), this),
      d_notice(std::make_unique<StartNotice>(icon, line, window))
{
    // Each application that the watch reports in front comes back through readInto(), and the
    // stored path then decides whether anything is left to do.
    connect(&d_watch, &FrontWatch::takerInFront, this, &StartFile::readInto);
}

StartFile::~StartFile() = default;

QString StartFile::unreadable(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A missing file gets its own message. Anything else that is not a regular file, or that
    // cannot be opened for reading, gets the second one; the open is only a probe, and the QFile
    // closes on return.
    if (!info.exists())
        return tr("Die Datei „%1“ gibt es nicht. Es wird nichts eingetippt.").arg(name);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return tr("Die Datei „%1“ kann nicht gelesen werden. Es wird nichts eingetippt.").arg(name);
    return QString();
}

void StartFile::name(const QString& path)
{
    d_path = path;
    const QString failure = unreadable(path);
    if (!failure.isEmpty())
        tellOnStandardError(failure);
}

void StartFile::readInto(FocusLayer::ProcessSerial front)
{
    // With nothing named, or with a watch already running, the call does nothing, so a second call
    // cannot start a second watch.
    if (d_path.isEmpty() || d_watch.isWatching())
        return;
    // Checked again because the file may have gone since it was named. The path is cleared before
    // the box is shown, so a call made while the box is open finds nothing to do.
    const QString failure = unreadable(d_path);
    if (!failure.isEmpty()) {
        d_path.clear();
        d_notice->end();
        d_host.runModal([&] { return MyMessageBox::critical(d_host.dialogParent(), tr("Dorvex"), failure); });
        return;
    }
    // Started from a terminal, the terminal is in front: typed there, the bill's lines would wait in its
    // input and its shell would run them as commands. The file goes to the next application the user brings
    // to the front that the rule lets have it.
    if (!d_rule.takes(front)) {
        tellWaits();
        d_watch.start();
        return;
    }
    // Copied before it is cleared: due() still carries the path, while a handler that calls
    // readInto() again finds nothing to read.
    const QString path = d_path;
    d_path.clear();
    d_notice->end();
    emit due(path, front);
}

void StartFile::tellWaits()
{
    // Names only the file, not its directory, and is sent both to standard error and to the
    // notice.
    const QString text = tr("Dorvex tippt die Rechnung aus „%1“ erst ein, wenn Sie Ihre Zahlungssoftware in den "
                            "Vordergrund holen: Klicken Sie in ihr Eingabefeld. In ein Terminal, auf den Desktop "
                            "oder in ein Fenster, aus dem Dorvex gestartet wurde, tippt es nichts.")
                             .arg(QFileInfo(d_path).fileName());
    tellOnStandardError(text);
    d_notice->tell(text);
}
