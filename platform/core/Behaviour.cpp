#include "platform/core/Behaviour.h"

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/runtime/Engine.h"

Transform& Behaviour::transform() const {
    return object_->transform;
}
Engine& Behaviour::engine() const {
    return object_->engine();
}

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    engine().enabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy() && !isDestroying();
}

const std::string& Behaviour::typeName() const {
    return type_->name;
}

bool Behaviour::isDestroying() const {
    return destroying_ || object_->isDestroying();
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
