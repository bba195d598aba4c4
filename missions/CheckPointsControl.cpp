/*
 * Keeps the count of a ring course. Creation registers the course for the engine and hands the
 * rings their numbers, the start loads the count, and every CheckPointReached takes one off it.
 */
#include "missions/CheckPointsControl.h"

#include "missions/Ring.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/Engine.h"

Ref<CheckPointsControl>& CheckPointsControl::instance(Engine& engine) {
    return engine.slots.get<Ref<CheckPointsControl>>();
}

void CheckPointsControl::describe(Describer& d) {
    d.field("cpNum", cpNum);
    d.operation("CheckPointReached", &CheckPointsControl::CheckPointReached);
}

void CheckPointsControl::checkContent(ContentCheck& check) {
    for (const SceneObject* child : object().children())
        if (!child->get<Ring>()) check.report(*this, "", child->path() + " carries no Ring");
}

void CheckPointsControl::onCreate() {
    instance(engine()) = Ref<CheckPointsControl>(this);
    // A ring's number is its child index from 0, so a child without a Ring leaves a gap in the
    // numbering.
    for (std::size_t i = 0; i < object().childCount(); ++i)
        if (Ring* ring = object().child(i)->get<Ring>()) ring->GetMyNum(static_cast<int>(i));
}

void CheckPointsControl::onStart() {
    // All direct children count here, with or without a Ring; checkContent reports the ones
    // without.
    cpNum = static_cast<int>(object().childCount());
}

void CheckPointsControl::CheckPointReached() {
    --cpNum;
}
