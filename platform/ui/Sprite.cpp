/*
 * Gives a sprite handle its name and converts it to and from JSON, resolving names through the Ui
 * service's sprite library.
 */
#include "platform/ui/Sprite.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/Ui.h"

const std::string& Sprite::name() const {
    // Returned by reference, so the empty name needs a string that outlives the call.
    static const std::string none;
    return asset_ ? asset_->name : none;
}

void FieldTraits<Sprite>::read(Sprite& v, const Json& j, FieldReader& r) {
    if (j.is_null()) {
        v = Sprite();
        return;
    }
    if (!j.is_string()) throw FieldError("expected a sprite name or null, got " + j.dump());
    const std::string name = j.get<std::string>();
    SpriteLibrary& library = r.engine().service<Ui>().sprites();
    std::string problem;
    Sprite found = library.find(name, &problem);
    if (!found) throw FieldError(problem);
    // Reached only after a successful lookup; a failed read leaves `v` unchanged.
    v = found;
}

void FieldTraits<Sprite>::write(const Sprite& v, Json& out) {
    if (v)
        out = v.name();
    else
        out = nullptr;
}
