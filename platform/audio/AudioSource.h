// AudioSource: a component that plays clips from its scene object: one voice for its own clip (looping or
// not) and any number of one-shots beside it.
//
//     {"type": "AudioSource", "clip": "enginehum", "loop": true, "playOnAwake": true, "volume": 0.8}
//
//     auto* motor = object().get<AudioSource>();
//     motor->pitch = std::fabs(speed) * 0.5f + 0.5f;   // takes effect at the end of the frame
//     effects->playOneShot(jumpSound);                 // beside whatever the source plays
//
// A source plays only while it is enabled on an active object: play() and playOneShot() on a disabled source
// do nothing, and disabling a source (or deactivating its object) stops its voice and its one-shots. With
// `playOnAwake` the source plays its clip whenever it becomes enabled. `isPlaying()` is about the voice, not
// the one-shots. A source marked `music` plays at the music volume of the Audio service, every other one at
// its effects volume (both 1 unless the player's options say otherwise).
#pragma once

#include <cstdint>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"

class AudioSource : public Behaviour {
public:
    AudioClipHandle clip;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool playOnAwake = true;
    /** Music (the music volume applies), or an effect (the effects volume applies). */
    bool music = false;

    /** Plays `clip` on the source's voice from its start, replacing what the voice played. */
    void play();
    void stop();
    /** Plays `oneShot` once beside the voice, at volume × `volumeScale`; nothing for a null clip. */
    void playOneShot(const AudioClipHandle& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;

    /** What the voice plays at now: the volume times the volume of its kind (music or effects). */
    AudioVoiceParams voiceParams() const;
    /** The source's voice with the Audio service (0 before the source came to life). */
    std::uint32_t audioId() const { return audioId_; }

    void describe(Describer& d) override;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    std::uint32_t audioId_ = 0;
};
