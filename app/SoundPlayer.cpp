/*
 * Plays a WAV file only when it exists as a regular file, without waiting.
 */
#include "SoundPlayer.h"

#include <QFileInfo>
#include <QSound>

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::play(const QString& wavFile)
{
    if (!QFileInfo(wavFile).isFile())
        return;
    QSound::play(wavFile);
}
