/*
 * Keeps two tracks apart: one is filled by physics steps during the run, the other is decoded from
 * the store at the start and sampled by run time each frame. onStart has to come first, as it sets
 * the step length and clears the flags that the later calls test. The frame update notices the end
 * of the run, closes the recording and saves it if it won, then moves the ghost, which is built
 * once and reused.
 */
#include "vehicles/GhostRun.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/StoredSettings.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "progress/GhostStore.h"
#include "progress/Progress.h"
#include "vehicles/PlayerControl.h"

GhostStore& GhostRun::ghosts(Engine& engine) {
    std::unique_ptr<GhostStore>& slot = engine.slots.get<std::unique_ptr<GhostStore>, GhostRun>();
    if (!slot) slot = std::make_unique<GhostStore>(engine.store().path());
    return *slot;
}

void GhostRun::describe(Describer& d) {
    d.field("record", record);
    d.field("setup", setup);
    d.field("material", material);
}

void GhostRun::onStart() {
    recording_ = GhostTrack();
    // Poses are added without a time of their own, so the step length is what ties them to run
    // time.
    recording_.step = time().physicsStep();
    saved_ = finished_ = false;
    haveBest_ = false;
    // Leaving here only keeps the ghost hidden: recording is already set up, so a new best is
    // still saved.
    if (store().getInt(ProgressKeys::ghostOff) == 1) return;
    const int scene = engine().service<SceneManager>().activeIndex();
    std::string bytes, why;
    if (!ghosts(engine()).read(scene, bytes)) return;
    if (!GhostTrack::decode(bytes, best_, why)) {
        logWarning("the ghost of level " + std::to_string(scene) + " is not shown: " + why);
        return;
    }
    // A track that decodes but holds no poses counts as no ghost, so onFrame never samples it.
    haveBest_ = !best_.poses.empty();
}

SceneObject* GhostRun::playerVehicle() const {
    const PlayerControl* s =
        setup && setup->isActiveAndEnabled() ? setup.get() : engine().findFirst<PlayerControl>();
    return s ? s->vehicle() : nullptr;
}

void GhostRun::onPhysicsStep() {
    if (finished_ || !record || !record->running()) return;
    SceneObject* vehicle = playerVehicle();
    // At the limit the track stops growing, but what it holds can still be saved.
    if (!vehicle || recording_.poses.size() >= GhostTrack::maxPoses) return;
    recording_.poses.push_back({vehicle->transform.position(), vehicle->transform.rotation()});
}

void GhostRun::onFrame() {
    if (!record) return;
    // `finished_` turns the lasting `recorded` flag into a single event. This comes before the
    // haveBest_ test so that a level's first ghost can be saved too.
    if (!finished_ && record->recorded) {
        finished_ = true;
        if (record->newBest) save();
    }
    if (!haveBest_) return;
    if (!ghost_)
        if (SceneObject* vehicle = playerVehicle()) build(*vehicle);
    if (!ghost_) return;
    const GhostPose p = best_.at(record->runTime);
    ghost_->transform.setPositionAndRotation(p.position, p.rotation);
}

void GhostRun::save() {
    if (recording_.poses.empty()) return;
    const int scene = engine().service<SceneManager>().activeIndex();
    std::string why;
    if (ghosts(engine()).write(scene, recording_.encode(), why))
        saved_ = true;
    else
        logWarning("the ghost of this best run was not kept: " + why);
}

// Flattens the vehicle: a stack walks its hierarchy, and each visible mesh becomes a direct child
// of the root, posed relative to the vehicle. Moving the root then moves the whole ghost; onFrame
// places it right after this returns.
void GhostRun::build(SceneObject& vehicle) {
    SceneObject& root = engine().activeScene().createObject("GhostVehicle");
    const Transform& at = vehicle.transform;
    const glm::quat toLocal = glm::inverse(at.rotation());
    const glm::vec3 rootScale = at.lossyScale();
    root.transform.setLocalScale(rootScale);
    std::vector<SceneObject*> pending{&vehicle};
    while (!pending.empty()) {
        SceneObject* o = pending.back();
        pending.pop_back();
        // An inactive object is dropped with its whole subtree, whereas an object without a
        // visible renderer still has its children visited.
        if (!o->activeInHierarchy()) continue;
        for (SceneObject* child : o->children())
            pending.push_back(child);
        const MeshRenderer* shown = o->get<MeshRenderer>();
        if (!shown || !shown->isVisible()) continue;
        SceneObject& part = engine().activeScene().createObject(o->name, &root);
        part.transform.setLocalPosition(at.inverseTransformPoint(o->transform.position()));
        part.transform.setLocalRotation(toLocal * o->transform.rotation());
        // The root already carries the vehicle's scale, so it is divided out: with a vehicle scale
        // of 2, a part of world scale 1 gets 0.5.
        part.transform.setLocalScale(o->transform.lossyScale() / rootScale);
        MeshRenderer& r = part.add<MeshRenderer>();
        r.mesh = shown->mesh;
        r.meshName = shown->meshName;
        r.size = shown->size;
        r.castShadows = false;
        r.receiveShadows = false;
        if (material) r.setSharedMaterial(material);
    }
    ghost_ = Ref<SceneObject>(root);
}
