/*
 * Keeps raw pointers to the animators that take part and advances them once per pass. Leaving
 * during a pass only empties the animator's slot, so the running loop's indexes stay valid;
 * compact() then closes the gaps and renumbers the slots that remove() depends on.
 */
#include "platform/anim/Animation.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

#include <algorithm>

Animation::Animation(Engine& engine) : EngineService(engine) {}

Animation::~Animation() {
    // Animators may outlive the service; with the flag cleared, their destructors don't call back
    // into it.
    for (Animator* a : animators_)
        if (a) a->registered_ = false;
}

void Animation::animate() {
    const Clock& clock = engine().clock;
    const float scaled = clock.deltaTime();
    const float unscaled = clock.unscaledDeltaTime();
    running_ = true;
    // Taken before the loop, so animators added meanwhile wait for the next pass.
    const std::size_t n = animators_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (a) a->update(a->updateMode == AnimatorUpdateMode::Unscaled ? unscaled : scaled);
    }
    running_ = false;
    compact();
}

void Animation::add(Animator& animator) {
    if (animator.registered_) return;
    animator.registered_ = true;
    animator.slot_ = animators_.size();
    animators_.push_back(&animator);
}

void Animation::remove(Animator& animator) {
    if (!animator.registered_) return;
    animator.registered_ = false;
    animators_[animator.slot_] = nullptr;
    ++removed_;
    if (!running_) compact();
}

std::size_t Animation::animatorCount() const {
    return animators_.size() - removed_;
}

void Animation::compact() {
    if (removed_ == 0) return;
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    for (std::size_t i = 0; i < animators_.size(); ++i)
        animators_[i]->slot_ = i;
    removed_ = 0;
}
