// AudioBackend: what plays the sounds that audio sources ask for. The Audio service talks to exactly one
// backend: SilentAudioBackend (plays nothing, records every play; the default, used by tests and the
// scenario runner) or OpenAlAudioBackend (the windowed app's speakers).
//
// Each audio source owns one voice, named by the source's id: play() starts its clip there (replacing what
// it played), a one-shot plays beside it without interrupting it, and stop() ends both. Voices run on real
// (unscaled) time: the service calls advance() once per frame with the frame's real duration.
//
//     audio.useBackend(std::make_unique<SilentAudioBackend>());
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class AudioClip;

struct AudioVoiceParams {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

/** One request to play: which source, what, how loud, and the listener volume at that moment. */
struct AudioPlayRequest {
    std::uint32_t source = 0;
    /** Path of the source's scene object ("/Vehicle/Motor"). */
    std::string sourcePath;
    std::shared_ptr<const AudioClip> clip;
    AudioVoiceParams params;
    bool oneShot = false;
    float listenerVolume = 1.0f;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    virtual void setListenerVolume(float volume) = 0;
    virtual void play(const AudioPlayRequest& request) = 0;
    /** New volume, pitch or loop for the source's voice while it plays. */
    virtual void update(std::uint32_t source, const AudioVoiceParams& params) = 0;
    /** Ends the source's voice and its one-shots. */
    virtual void stop(std::uint32_t source) = 0;
    /** True while the source's voice (not its one-shots) plays. */
    virtual bool isPlaying(std::uint32_t source) const = 0;
    /** The source has gone; its voice and one-shots end and its resources are freed. */
    virtual void release(std::uint32_t source) = 0;
    /** Advances the backend's own time by `seconds` of real time. */
    virtual void advance(double seconds) = 0;
};
