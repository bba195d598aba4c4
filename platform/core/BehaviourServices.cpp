// The conveniences of Behaviour, SceneObject and Scene that reach the engine: the engine itself, its clock,
// the stored settings and the log. They are declared with the world's classes and defined here, beside the
// Engine, so that World.h, Scene.h and Behaviour.h need not include Engine.h. Every World is an Engine:
// World's constructor is protected and Engine is its one subclass.
#include "platform/core/Engine.h"

Engine& Scene::engine() const {
    return static_cast<Engine&>(world_);
}
Engine& SceneObject::engine() const {
    return scene().engine();
}
Engine& Behaviour::engine() const {
    return object().engine();
}

Clock& Behaviour::time() const {
    return engine().clock;
}
StoredSettings& Behaviour::store() const {
    return engine().store();
}
void Behaviour::logInfo(std::string_view line) const {
    engine().log.info(line);
}
void Behaviour::logWarning(std::string_view line) const {
    engine().log.warning(line);
}

void Behaviour::callLater(std::string_view name, float seconds) {
    engine().clock.callLater(*this, name, seconds);
}
void Behaviour::cancelCalls(std::string_view name) {
    engine().clock.cancelCalls(*this, name);
}
bool Behaviour::hasPendingCall(std::string_view name) const {
    return engine().clock.hasPendingCall(*this, name);
}
void Behaviour::startRoutine(Routine routine) {
    engine().clock.startRoutine(*this, std::move(routine));
}
void Behaviour::stopAllRoutines() {
    engine().clock.stopRoutines(*this);
}
