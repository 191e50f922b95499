#pragma once
// The test's handle on the payment software's text window (TextWindowMain.cpp), which runs as a process
// of its own: its window, its text as it last told it, emptying it and bringing it to the front.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class TextWindow
{
public:
    TextWindow() = default;
    ~TextWindow();
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    // Starts the window titled `title` (with `more` arguments: "desktop" for a desktop's background) and
    // waits until it shows; false when it did not.
    bool start(const QString& title, const QStringList& more = {});
    unsigned long winId() const { return d_window; }
    qint64 processId() const { return d_process.processId(); }

    // The whole text as the window has it now (keystrokes that the X server has not yet handed it are not
    // in it); empty when it does not answer.
    QString toPlainText();
    // Empties the window.
    void clear();
    // Asks the window manager to bring it to the front with the focus, as a click on it would.
    void activateWindow();
    // Has the window bring `window` to the front as soon as it holds `text`, once.
    void activateWhenItHolds(const QString& text, const QString& window);

private:
    // The next line the window tells, waiting for it up to `ms`; empty when none comes.
    QByteArray nextLine(int ms);
    // Sends `command` and returns the text it answers with.
    QString ask(const QByteArray& command);

    QProcess d_process;
    QByteArray d_pending;
    unsigned long d_window = 0;
};
