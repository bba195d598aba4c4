// SilentAudioBackend: plays nothing and records every play, so that tests and scenario scripts can ask what
// a player would have heard: which clip, from which source, at which pitch and volume, under which listener
// volume. Voices still last as long as their clip would (clip length / pitch of real time, for ever when
// looping), so `isPlaying` answers as it would with speakers.
//
//     auto& silent = *engine.service<Audio>().recorder();
//     EXPECT_EQ(silent.countPlays("checkpointclip"), 1);
//     EXPECT_FLOAT_EQ(silent.plays().back().pitch, 0.5f);
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "platform/audio/AudioBackend.h"

struct AudioPlayRecord {
    std::string clip;
    std::string sourcePath;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool oneShot = false;
    float listenerVolume = 1.0f;
};

class SilentAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "silent"; }

    void setListenerVolume(float volume) override { listenerVolume_ = volume; }
    void play(const AudioPlayRequest& request) override;
    void update(std::uint32_t source, const AudioVoiceParams& params) override;
    void stop(std::uint32_t source) override;
    bool isPlaying(std::uint32_t source) const override;
    void release(std::uint32_t source) override { stop(source); }
    void advance(double seconds) override;

    /** The plays since the start (or the last clearPlays), oldest first; the latest `recordLimit` of them. */
    const std::deque<AudioPlayRecord>& plays() const { return plays_; }
    /** Plays of `clip` since the start or the last clearPlays, also those beyond the record limit. */
    int countPlays(std::string_view clip) const;
    void clearPlays() {
        plays_.clear();
        counts_.clear();
    }
    static constexpr std::size_t recordLimit = 100000;
    float listenerVolume() const { return listenerVolume_; }
    /** Seconds of real time left on the source's voice (-1 when it loops); 0 when silent. */
    double remaining(std::uint32_t source) const;

private:
    struct Voice {
        double length = 0.0; // seconds of clip time
        double position = 0.0;
        AudioVoiceParams params;
    };

    std::deque<AudioPlayRecord> plays_;
    std::map<std::string, int, std::less<>> counts_;
    std::map<std::uint32_t, Voice> voices_;
    float listenerVolume_ = 1.0f;
};
