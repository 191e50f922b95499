#pragma once
// The file named on the command line. It is read once no first dialog is due, into the application in
// front when the typing rule lets that have keystrokes; otherwise it waits for the user to bring one to
// the front (FrontWatch), saying so on standard error and in the notice beside the tray icon, which ends
// when the file is read. A file that does not exist or cannot be read is never announced as waiting: it is
// told on standard error as it is named, and in a box when its turn comes (after the first dialogs).
#include "FrontWatch.h"
#include "StartNotice.h"
#include "TypingRule.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DialogHost;

class StartFile : public QObject
{
    Q_OBJECT

public:
    // The notice stands beside `icon` (tray mode) or in `line` of `window`; `mayLook` tells the watch
    // when it may look at the front. Nothing is owned; all must outlive the start file.
    StartFile(FocusLayer& focus, const TypingRule& rule, DialogHost& host, std::function<bool()> mayLook,
              QSystemTrayIcon* icon, QLabel* line, QWidget* window, QObject* parent);
    ~StartFile() override;

    // Names the file; it is read at the next readInto().
    void name(const QString& path);
    // Forgets a file named and not yet read.
    void drop() { d_path.clear(); }
    // Reads the named file for `front` (the application in front when the program started), or waits for
    // another one: emits due() at once or once the user has brought one to the front.
    void readInto(FocusLayer::ProcessSerial front);

    bool waits() const { return d_watch.isWatching(); }
    const StartNotice& notice() const { return *d_notice; }

    // What a file that cannot be read gets told; empty when it can be read.
    static QString unreadable(const QString& path);

signals:
    // Time to read `path` for `target`, an application that takes keystrokes.
    void due(const QString& path, FocusLayer::ProcessSerial target);

private:
    void tellWaits();

    const TypingRule& d_rule;
    DialogHost& d_host;
    FrontWatch d_watch;
    std::unique_ptr<StartNotice> d_notice;
    QString d_path;
};
