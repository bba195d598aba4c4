#include "platform/audio/AudioClip.h"

#include <cstdio>

#include <cstring>

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/runtime/Engine.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <sndfile.h>

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {}

double AudioClip::duration() const {
    return sampleRate_ > 0 ? static_cast<double>(frameCount()) / sampleRate_ : 0.0;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path, const std::string& name,
                                           std::string* error) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
    if (!file) {
        if (error) *error = path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        if (error) *error = path + ": not a usable sound";
        return nullptr;
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames) *
                                      static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_short(file.get(), samples.data(), info.frames);
    samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
    return std::make_shared<AudioClip>(name, info.samplerate, info.channels, std::move(samples));
}

namespace {
// A read-only cursor over bytes in memory, for libsndfile's virtual I/O.
struct MemoryFile {
    const std::string& bytes;
    sf_count_t at = 0;
};
sf_count_t memoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->at + offset : size + offset;
    f->at = std::clamp<sf_count_t>(to, 0, size);
    return f->at;
}
sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - f->at);
    std::memcpy(out, f->bytes.data() + f->at, static_cast<std::size_t>(n));
    f->at += n;
    return n;
}
sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->at;
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::fromBytes(const std::string& bytes, const std::string& where,
                                                const std::string& name, std::string* error) {
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open_virtual(&io, SFM_READ, &info, &memory), sf_close);
    if (!file) {
        if (error) *error = where + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        if (error) *error = where + ": not a usable sound";
        return nullptr;
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames) *
                                      static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_short(file.get(), samples.data(), info.frames);
    samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
    return std::make_shared<AudioClip>(name, info.samplerate, info.channels, std::move(samples));
}

void FieldTraits<AudioClipHandle>::read(AudioClipHandle& v, const Json& j, FieldReader& r) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) throw FieldError("expected the name of an audio clip, got " + j.dump());
    const std::string name = j.get<std::string>();
    v = r.engine().service<Audio>().clip(name);
    if (!v) throw FieldError("no audio clip named \"" + name + "\"");
}

void FieldTraits<AudioClipHandle>::write(const AudioClipHandle& v, Json& out) {
    if (v)
        out = v->name();
    else
        out = nullptr;
}
