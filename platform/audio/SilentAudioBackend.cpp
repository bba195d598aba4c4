/*
 * Stands in for a sound device by bookkeeping. A play is logged and counted, and one that is not a
 * one-shot also gets a voice under its source number. Voices move only when advance is called,
 * which also removes the finished ones, so isPlaying needs just a lookup.
 */
#include "platform/audio/SilentAudioBackend.h"

#include "platform/audio/AudioClip.h"

void SilentAudioBackend::play(const AudioPlayRequest& request) {
    AudioPlayRecord record;
    record.clip = request.clip ? request.clip->name() : std::string();
    record.sourcePath = request.sourcePath;
    record.volume = request.params.volume;
    record.pitch = request.params.pitch;
    record.loop = request.params.loop;
    record.oneShot = request.oneShot;
    record.listenerVolume = request.listenerVolume;
    // Counted before the record is moved away, and kept apart from plays_, so dropping the oldest
    // record leaves the totals intact. A play without a clip counts under the empty name.
    ++counts_[record.clip];
    plays_.push_back(std::move(record));
    if (plays_.size() > recordLimit) plays_.pop_front();
    if (request.oneShot) return;
    // One voice per source: a new play on the same source restarts it from zero.
    Voice& v = voices_[request.source];
    v.length = request.clip ? request.clip->duration() : 0.0;
    v.position = 0.0;
    v.params = request.params;
}

void SilentAudioBackend::update(std::uint32_t source, const AudioVoiceParams& params) {
    auto it = voices_.find(source);
    if (it != voices_.end()) it->second.params = params;
}

void SilentAudioBackend::stop(std::uint32_t source) {
    voices_.erase(source);
}

bool SilentAudioBackend::isPlaying(std::uint32_t source) const {
    return voices_.count(source) != 0;
}

double SilentAudioBackend::remaining(std::uint32_t source) const {
    auto it = voices_.find(source);
    if (it == voices_.end()) return 0.0;
    const Voice& v = it->second;
    if (v.params.loop) return -1.0;
    // Clip time becomes real time through the pitch: 1.5 s of clip left at pitch 0.5 gives 3 s.
    return v.params.pitch > 0.0f ? (v.length - v.position) / v.params.pitch : v.length - v.position;
}

void SilentAudioBackend::advance(double seconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        // A pitch of 0 or less holds the voice where it is, as a stalled tape would.
        if (v.params.pitch > 0.0f) v.position += seconds * v.params.pitch;
        if (!v.params.loop && v.position >= v.length)
            it = voices_.erase(it);
        else
            ++it;
    }
}

int SilentAudioBackend::countPlays(std::string_view clip) const {
    auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second;
}
