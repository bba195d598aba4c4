/*
 * A trigger entry passes a one-time gate, then plays the sound, hides the sprite and tells the
 * course, in that order. The gate closes before any of this, so a vehicle with several colliders
 * counts once.
 */
#include "missions/Ring.h"

#include "missions/CheckPointsControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/QuadRenderer.h"

void Ring::describe(Describer& d) {
    d.field("myAudio", myAudio);
    d.field("clearSFX", clearSFX);
    d.field("done", done);
    d.field("myNum", myNum);
    d.operation("GetMyNum", &Ring::GetMyNum);
}

void Ring::onCreate() {
    myAudio = Ref<AudioSource>(object().get<AudioSource>());
}

void Ring::onStart() {
    done = false;
}

void Ring::GetMyNum(int num) {
    myNum = num;
}

void Ring::onTriggerEnter(Collider& other) {
    if (done || !other.object().root().compareTag("Player")) return;
    done = true;
    // The draw's upper bound has to be exclusive to stay inside the list: three clips give index
    // 0, 1 or 2.
    if (myAudio && !clearSFX.empty())
        myAudio->playOneShot(
            clearSFX[static_cast<std::size_t>(engine().random.range(0, static_cast<int>(clearSFX.size())))]);
    if (QuadRenderer* sprite = object().get<QuadRenderer>()) sprite->setEnabled(false);
    if (CheckPointsControl* course = CheckPointsControl::instance(engine()).get())
        course->CheckPointReached();
}
