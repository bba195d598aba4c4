// DriveGoal: where a level wants the player's vehicle to go next, as the level's own mission behaviours
// see it. A behaviour that leads the player (a checkpoint course, a parking or pickup zone, a destination)
// implements DriveGoalSource and says its current goal: a point to reach, the radius around it (on the
// ground plane) within which the goal counts as reached, and how long to stay there. The headless level
// playtest drives an autopilot from goal to goal through this one interface; it knows no level by number.
//
//     class ParkingBay : public Behaviour, public DriveGoalSource {
//         bool driveGoal(DriveGoal& goal) const override {
//             if (!armed) return false;
//             goal = DriveGoal::at(object(), 2.0f, 1.5f);  // stay 1.5 s within 2 units of the bay
//             return true;
//         }
//     };
//
//     DriveGoal goal;
//     if (findDriveGoal(engine.activeScene(), goal)) pilot.target = ...goal.point...;
#pragma once

#include <glm/vec3.hpp>

class Scene;
class SceneObject;

struct DriveGoal {
    /** The object that stands for the goal (a checkpoint, a zone, a destination); for reports only. */
    const SceneObject* object = nullptr;
    /** World position to drive to. */
    glm::vec3 point{0.0f};
    /** Distance on the ground plane within which the vehicle is at the goal. */
    float radius = 2.0f;
    /** Seconds of scaled time to stay within the radius (0: driving through is enough). */
    float stay = 0.0f;

    /** A goal at `o`'s world position. */
    static DriveGoal at(const SceneObject& o, float radius, float stay = 0.0f);
};

class DriveGoalSource {
public:
    /** Fills `goal` and returns true while this behaviour has a goal for the player's vehicle. */
    virtual bool driveGoal(DriveGoal& goal) const = 0;

protected:
    ~DriveGoalSource() = default;
};

/**
 * The goal of the first active and enabled behaviour in `scene` (objects depth-first, parents before
 * children, behaviours in their order) that has one; false when none has.
 */
bool findDriveGoal(const Scene& scene, DriveGoal& goal);

/**
 * Half the smaller ground-plane extent of the first trigger volume on `o` (a box's x and z, a sphere's
 * radius), in world units; `fallback` when `o` has no trigger volume.
 */
float triggerRadius(const SceneObject& o, float fallback);
