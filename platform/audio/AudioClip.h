// AudioClip: a sound loaded into memory as 16-bit samples, shared by every source that plays it.
//
// The game's clips are built-in resources named by text: "checkpointclip" is content/audio/checkpointclip.wav
// (WAV: 8, 16, 24 or 32-bit PCM or 32-bit float, any rate and channel count; the tools/clipsynth
// program makes the game's own). Scene files name clips
// by text too, and an unknown name is a load error:
//
//     "clip": "enginehum"
//
//     std::shared_ptr<AudioClip> chime = engine.service<Audio>().clip("checkpointclip");  // nullptr if none
//     auto clip = AudioClip::load("/tmp/x.wav", "x", &why);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Describer.h"

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);

    /** A clip from the bytes of a WAV file, as the content reader gives them; nullptr with the reason. */
    static std::shared_ptr<AudioClip> fromBytes(const std::string& bytes, const std::string& where,
                                                const std::string& name, std::string* error = nullptr);
    /** Reads a WAV file from disk (tools and tests); nullptr with the reason in `error` when it can't. */
    static std::shared_ptr<AudioClip> load(const std::string& path, const std::string& name,
                                           std::string* error = nullptr);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    /** Interleaved samples, `channels()` per frame. */
    const std::vector<std::int16_t>& samples() const { return samples_; }
    std::size_t frameCount() const {
        return channels_ > 0 ? samples_.size() / static_cast<std::size_t>(channels_) : 0;
    }
    /** Length in seconds at pitch 1. */
    double duration() const;

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<std::int16_t> samples_;
};

using AudioClipHandle = std::shared_ptr<AudioClip>;

/** A clip field: the clip's name in files, looked up among the built-in resources. */
template <> struct FieldTraits<AudioClipHandle> {
    static constexpr const char* kind = "audio clip";
    static void read(AudioClipHandle& v, const Json& j, FieldReader& r);
    static void write(const AudioClipHandle& v, Json& out);
    static void copy(AudioClipHandle& d, const AudioClipHandle& s, const RefRemap&) { d = s; }
};
