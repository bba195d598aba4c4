// Audio: the engine's sound service: the global listener volume, the built-in clips by name, and the backend
// that plays what audio sources ask for.
//
//     Audio& audio = engine.service<Audio>();
//     audio.setListenerVolume(0.0f);                        // mutes everything, at once
//     AudioClipHandle chime = audio.clip("checkpointclip");  // content/audio/checkpointclip.wav, or nullptr
//     source.playOneShot(chime);
//     audio.setEffectsVolume(0.5f);                        // the player's options: effects at half volume
//
// The backend is the silent recorder unless the app hands it another one (useBackend(): the
// windowed app opens OpenAL speakers, platform/openal/); tests and the
// scenario runner read what was played from recorder(). Voices run on real time: once per frame, in the
// drawing step, the backend advances by the frame's unscaled duration and playing sources hand it their
// current volume, pitch and loop, so a behaviour may simply assign `source.pitch` every frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/EngineService.h"
#include "platform/core/Ref.h"

class AudioSource;
class SilentAudioBackend;

class Audio : public EngineService {
public:
    explicit Audio(Engine& engine);
    int order() const override { return ServiceOrder::audio; }
    ~Audio() override;

    // ---- The listener ----
    float listenerVolume() const { return listenerVolume_; }
    /** 0 (silent) to 1 (full); values outside are clamped, a non-finite one is refused with a warning. */
    void setListenerVolume(float volume);
    /**
     * The volumes of the two kinds of source (AudioSource::music), 0 to 1 (clamped; non-finite refused),
     * under the listener volume: playing voices follow a change by the end of the frame.
     */
    void setMusicVolume(float volume);
    void setEffectsVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }
    float kindVolume(bool music) const { return music ? musicVolume_ : effectsVolume_; }

    // ---- Built-in clips ----
    /**
     * The clip named `name` (content/audio/NAME.wav), loaded once and shared; nullptr when there is none.
     * A name is letters, digits, '_', '-' and spaces: it names a resource, never a path.
     */
    AudioClipHandle clip(std::string_view name);
    /** Why the clip `name` is missing ("content/audio/x.wav: not a WAV file (RIFF/WAVE)"); empty when none
     * was asked for, or it loaded. */
    std::string clipProblem(std::string_view name) const;
    /** Every clip asked for that did not load, with why. */
    const std::map<std::string, std::string, std::less<>>& clipProblems() const { return clipProblems_; }
    /** Makes `clip` a built-in resource under its own name (clips made in code, tests). */
    void addClip(AudioClipHandle clip);
    /** Folder of the built-in clips. */
    /** The content folder of the built-in clips ("audio"). */
    std::string clipFolder() const;

    // ---- The backend ----
    AudioBackend& backend() { return *backend_; }
    void useBackend(std::unique_ptr<AudioBackend> backend);
    /** Plays through OpenAL from now on; false (staying on the current backend) when no device opens. */
    /** The silent backend's record of plays, or nullptr when another backend is in use. */
    SilentAudioBackend* recorder();

    // ---- Used by AudioSource ----
    std::uint32_t enrol(AudioSource& source);
    void withdraw(std::uint32_t id);
    void play(AudioSource& source, const AudioClipHandle& clip, const AudioVoiceParams& params, bool oneShot);

    void draw() override;

private:
    struct Enrolled {
        Ref<AudioSource> source;
        AudioVoiceParams sent;
    };

    std::unique_ptr<AudioBackend> backend_;
    float listenerVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::map<std::string, AudioClipHandle, std::less<>> clips_; // misses are kept as nullptr
    std::map<std::string, std::string, std::less<>> clipProblems_;
    std::map<std::uint32_t, Enrolled> sources_;
    std::uint32_t nextId_ = 1;
};
