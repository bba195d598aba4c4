/*
 * Puts the light in the render world while it is enabled; on disabling, the world is only looked
 * up, so a missing one is tolerated.
 */
#include "platform/render/Light.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderWorld.h"

#include "platform/core/Describer.h"

void Light::describe(Describer& d) {
    d.field("colour", colour);
    d.field("intensity", intensity);
    d.field("shadows", shadows);
}

void Light::onEnable() {
    engine().service<RenderWorld>().add(*this);
}

void Light::onDisable() {
    if (RenderWorld* world = engine().findService<RenderWorld>()) world->remove(*this);
}
