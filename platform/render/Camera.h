// Camera: where the player looks from, as scene data (a backend draws through it).
//
// A perspective camera looks along its object's forward axis (+Z) with +Y up. The screen has its origin at
// the lower-left corner, X right and Y up, in pixels; `fieldOfView` is the vertical angle in degrees and
// the aspect ratio comes from the screen size that the caller passes in.
//
//     Camera& cam = engine.createObject("Main Camera").add<Camera>();
//     glm::vec3 s = cam.worldToScreenPoint(target, {1280, 720});   // s.z: depth in front of the camera
//     Ray ray = cam.screenPointToRay({640, 360}, {1280, 720});       // from the camera through the centre
//
// The main camera is the first enabled camera on an active object that is marked `isMain` (in the order
// they became enabled). It is looked up each time it is asked for, so a level that switches its cameras
// (a swap of active camera objects) is followed at once:
//
//     if (Camera* main = Camera::main(engine())) heading = main->transform().eulerAngles().y;
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Behaviour.h"

/** A half-line: origin and unit direction. */
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    /** Marks the scene's main camera (see main()). */
    bool isMain = false;
    /** Draw order among the enabled cameras: lower first, so a higher one shows on top. */
    float depth = 0.0f;
    /** The part of the screen it draws into, as fractions: x, y of the lower-left corner, width, height. */
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};

    void describe(Describer& d) override;
    void onEnable() override;
    void onDisable() override;

    /** The main camera of `engine`'s scenes now, or nullptr when no enabled camera is marked main. */
    static Camera* main(Engine& engine);

    /** Screen pixels (x, y) of a world point, and its depth along the view axis in z (negative: behind). */
    glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
    /** The ray from the camera's position through the screen point (pixels). */
    Ray screenPointToRay(glm::vec2 screen, glm::vec2 screenSize) const;

    /** World to camera space: X right, Y up, Z forward (the camera's own axes, without scale). */
    glm::mat4 viewMatrix() const;
    /** An OpenGL-style projection (camera space with Z forward to clip space) for the given aspect. */
    glm::mat4 projectionMatrix(float aspect) const;
};
