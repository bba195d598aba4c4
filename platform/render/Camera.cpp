/*
 * Keeps each engine's list of enabled cameras and does the maths between world, camera and screen
 * space. Enabling a camera puts it in that list and in the render world, disabling takes it out of
 * both, and main() searches the list on each call. The point and ray conversions use the field of
 * view directly instead of the projection matrix, so a change to the projection has to be made in
 * them too.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderWorld.h"

// The cameras that are enabled on active objects, oldest first; one list per engine.
struct EnabledCameras {
    std::vector<Ref<Camera>> list;
};

void Camera::describe(Describer& d) {
    d.field("fieldOfView", fieldOfView);
    d.field("nearClip", nearClip);
    d.field("farClip", farClip);
    d.field("isMain", isMain);
    d.field("depth", depth);
    d.field("viewport", viewport);
}

void Camera::onEnable() {
    // Appending keeps the order of enabling, which main() relies on. A camera that is disabled and
    // enabled again goes to the end.
    engine().slots.get<EnabledCameras>().list.emplace_back(this);
    engine().service<RenderWorld>().add(*this);
}

void Camera::onDisable() {
    // The render world may already be gone when a camera is disabled, so it is looked up and
    // tested first.
    if (RenderWorld* world = engine().findService<RenderWorld>()) world->remove(*this);
    auto& list = engine().slots.get<EnabledCameras>().list;
    // Also sweeps out references whose camera no longer exists.
    list.erase(
        std::remove_if(list.begin(), list.end(), [this](const Ref<Camera>& c) { return !c || c == this; }),
        list.end());
}

Camera* Camera::main(Engine& engine) {
    for (const Ref<Camera>& c : engine.slots.get<EnabledCameras>().list)
        if (c && c->isMain && c->isActiveAndEnabled()) return c.get();
    return nullptr;
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const glm::mat4 rotation = glm::mat4_cast(glm::inverse(t.rotation()));
    // Translation is applied first, then the inverse rotation: a world point is made relative to
    // the camera before it is turned into its axes.
    return glm::translate(rotation, -t.position());
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // Camera space looks down +Z; GL clip space expects -Z, so mirror Z before the usual projection.
    const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip) * mirror;
}

// Example with a 90 degree field of view on 1280 x 720: a point 10 ahead and 5 up has ny = 5 / 10
// = 0.5 and lands at (640, 540, 10). The camera's viewport and clip distances play no part.
glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
    const glm::vec3 v = glm::vec3(viewMatrix() * glm::vec4(world, 1.0f));
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
    // A point in the camera's own plane has no projection, and the divisions below would be by
    // zero.
    if (v.z == 0.0f) return {0.0f, 0.0f, 0.0f};
    const float nx = v.x / (v.z * tanHalf * aspect);
    const float ny = v.y / (v.z * tanHalf);
    return {(nx + 1.0f) * 0.5f * screenSize.x, (ny + 1.0f) * 0.5f * screenSize.y, v.z};
}

// Reverses worldToScreenPoint: at 90 degrees on 1280 x 720, pixel (640, 540) gives ny = 0.5 and
// the local direction (0, 0.5, 1) before normalizing. A screen side of zero counts as its middle.
Ray Camera::screenPointToRay(glm::vec2 screen, glm::vec2 screenSize) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
    const float nx = screenSize.x > 0.0f ? screen.x / screenSize.x * 2.0f - 1.0f : 0.0f;
    const float ny = screenSize.y > 0.0f ? screen.y / screenSize.y * 2.0f - 1.0f : 0.0f;
    const glm::vec3 local = glm::normalize(glm::vec3(nx * tanHalf * aspect, ny * tanHalf, 1.0f));
    const Transform& t = transform();
    return Ray{t.position(), glm::normalize(t.rotation() * local)};
}
