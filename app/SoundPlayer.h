#pragma once
// Plays the short success and failure sounds. The controller goes through this small class so that the
// tests can hear what was played; the program uses it as it is.
#include <QString>

class SoundPlayer
{
public:
    virtual ~SoundPlayer();
    // Starts playing a WAV file and returns at once. A missing file, or a desktop without a sound
    // server, plays nothing and reports nothing: a sound is a courtesy, never a condition of the work.
    virtual void play(const QString& wavFile);
};
