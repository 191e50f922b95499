#pragma once
// The dialogs due at start (first steps, the settings at the payment-software page), each run once the
// event loop runs, one modal window at a time: those queued while the controller is still being built
// wait for release(), since a box of the construction runs a loop of its own that would open them over it.
// Counted, not flagged: a first dialog may queue the next one while it runs (a payment software chosen in
// first steps that the configuration lacks is named in a box, and the settings follow), and what waits for
// the first dialogs (the file named at start) waits for that one too.
#include <QList>
#include <QObject>
#include <functional>

class FirstDialogs : public QObject
{
    Q_OBJECT

public:
    explicit FirstDialogs(QObject* parent) : QObject(parent) {}

    void queue(std::function<void()> run);
    // Posts the dialogs held so far; from now on a dialog queued is posted at once.
    void release();
    // The dialogs queued and not yet closed.
    int pending() const { return d_pending; }

signals:
    // The last first dialog has closed.
    void allClosed();

private:
    void post(const std::function<void()>& run);

    int d_pending = 0;
    bool d_held = true;
    QList<std::function<void()>> d_heldDialogs;
};
