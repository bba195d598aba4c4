/*
 * Keeps the engine's sound state: three volumes, a cache of clips by name, and a table of enrolled
 * sources keyed by the id that also names their voice in the backend. A source enrols first; its
 * play requests then go to the backend together with its object's path and the listener volume.
 * Once a frame draw() advances the backend and sends new parameters for voices that still play.
 * The music and effects volumes never reach the backend directly: they arrive folded into each
 * source's own parameters.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>

namespace {
// Slashes and dots are refused, so a name cannot lead out of the clip folder; a space may stand
// inside a name but not at its front.
bool isResourceName(std::string_view name) {
    if (name.empty() || name.front() == ' ') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

bool sameParams(const AudioVoiceParams& a, const AudioVoiceParams& b) {
    return a.volume == b.volume && a.pitch == b.pitch && a.loop == b.loop;
}
} // namespace

Audio::Audio(Engine& engine) : EngineService(engine), backend_(std::make_unique<SilentAudioBackend>()) {}

Audio::~Audio() = default;

void Audio::setListenerVolume(float volume) {
    // Tested before the clamp because std::clamp hands a NaN straight through.
    if (!std::isfinite(volume)) {
        engine().log.warning(fmt::format("audio: listener volume {} refused", volume));
        return;
    }
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->setListenerVolume(listenerVolume_);
}

std::string Audio::clipFolder() const {
    return "audio";
}

AudioClipHandle Audio::clip(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    AudioClipHandle loaded;
    if (!isResourceName(name)) {
        engine().log.warning(fmt::format("audio: \"{}\" is not a clip name", name));
    } else {
        const ContentReader& content = engine().content();
        const std::string path = clipFolder() + "/" + std::string(name) + ".wav";
        std::string bytes, why;
        if (content.readText(path, bytes, why)) { // a clip that is not there stays silent
            loaded = AudioClip::fromBytes(bytes, content.displayName(path), std::string(name), &why);
            if (!loaded) engine().log.warning("audio: " + why);
        }
        if (!loaded) clipProblems_.emplace(std::string(name), why);
    }
    // A miss is stored too, so asking again for the same bad name ends at the find() above, with
    // no second read or warning.
    clips_.emplace(std::string(name), loaded);
    return loaded;
}

std::string Audio::clipProblem(std::string_view name) const {
    const auto it = clipProblems_.find(name);
    return it == clipProblems_.end() ? std::string() : it->second;
}

void Audio::addClip(AudioClipHandle clip) {
    if (!clip) return;
    if (const auto it = clipProblems_.find(clip->name()); it != clipProblems_.end()) clipProblems_.erase(it);
    // std::move is only a cast here; the assignment empties `clip` after clip->name() has picked
    // the slot.
    clips_[clip->name()] = std::move(clip);
}

void Audio::setMusicVolume(float volume) {
    if (!std::isfinite(volume)) {
        engine().log.warning(fmt::format("audio: music volume {} refused", volume));
        return;
    }
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void Audio::setEffectsVolume(float volume) {
    if (!std::isfinite(volume)) {
        engine().log.warning(fmt::format("audio: effects volume {} refused", volume));
        return;
    }
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void Audio::useBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    // What the old backend plays ends here and is not started again on the new one.
    for (auto& s : sources_)
        backend_->release(s.first);
    backend_ = std::move(backend);
    backend_->setListenerVolume(listenerVolume_);
}

SilentAudioBackend* Audio::recorder() {
    return dynamic_cast<SilentAudioBackend*>(backend_.get());
}

std::uint32_t Audio::enrol(AudioSource& source) {
    // Ids start at 1, which leaves 0 free to mean "not enrolled" in AudioSource.
    const std::uint32_t id = nextId_++;
    sources_[id] = Enrolled{Ref<AudioSource>(source), {}};
    return id;
}

void Audio::withdraw(std::uint32_t id) {
    if (sources_.erase(id)) backend_->release(id);
}

void Audio::play(AudioSource& source, const AudioClipHandle& clip, const AudioVoiceParams& params,
                 bool oneShot) {
    auto it = sources_.find(source.audioId());
    if (it == sources_.end() || !clip) return;
    // `sent` mirrors the voice alone. If a one-shot at 0.4 overwrote a voice's 0.8, draw() would
    // send a needless update, or miss a real change to 0.4.
    if (!oneShot) it->second.sent = params;
    AudioPlayRequest request;
    request.source = it->first;
    request.sourcePath = source.object().path();
    request.clip = clip;
    request.params = params;
    request.oneShot = oneShot;
    request.listenerVolume = listenerVolume_;
    backend_->play(request);
}

void Audio::draw() {
    backend_->advance(engine().clock.unscaledDeltaTime());
    for (auto& [id, e] : sources_) {
        AudioSource* s = e.source.get();
        if (!s || !backend_->isPlaying(id)) continue;
        const AudioVoiceParams now = s->voiceParams();
        // If the effects volume drops from 1 to 0.5, a source at 0.8 now gives 0.4 against the 0.8
        // sent, so one update goes out and later frames send nothing.
        if (sameParams(now, e.sent)) continue;
        e.sent = now;
        backend_->update(id, now);
    }
}
