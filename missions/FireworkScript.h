// FireworkScript: on the root of every player vehicle, beside its AudioSource: plays one celebration clip,
// chosen at random, when a destination is reached. Without clips or a source it stays silent.
#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/SceneObject.h"

class AudioSource;

class FireworkScript : public Behaviour {
public:
    Ref<AudioSource> myAudio;
    std::vector<AudioClipHandle> sound;

    void describe(Describer& d) override;
    void onCreate() override;

    void CheckPoint();
};
