/*
 * Holds two tables by name: the properties that curves can key and the state behaviour types. A
 * property name is looked up in the table first; a dotted name that isn't there is resolved by
 * making an instance of the component type and reading the field's kind from it. The result is a
 * property that finds the field again when it is bound to an object, and it isn't stored in the
 * table.
 */
#include "platform/anim/AnimationTypes.h"

#include "platform/core/Registry.h"

#include <stdexcept>

AnimationTypes::AnimationTypes() {
    addBuiltInProperties([this](AnimatedProperty p) { addProperty(std::move(p)); });
}

void AnimationTypes::addProperty(AnimatedProperty property) {
    // The name is copied first because the property that holds it is moved from in the next
    // statement.
    std::string name = property.name;
    properties_.insert_or_assign(std::move(name), std::move(property));
}

const AnimatedProperty* AnimationTypes::findProperty(std::string_view name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? nullptr : &it->second;
}

namespace {
bool kindOfFieldType(const FieldType* type, AnimatedKind& out) {
    // Field types are compared by address, so a kind must give the same FieldType object each
    // time.
    for (AnimatedKind k : {AnimatedKind::Bool, AnimatedKind::Float, AnimatedKind::Vec2, AnimatedKind::Vec3,
                           AnimatedKind::Vec4})
        if (fieldTypeOfKind(k) == type) {
            out = k;
            return true;
        }
    return false;
}
} // namespace

bool AnimationTypes::resolveProperty(std::string_view name, Registry& registry, AnimatedProperty& out,
                                     std::string& error) const {
    if (const AnimatedProperty* p = findProperty(name)) {
        out = *p;
        return true;
    }
    // The first dot splits the name: "Door.hinge.angle" asks type "Door" for a field
    // "hinge.angle".
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        error = "unknown property '" + std::string(name) + "' (known: ";
        for (const auto& [known, p] : properties_)
            error += known + ", ";
        error += "or Type.field)";
        return false;
    }
    const std::string typeName(name.substr(0, dot));
    const std::string field(name.substr(dot + 1));
    const TypeInfo* type = registry.find(typeName);
    if (!type) {
        error = "no component type '" + typeName + "'";
        return false;
    }
    // A fresh instance tells which fields the type describes; it belongs to no object and gets no calls.
    std::unique_ptr<Behaviour> probe = type->create();
    FieldAccess access{};
    if (!findField(*probe, field, access)) {
        error = typeName + " has no field '" + field + "'";
        return false;
    }
    AnimatedKind kind{};
    if (!kindOfFieldType(access.type, kind)) {
        error =
            typeName + "." + field + " can't be animated (only bool, float, vec2, vec3 and vec4 fields can)";
        return false;
    }
    // The lambda holds its own copies of the names, since `name` is a view that may be gone by the
    // time the property is bound.
    out = AnimatedProperty{std::string(name), kind,
                           [typeName, field, kind](SceneObject& target, AnimatedBinding& binding) {
                               return bindDescribedField(target, typeName, field, kind, binding);
                           }};
    return true;
}

void AnimationTypes::addStateBehaviour(StateBehaviourType type) {
    if (auto it = stateBehaviours_.find(type.name); it != stateBehaviours_.end()) {
        if (it->second->create == type.create) return; // the same type registered again
        // Unlike addProperty(), a clash of names isn't a replacement: a second type with another
        // creator throws.
        throw std::logic_error("two state behaviour types named " + type.name);
    }
    std::string name = type.name;
    stateBehaviours_.emplace(std::move(name), std::make_unique<StateBehaviourType>(std::move(type)));
}

const StateBehaviourType* AnimationTypes::findStateBehaviour(std::string_view name) const {
    auto it = stateBehaviours_.find(name);
    return it == stateBehaviours_.end() ? nullptr : it->second.get();
}

AnimationTypes& animationTypes(Registry& registry) {
    return registry.extension<AnimationTypes>();
}
