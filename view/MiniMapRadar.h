// MiniMapRadar: the level's minimap, a widget on the screen overlay. A top-down map image (this object's
// rectangle) turns with the main camera's heading and slides so that the player's icon stays at a fixed
// point of a window (`viewArea`); each target icon is placed where its target shows in that window, pinned
// to the window's border (a circle of half the window's width, or the rectangle) when it falls outside.
//
// Map projection: a world point p sits at (p.x / terrainScale.x * map width, p.z / terrainScale.y * map
// height) from the map's reference point. A terrainScale component of 0 puts that axis at the reference
// point. Headings are turns about the world's vertical axis (clockwise seen from above); a widget turned
// by -heading points the same way on screen.
//
// PlayerControl sets `player` and the first entry of `targets` (the current destination). While `player`
// is absent the map and the player's icon stay as they are; targets whose transform is absent are skipped.
#pragma once

#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/SceneObject.h"

class Camera;
class Image;
class RectTransform;

class MiniMapRadar : public Behaviour {
public:
    /** One tracked object and the icon that shows it. */
    struct targetObjects {
        Ref<SceneObject> transform;
        Ref<Image> icon;
        void describe(Describer& d);
    };

    Ref<RectTransform> miniMapRect;
    Ref<Image> playerIcon;
    Ref<Image> dummyIcon;
    Ref<SceneObject> player;
    Ref<RectTransform> viewArea;
    Ref<RectTransform> maskRect;
    std::vector<targetObjects> targets;
    glm::vec2 terrainScale{1000.0f, 1000.0f};
    bool cirularView = false;
    bool invertX_Axis = false;
    bool invertY_Axis = false;
    int iX = 1;
    int iY = 1;
    Ref<Camera> mainCamera;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    /** Where world point `p` sits on a map of `mapSize` that covers `terrainScale` of the world. */
    static glm::vec2 mapPosition(const glm::vec3& p, glm::vec2 terrainScale, glm::vec2 mapSize);
    /** A window point pinned to a window of `size`: inside a circle of half its width, or the rectangle. */
    static glm::vec2 clampToWindow(glm::vec2 point, glm::vec2 size, bool circular);
    /** The heading of `o` in degrees (its turn about the world's vertical axis). */
    static float headingOf(const SceneObject& o);

private:
    /** Where this frame's map and window lie, shared by the target steps of one frame. */
    struct TargetFrames {
        RectTransform* probe = nullptr;
        bool probeOnMap = false; // the probe is a child of the map rectangle
        glm::mat4 map{1.0f};     // the map's local-to-world matrix, when it is
        glm::quat mapTurn{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 probeOffset{0.0f}; // the probe's local place minus its anchored position
        glm::mat4 window{1.0f};      // the window's local-to-world matrix
        glm::quat windowTurnBack{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec2 mapSize{0.0f};
        glm::vec2 windowSize{0.0f};
    };

    bool placePlayer();
    void placeTarget(const SceneObject& target, RectTransform& icon, const TargetFrames& frames);

    std::vector<std::pair<Ref<Image>, Ref<RectTransform>>> iconRects_; // per entry of targets
};
