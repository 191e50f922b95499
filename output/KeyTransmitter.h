#pragma once
// Performs the key events of the output engine on the desktop: presses and releases keys, types
// characters with whatever keys and modifiers the current keyboard layout needs, and waits for pauses.
// It reaches the keyboard only through a KeyboardLayer, so it runs the same against the real desktop
// and against the recording keyboard of the tests.
#include "keyboard/KeyboardLayer.h"

#include <QObject>

class KeyTransmitter : public QObject
{
    Q_OBJECT
public:
    // `keyboard` must outlive the transmitter.
    explicit KeyTransmitter(KeyboardLayer& keyboard, QObject* parent = nullptr);

public slots:
    // One event of the key-event stream (see KeyEvent.h); the engine learns nothing of the outcome.
    void transmitKeyEvent(int kind, int load);

private:
    void postNamedKey(KeyboardLayer::NamedKey key, bool down);
    void postKey(KeyboardLayer::KeyCode code, bool down);
    void typeCharacter(unsigned char c);
    void buildCharacterMap();

    KeyboardLayer& d_keyboard;
};
