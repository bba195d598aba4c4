#include "platform/openal/OpenAlAudioBackend.h"

#include "platform/audio/AudioClip.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <cstdlib>
#ifndef __EMSCRIPTEN__
#include <AL/efx.h>
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace {
// OpenAL refuses a pitch of 0; the smallest positive one is as good as still.
constexpr float kMinPitch = 1e-4f;

ALuint newSource() {
    ALuint s = 0;
    alGenSources(1, &s);
    return alGetError() == AL_NO_ERROR ? s : 0;
}

void deleteSource(ALuint s) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
}
} // namespace

// Opening the device quietly: OpenAL Soft's own log (ALSOFT_LOGLEVEL, unless the user set it) and, on Linux,
// the error lines that ALSA prints while it looks for a sound card are silenced for the time of the open,
// so that a machine without sound hears about it once, from the caller.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
static void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class QuietDriverLog {
public:
    QuietDriverLog() {
        ::setenv("ALSOFT_LOGLEVEL", "0", 0);
        // ALSA is loaded by OpenAL Soft itself when it probes; opened here only if it is installed.
        alsa_ = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa_)
            setHandler_ =
                reinterpret_cast<int (*)(AlsaErrorHandler)>(::dlsym(alsa_, "snd_lib_error_set_handler"));
        if (setHandler_) setHandler_(quietAlsa);
    }
    ~QuietDriverLog() {
        if (setHandler_) setHandler_(nullptr); // ALSA's own handler again
        if (alsa_) ::dlclose(alsa_);
    }
    QuietDriverLog(const QuietDriverLog&) = delete;
    QuietDriverLog& operator=(const QuietDriverLog&) = delete;

private:
    void* alsa_ = nullptr;
    int (*setHandler_)(AlsaErrorHandler) = nullptr;
};
#else
struct QuietDriverLog {};
#endif

struct OpenAlAudioBackend::Device {
    std::unique_ptr<ALCdevice, ALCboolean (*)(ALCdevice*)> device{nullptr, alcCloseDevice};
    std::unique_ptr<ALCcontext, void (*)(ALCcontext*)> context{nullptr, alcDestroyContext};
    ~Device() {
        if (context && alcGetCurrentContext() == context.get()) alcMakeContextCurrent(nullptr);
        context.reset(); // before the device it belongs to
    }
};

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::open(std::string* error) {
    auto d = std::make_unique<Device>();
    {
        [[maybe_unused]] const QuietDriverLog quiet; // an empty guard where there is nothing to quieten
        d->device.reset(alcOpenDevice(nullptr));
    }
    if (!d->device) {
        if (error) *error = "no audio output device";
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    const ALCint* attributes = nullptr;
#else
    // The game plays its sources dry, with no effect slots: OpenAL Soft makes each of the context's voices
    // without room for effect sends (a megabyte less in all).
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#endif
    d->context.reset(alcCreateContext(d->device.get(), attributes));
    if (!d->context || !alcMakeContextCurrent(d->context.get())) {
        if (error) *error = "cannot create an audio context";
        return nullptr;
    }
    return std::make_unique<OpenAlAudioBackend>(Passkey(), std::move(d));
}

OpenAlAudioBackend::OpenAlAudioBackend(Passkey, std::unique_ptr<Device> device)
    : device_(std::move(device)) {}

OpenAlAudioBackend::~OpenAlAudioBackend() {
    alcMakeContextCurrent(device_->context.get());
    for (const OneShot& o : oneShots_)
        deleteSource(o.alSource);
    for (const auto& v : voices_)
        deleteSource(v.second);
    for (auto& b : buffers_)
        alDeleteBuffers(1, &b.second.buffer);
}

void OpenAlAudioBackend::setListenerVolume(float volume) {
    alListenerf(AL_GAIN, std::max(volume, 0.0f));
}

unsigned OpenAlAudioBackend::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.buffer;
    if (clip->channels() != 1 && clip->channels() != 2) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& samples = clip->samples();
    alBufferData(buffer, clip->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers_[clip.get()] = Upload{clip, buffer};
    return buffer;
}

void OpenAlAudioBackend::apply(unsigned alSource, const AudioVoiceParams& params) {
    alSourcef(alSource, AL_GAIN, std::max(params.volume, 0.0f));
    alSourcef(alSource, AL_PITCH, std::max(params.pitch, kMinPitch));
    alSourcei(alSource, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudioBackend::play(const AudioPlayRequest& request) {
    if (!request.clip) return;
    const ALuint buffer = bufferFor(request.clip);
    if (!buffer) return;
    ALuint s = 0;
    if (request.oneShot) {
        s = newSource();
        if (!s) return;
        oneShots_.push_back(OneShot{request.source, s});
        AudioVoiceParams params = request.params;
        params.loop = false;
        apply(s, params);
    } else {
        auto it = voices_.find(request.source);
        if (it == voices_.end()) {
            s = newSource();
            if (!s) return;
            voices_[request.source] = s;
        } else {
            s = it->second;
            alSourceStop(s);
        }
        apply(s, request.params);
    }
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(s);
}

void OpenAlAudioBackend::update(std::uint32_t source, const AudioVoiceParams& params) {
    auto it = voices_.find(source);
    if (it != voices_.end()) apply(it->second, params);
}

void OpenAlAudioBackend::stop(std::uint32_t source) {
    auto it = voices_.find(source);
    if (it != voices_.end()) alSourceStop(it->second);
    for (auto o = oneShots_.begin(); o != oneShots_.end();) {
        if (o->owner == source) {
            deleteSource(o->alSource);
            o = oneShots_.erase(o);
        } else {
            ++o;
        }
    }
}

bool OpenAlAudioBackend::isPlaying(std::uint32_t source) const {
    auto it = voices_.find(source);
    if (it == voices_.end()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlAudioBackend::release(std::uint32_t source) {
    stop(source);
    auto it = voices_.find(source);
    if (it != voices_.end()) {
        deleteSource(it->second);
        voices_.erase(it);
    }
}

void OpenAlAudioBackend::advance(double) {
    for (auto o = oneShots_.begin(); o != oneShots_.end();) {
        ALint state = AL_STOPPED;
        alGetSourcei(o->alSource, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_INITIAL) {
            deleteSource(o->alSource);
            o = oneShots_.erase(o);
        } else {
            ++o;
        }
    }
}
