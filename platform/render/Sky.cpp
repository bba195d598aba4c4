/*
 * Describes the sky's colours and fog distances, and registers with the RenderWorld while enabled.
 */
#include "platform/render/Sky.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderWorld.h"

#include "platform/core/Describer.h"

void Sky::describe(Describer& d) {
    d.field("zenith", zenith);
    d.field("horizon", horizon);
    d.field("ambient", ambient);
    d.field("fogStart", fogStart);
    d.field("fogEnd", fogEnd);
}

void Sky::onEnable() {
    engine().service<RenderWorld>().add(*this);
}

void Sky::onDisable() {
    // The lookup may give null, in which case there is nothing to leave.
    if (RenderWorld* world = engine().findService<RenderWorld>()) world->remove(*this);
}
