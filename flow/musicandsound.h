// musicandsound: applies the stored sound setting to the game's audio when asked: the listener volume is 1
// while "musicbool" reads 1 and 0 for any other value. `instance` is the copy that started last.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"

class musicandsound : public Behaviour {
public:
    /** The process-wide slot of this class (the engine's slot store). */
    static Ref<musicandsound>& instance(Engine& engine);

    /** The audio source on its own object, looked up before the first frame. */
    Ref<AudioSource> myAudio_source;

    void describe(Describer& d) override;
    void onStart() override;

    void Sound_on_andOff();
};
