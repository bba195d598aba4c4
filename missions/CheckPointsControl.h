// CheckPointsControl: the ring course of a level, whose direct children are its rings. At creation it
// becomes the level's course (instance(): one per engine, replaced by the next level's course) and numbers
// its rings in child order; `cpNum` counts the rings still to collect.
#pragma once

#include "platform/core/SceneObject.h"

class Engine;

class CheckPointsControl : public Behaviour {
public:
    int cpNum = 0;

    /** The ring course of the running level; rings report to it. */
    static Ref<CheckPointsControl>& instance(Engine& engine);

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onCreate() override;
    void onStart() override;

    /** One more ring collected. */
    void CheckPointReached();
};
