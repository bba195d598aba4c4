// GoalGuide: shows the player the way to the level's current goal (the DriveGoal that the checkpoint
// courses, zones and destinations give), in ways that do not depend on telling red from green:
//
// - a beacon in the world (a copy of `beaconTemplate`: a tall beam with an arrow above it) stands on the
//   goal and moves with it, so the armed checkpoint or zone also differs from the others by its shape;
// - a pointer on the screen overlay (`pointer`, a widget of the canvas this behaviour's object belongs to,
//   anchored at the canvas's lower-left corner) sits above the goal while the goal is in view, pointing
//   down at it, and otherwise at the edge of the view (below the top bar) in the goal's direction, pointing
//   that way; its `arrow` turns and `distance` reads the distance from the player's vehicle on the ground
//   plane, in whole metres ("35 m").
//
// The player's vehicle is the minimap's `player` (set by the vehicle set-up); the view is the main
// camera's. Without a goal (a level between goals, or cleared) beacon and pointer hide.
//
//     {"name": "Guide", "components": [{"type": "RectTransform", ...},
//        {"type": "GoalGuide", "fields": {"miniMap": "../Minimap/Window/Map", "pointer": "./GoalPointer",
//           "arrow": "./GoalPointer/Arrow", "distance": "./GoalPointer/Distance",
//           "beaconTemplate": {"prefab": "prefabs/hud/GoalBeacon.json"}}}]}
#pragma once

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/DriveGoal.h"
#include "view/MiniMapRadar.h"

class GoalGuide : public Behaviour {
public:
    Ref<MiniMapRadar> miniMap;
    /** The beacon placed on the goal: a template copied into the level at the start. */
    Ref<SceneObject> beaconTemplate;
    Ref<RectTransform> pointer;
    Ref<RectTransform> arrow;
    Ref<Text> distance;
    /** Height above the goal's point of the spot the pointer marks while the goal is in view (metres). */
    float markHeight = 3.0f;
    /** Room kept between the pointer and the screen's sides and bottom, in canvas units. */
    float edgeMargin = 70.0f;
    /** Room kept at the top, where the timer, the checkpoint flags and the briefing stand (canvas units). */
    float topMargin = 280.0f;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;

    /** The beacon in the level (a copy of the template), or nullptr before the start. */
    SceneObject* beacon() const { return beacon_.get(); }

    /**
     * Where the pointer goes for a goal seen at `goal` (screen pixels and depth, as
     * Camera::worldToScreenPoint gives), inside the free area of the screen from `lo` to `hi` (pixels), and
     * the arrow's turn `angle` in degrees (0: up, positive counter-clockwise). A goal in the free area has
     * the pointer over it, pointing down (true); otherwise the pointer stands at the area's edge toward the
     * goal, pointing at it (false).
     */
    static bool place(glm::vec3 goal, glm::vec2 lo, glm::vec2 hi, glm::vec2& at, float& angle);

private:
    void show(bool shown);

    Ref<SceneObject> beacon_;
};
