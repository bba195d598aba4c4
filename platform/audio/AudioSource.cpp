/*
 * A component that holds an id from the Audio service and turns its fields into play requests.
 * onCreate() has to run before any play, since an id of 0 makes the play and stop methods do
 * nothing. Starting goes through the service, which remembers the parameters it sent; stopping and
 * isPlaying() ask the backend directly.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"

void AudioSource::describe(Describer& d) {
    Behaviour::describe(d);
    d.field("clip", clip);
    d.field("loop", loop);
    d.field("volume", volume);
    d.field("pitch", pitch);
    d.field("playOnAwake", playOnAwake);
    d.field("music", music);
    d.operation("Play", &AudioSource::play);
    d.operation("Stop", &AudioSource::stop);
}

void AudioSource::onCreate() {
    audioId_ = engine().service<Audio>().enrol(*this);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    // The service may be absent by now, hence findService() and the null test.
    if (Audio* audio = engine().findService<Audio>()) audio->withdraw(audioId_);
    audioId_ = 0;
}

void AudioSource::play() {
    if (!audioId_ || !isActiveAndEnabled() || !clip) return;
    engine().service<Audio>().play(*this, clip, voiceParams(), false);
}

AudioVoiceParams AudioSource::voiceParams() const {
    return AudioVoiceParams{volume * engine().service<Audio>().kindVolume(music), pitch, loop};
}

void AudioSource::stop() {
    if (audioId_) engine().service<Audio>().backend().stop(audioId_);
}

void AudioSource::playOneShot(const AudioClipHandle& oneShot, float volumeScale) {
    if (!audioId_ || !isActiveAndEnabled() || !oneShot) return;
    AudioVoiceParams params = voiceParams();
    // A volume of 0.8 under an effects volume of 0.5, scaled by 0.5, plays at 0.2.
    params.volume *= volumeScale;
    params.loop = false;
    engine().service<Audio>().play(*this, oneShot, params, true);
}

bool AudioSource::isPlaying() const {
    return audioId_ && engine().service<Audio>().backend().isPlaying(audioId_);
}
