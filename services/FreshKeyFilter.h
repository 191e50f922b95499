#pragma once
// Lets a window answer a key only when the user pressed it and let it go while the window was shown. A
// message box takes the focus from the program the user is typing in: a Return held down there, its
// auto-repeat, or the end of a Return typed there as the box appears must not close the box before anyone
// has seen it. So a key press waits for its release and is handed on with it, and only when the press was
// a fresh one: not auto-repeated, not seen while its key was already down, and not at the very instant
// of the key's last release (an auto-repeat that the toolkit could not mark, its two halves read apart).
// A key that was down before the window had the focus therefore does nothing until it is pressed again.
// Mouse clicks are not touched.
#include <QHash>
#include <QObject>
#include <QString>

class QKeyEvent;
class QWidget;

class FreshKeyFilter : public QObject
{
public:
    // Filters the keys of `window` and of the widgets it holds now; a child of `window`. Every showing of
    // the window starts afresh.
    explicit FreshKeyFilter(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press held back until its release.
    struct Press
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint32 virtualKey;
        quint32 nativeModifiers;
        QString text;
        ushort count;
        ulong timestamp;
        bool fresh;
    };

    void pressed(const QKeyEvent& event);
    // True when the release ends a fresh press, which has then been handed on.
    bool released(QObject* receiver, const QKeyEvent& event);
    void handOn(QObject* receiver, const Press& press);

    QWidget* d_window;
    // The keys down, by their identity, as this window saw them pressed.
    QHash<quint64, Press> d_down;
    // When each key was last released.
    QHash<quint64, ulong> d_released;
    bool d_handingOn;
};
