/*
 * Holds one material handle and a flag for whether it is this renderer's own, which decides if
 * material() must copy before handing it out; the enable hooks join and leave the RenderWorld.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderWorld.h"

const MaterialHandle& Renderer::material() {
    if (material_ && !ownsMaterial_) {
        material_ = std::make_shared<Material>(*material_);
        ownsMaterial_ = true;
    }
    return material_;
}

void Renderer::setMaterial(MaterialHandle m) {
    material_ = std::move(m);
    // A null handle owns nothing, so the flag follows whether a material was given.
    ownsMaterial_ = static_cast<bool>(material_);
}

void Renderer::setSharedMaterial(MaterialHandle m) {
    material_ = std::move(m);
    ownsMaterial_ = false;
}

void Renderer::describe(Describer& d) {
    Behaviour::describe(d);
    d.field("material", material_);
    d.field("castShadows", castShadows);
    d.field("receiveShadows", receiveShadows);
}

void Renderer::onEnable() {
    engine().service<RenderWorld>().add(*this);
}

void Renderer::onDisable() {
    if (RenderWorld* world = engine().findService<RenderWorld>()) world->remove(*this);
}
