// The main camera: the camera the player sees the world through, for behaviours that measure from it
// (terrain detail levels, signs that face the viewer).
//
//     if (Camera* cam = findMainCamera(engine)) distance = glm::distance(cam->transform().position(), p);
//
// It is the first enabled camera on an active object tagged "MainCamera" (running scene, then the kept
// one), or, when no camera is tagged so, the first enabled camera on an active object; nullptr when
// there is none.
#pragma once

class Camera;
class World;

Camera* findMainCamera(const World& world);
