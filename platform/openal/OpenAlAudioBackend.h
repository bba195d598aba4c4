// OpenAlAudioBackend: plays sources through OpenAL Soft on the default output device. Each audio source gets
// an OpenAL source for its voice when it first plays; each one-shot gets a source of its own, freed when it
// has finished. A clip is uploaded into one OpenAL buffer on first use and kept for the backend's life.
//
//     std::string why;
//     if (auto speakers = OpenAlAudioBackend::open(&why)) audio.useBackend(std::move(speakers));
//     else engine.log.warning("no sound: " + why);
//
// With ALSOFT_DRIVERS=null OpenAL Soft opens a device that mixes into nothing, which tests use.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

class OpenAlAudioBackend : public AudioBackend {
    struct Passkey {
        explicit Passkey() = default;
    };
    struct Device; // the OpenAL device and context, closed with the backend

public:
    /** Opens the default device; nullptr with the reason in `error` when there is none. */
    static std::unique_ptr<OpenAlAudioBackend> open(std::string* error = nullptr);
    OpenAlAudioBackend(Passkey, std::unique_ptr<Device> device);
    ~OpenAlAudioBackend() override;

    const char* name() const override { return "openal"; }
    void setListenerVolume(float volume) override;
    void play(const AudioPlayRequest& request) override;
    void update(std::uint32_t source, const AudioVoiceParams& params) override;
    void stop(std::uint32_t source) override;
    bool isPlaying(std::uint32_t source) const override;
    void release(std::uint32_t source) override;
    void advance(double seconds) override;

    /** One-shots still sounding (for tests of the clean-up). */
    std::size_t oneShotCount() const { return oneShots_.size(); }

private:
    /** The buffer of `clip`, uploaded on first use; 0 when its format can't be played. */
    unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);
    static void apply(unsigned alSource, const AudioVoiceParams& params);

    struct Upload {
        std::shared_ptr<const AudioClip> clip; // kept so that the key never names another clip
        unsigned buffer = 0;
    };
    struct OneShot {
        std::uint32_t owner;
        unsigned alSource;
    };

    std::unique_ptr<Device> device_;
    std::map<const AudioClip*, Upload> buffers_;
    std::map<std::uint32_t, unsigned> voices_;
    std::vector<OneShot> oneShots_;
};
