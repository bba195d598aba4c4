// present(): the check the mission behaviours make before they use a reference that the level's scene is
// meant to set. An absent reference is warned about once per behaviour and field, and the caller skips
// that step instead of reaching through it.
//
//     if (present(trafficCar, "trafficCar", *this, warned_)) trafficCar->setActive(false);
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"

/** Writes the one warning for the missing `what` of `owner`, unless `warned` already holds it. */
inline void warnMissing(const Behaviour& owner, const std::string& what, std::vector<std::string>& warned) {
    if (std::find(warned.begin(), warned.end(), what) != warned.end()) return;
    warned.push_back(what);
    owner.logWarning(owner.object().path() + ": " + owner.typeName() + ": no " + what + "; skipped");
}

template <class T>
bool present(const Ref<T>& ref, const std::string& what, const Behaviour& owner,
             std::vector<std::string>& warned) {
    if (ref) return true;
    warnMissing(owner, what, warned);
    return false;
}
