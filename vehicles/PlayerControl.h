// PlayerControl: the player's vehicle set-up of a level. Before the level's first frame it copies the
// vehicle the player chose (stored "Car", 1-based, into `playerCar`) to the start point, hands the copy to
// the vehicle camera and to the minimap, and prepares the level's destination chain: the children of its
// own object, of which only the first is shown and targeted. ChangeDestination, called by a reached
// DestinationScript, retargets the minimap, or at the end of the chain hides the target icon and raises
// the gameplay flag `levelClear`.
//
// A stored "Car" outside 1 ... number of templates (a level started before the vehicle browser ever wrote
// it) takes the first template, with a warning; with no template at all the warning is written and no
// vehicle is placed. A minimap without target entries is left as it is.
//
// Vehicle templates follow the tag rule that the level's triggers rely on: the root, which carries the
// rigid body, the FireworkScript and an AudioSource, is tagged "Player"; its colliders are tagged
// "PlayerCar". `shoreline check` reports templates that break it.
#pragma once

#include <vector>

#include "platform/core/SceneObject.h"

class MiniMapRadar;
class VehicleCamera;

class PlayerControl : public Behaviour {
public:
    std::vector<Ref<SceneObject>> playerCar;
    Ref<SceneObject> playerPosition;
    Ref<VehicleCamera> camera_Vehicle;
    Ref<MiniMapRadar> miniMap;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onStart() override;

    /** The player reached the current destination; `next` is the following one, or nullptr at the end. */
    void ChangeDestination(SceneObject* next);

    /** The vehicle placed at set-up, or absent. */
    SceneObject* vehicle() const { return vehicle_.get(); }

    /** What is wrong with `vehicle` as a player vehicle template; empty when it follows the tag rule. */
    static std::vector<std::string> vehicleProblems(const SceneObject& vehicle);

private:
    void dropTarget();

    Ref<SceneObject> vehicle_;
};
