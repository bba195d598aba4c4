// Animation: the engine service that advances every enabled animator, once per frame, in step 6 of the
// frame (after delayed calls and routines, before deferred destroys). Each animator moves on by the
// frame's scaled time or, when its updateMode is "unscaled", by the real frame time, which the time scale
// doesn't touch. Animators join in their onEnable and leave in their onDisable; they advance in the order
// they joined. An animator enabled during the pass first advances in the next frame. Once running, a
// frame costs no heap allocation (animation events that call operations aside).
//
//     engine.service<Animation>().animatorCount();   // animators taking part
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/EngineService.h"

class Animator;

class Animation : public EngineService {
public:
    explicit Animation(Engine& engine);
    int order() const override { return ServiceOrder::anim; }
    ~Animation() override;

    void animate() override;

    void add(Animator& animator);
    void remove(Animator& animator);
    std::size_t animatorCount() const;

private:
    void compact();

    std::vector<Animator*> animators_;
    std::size_t removed_ = 0;
    bool running_ = false;
};
