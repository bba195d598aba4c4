/*
 * Plays a random clip on the object's own AudioSource whenever CheckPoint is called.
 */
#include "missions/FireworkScript.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

void FireworkScript::describe(Describer& d) {
    d.field("myAudio", myAudio);
    d.field("sound", sound);
    d.operation("CheckPoint", &FireworkScript::CheckPoint);
}

void FireworkScript::onCreate() {
    myAudio = Ref<AudioSource>(object().get<AudioSource>());
}

void FireworkScript::CheckPoint() {
    // An empty list must return before the draw, which would have no valid index; three clips give
    // 0, 1 or 2.
    if (!myAudio || sound.empty()) return;
    const int pick = engine().random.range(0, static_cast<int>(sound.size()));
    myAudio->playOneShot(sound[static_cast<std::size_t>(pick)]);
}
