/*
 * Places the chosen vehicle when the level starts and keeps the minimap's first target in step
 * with the destination chain. onStart turns the stored choice into an index, instantiates that
 * template and hands the copy to the camera and the minimap. Later calls to ChangeDestination
 * either retarget the minimap or clear its targets and raise the level-clear flag. The content
 * check judges templates through vehicleProblems, which onStart does not consult, so a template
 * that breaks the tag rule is still placed.
 */
#include "vehicles/PlayerControl.h"

#include <algorithm>

#include <fmt/format.h>

#include "flow/GamePlayControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Image.h"
#include "platform/vehicle/VehicleCamera.h"
#include "view/MiniMapRadar.h"

void PlayerControl::describe(Describer& d) {
    d.field("playerCar", playerCar);
    d.field("playerPosition", playerPosition);
    d.field("camera_Vehicle", camera_Vehicle);
    d.field("miniMap", miniMap);
    d.operation("ChangeDestination", &PlayerControl::ChangeDestination);
}

// Collects the breaches instead of stopping at the first, so that a single check run can list them
// together.
std::vector<std::string> PlayerControl::vehicleProblems(const SceneObject& vehicle) {
    std::vector<std::string> problems;
    if (!vehicle.compareTag("Player"))
        problems.push_back(
            fmt::format("root {} is tagged \"{}\", not \"Player\"", vehicle.path(), vehicle.tag));
    if (!vehicle.get<RigidBody>())
        problems.push_back(fmt::format("root {} carries no RigidBody", vehicle.path()));
    // The firework is a mission piece, above the vehicles: found by its registered name.
    const auto& parts = vehicle.behaviours();
    if (std::none_of(parts.begin(), parts.end(),
                     [](const auto& b) { return b->typeName() == "FireworkScript"; }))
        problems.push_back(fmt::format("root {} carries no FireworkScript", vehicle.path()));
    if (!vehicle.get<AudioSource>())
        problems.push_back(fmt::format("root {} carries no AudioSource", vehicle.path()));
    std::vector<Collider*> colliders;
    // Takes in the root as well as inactive objects below it. A collider on the root itself is
    // therefore reported, because the root has to be tagged "Player"; colliders belong on child
    // objects.
    vehicle.getAllInChildren(colliders, true);
    for (const Collider* c : colliders)
        if (!c->object().compareTag("PlayerCar"))
            problems.push_back(fmt::format("collider {} is tagged \"{}\", not \"PlayerCar\"",
                                           c->object().path(), c->object().tag));
    return problems;
}

void PlayerControl::checkContent(ContentCheck& check) {
    if (playerCar.empty()) check.report(*this, "playerCar", "no vehicle template");
    for (std::size_t i = 0; i < playerCar.size(); ++i) {
        const std::string where = fmt::format("playerCar[{}]", i);
        if (!playerCar[i]) {
            check.report(*this, where, "no vehicle template set");
            // An unset slot has nothing to inspect, and vehicleProblems takes a reference, so it
            // is skipped here.
            continue;
        }
        for (const std::string& problem : vehicleProblems(*playerCar[i]))
            check.report(*this, where, problem);
    }
}

void PlayerControl::onStart() {
    const int stored = store().getInt("Car");
    const int count = static_cast<int>(playerCar.size());
    // With 3 templates a stored 2 gives entry 1, while 0 and 4 lie outside 1 ... 3 and fall back
    // to entry 0.
    int entry = stored - 1;
    if (stored < 1 || stored > count) {
        if (count == 0)
            logWarning(fmt::format("{}: no vehicle template; no vehicle placed", object().path()));
        else
            logWarning(fmt::format("{}: stored Car {} is not one of the {} vehicles of this level; vehicle 1 "
                                   "placed",
                                   object().path(), stored, count));
        entry = 0;
    }
    // Null for an empty list as well as for an unset slot; the branch further down warns only
    // about the unset slot, since the empty list has had its warning above.
    SceneObject* original = count > 0 ? playerCar[static_cast<std::size_t>(entry)].get() : nullptr;
    if (original) {
        // Without a start point the copy is placed at the world origin, unturned.
        const glm::vec3 position = playerPosition ? playerPosition->transform.position() : glm::vec3(0.0f);
        const glm::quat rotation =
            playerPosition ? playerPosition->transform.rotation() : glm::quat(1, 0, 0, 0);
        SceneObject& copy = engine().instantiate(*original, position, rotation);
        vehicle_ = Ref<SceneObject>(copy);
        if (camera_Vehicle) camera_Vehicle->target = vehicle_;
        if (miniMap) miniMap->player = vehicle_;
    } else if (count > 0) {
        logWarning(
            fmt::format("{}: vehicle template {} is not set; no vehicle placed", object().path(), entry + 1));
    }

    // Child order is the order of the chain. With no children the minimap target is dropped at
    // once, but the level is not marked as clear.
    const std::size_t destinations = object().childCount();
    if (miniMap && !miniMap->targets.empty()) {
        if (destinations >= 1)
            miniMap->targets[0].transform = Ref<SceneObject>(object().child(0));
        else
            dropTarget();
    }
    for (std::size_t i = 1; i < destinations; ++i)
        object().child(i)->setActive(false);
}

void PlayerControl::dropTarget() {
    if (!miniMap || miniMap->targets.empty()) return;
    // The icon is hidden first, because it is reached through the entry that the next line
    // removes. Clearing takes out the whole list, so a second call returns early.
    if (Image* icon = miniMap->targets[0].icon.get()) icon->object().setActive(false);
    miniMap->targets.clear();
}

void PlayerControl::ChangeDestination(SceneObject* next) {
    // A destination already being destroyed counts as the end of the chain, just like null.
    if (next && !next->isDestroying()) {
        if (miniMap && !miniMap->targets.empty()) miniMap->targets[0].transform = Ref<SceneObject>(next);
        return;
    }
    dropTarget();
    GamePlayControl::levelClear(engine()) = true;
}
