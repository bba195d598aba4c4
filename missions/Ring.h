// Ring: a ring of a ring course, a trigger volume and a world-space sprite (a QuadRenderer) under the
// course's CheckPointsControl. The first time a vehicle whose root object is tagged "Player" drives
// through, it plays one of its clips at random, hides its sprite and tells the course one more ring is
// collected; later entries are ignored.
#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/SceneObject.h"

class AudioSource;

class Ring : public Behaviour {
public:
    Ref<AudioSource> myAudio;
    std::vector<AudioClipHandle> clearSFX;
    bool done = false;
    int myNum = 0;

    void describe(Describer& d) override;
    void onCreate() override;
    void onStart() override;
    void onTriggerEnter(Collider& other) override;

    void GetMyNum(int num);
};
