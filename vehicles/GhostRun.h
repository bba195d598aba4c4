// GhostRun: the ghost of the player's best run of a level: recorded in every run, kept when the run sets a
// new best time, and shown in later runs as a see-through copy of the vehicle that drives where the best
// run drove, at the same time of the run. The ghost has renderers only: nothing collides with it.
//
// Recording: while the level's LevelRecord counts the run, the pose of the player's vehicle at every
// physics step (a GhostTrack). When the clear sets a new best, the track goes to the ghost store beside the
// stored settings (progress/GhostStore.h), under the level's scene index.
//
// Showing: when the level has a ghost and "Ghost.off" does not read 1, the ghost is built once the player's
// vehicle is placed: one renderer per mesh renderer of the vehicle, in the same place on the vehicle, with
// `material` (see-through: a colour alpha below 1 or a render queue from 3000). Each frame it takes the
// pose of the best run at this run's time; at the end of the best run it stays where that run ended.
#pragma once

#include "flow/LevelRecord.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "progress/GhostTrack.h"

class GhostStore;
class PlayerControl;

class GhostRun : public Behaviour {
public:
    Ref<LevelRecord> record;
    /** The level's vehicle set-up; when not set (or inactive), the first active one. */
    Ref<PlayerControl> setup;
    MaterialHandle material;

    /** The ghosts of the engine's store (made on first use, beside its file). */
    static GhostStore& ghosts(Engine& engine);

    void describe(Describer& d) override;
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    /** Poses of this run recorded so far. */
    std::size_t posesRecorded() const { return recording_.poses.size(); }
    /** The ghost shown in this run, or nullptr. */
    SceneObject* ghost() const { return ghost_.get(); }
    /** This run's track was kept as the level's ghost. */
    bool saved() const { return saved_; }

private:
    SceneObject* playerVehicle() const;
    void build(SceneObject& vehicle);
    void save();

    GhostTrack recording_;
    GhostTrack best_;
    bool haveBest_ = false;
    bool saved_ = false;
    bool finished_ = false;
    Ref<SceneObject> ghost_;
};
