/*
 * Connects animated properties to the memory or setters they drive. A property's bind step looks
 * up its target once and stores a plain function with an untyped pointer; from then on, each curve
 * value goes through that function as an array of floats. Object properties call SceneObject or
 * Transform setters, while field properties write straight into a component's described field. The
 * kind ties it together, fixing the number of floats, the field type required and the writer used.
 */
#include "platform/anim/AnimatedProperty.h"

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

int componentsOf(AnimatedKind kind) {
    switch (kind) {
    case AnimatedKind::Bool:
        return 1;
    case AnimatedKind::Float:
        return 1;
    case AnimatedKind::Vec2:
        return 2;
    case AnimatedKind::Vec3:
        return 3;
    case AnimatedKind::Vec4:
        return 4;
    }
    return 1;
}

const char* animatedKindName(AnimatedKind kind) {
    switch (kind) {
    case AnimatedKind::Bool:
        return "true or false";
    case AnimatedKind::Float:
        return "a number";
    case AnimatedKind::Vec2:
        return "[x, y]";
    case AnimatedKind::Vec3:
        return "[x, y, z]";
    case AnimatedKind::Vec4:
        return "[x, y, z, w]";
    }
    return "?";
}

// Must agree with fieldWriter() for each kind: bindDescribedField() checks a field against this
// type and then writes it through that writer's unchecked cast.
const FieldType* fieldTypeOfKind(AnimatedKind kind) {
    switch (kind) {
    case AnimatedKind::Bool:
        return fieldTypeOf<bool>();
    case AnimatedKind::Float:
        return fieldTypeOf<float>();
    case AnimatedKind::Vec2:
        return fieldTypeOf<glm::vec2>();
    case AnimatedKind::Vec3:
        return fieldTypeOf<glm::vec3>();
    case AnimatedKind::Vec4:
        return fieldTypeOf<glm::vec4>();
    }
    return nullptr;
}

namespace {
// The flag is on from 0.5 upwards, so 0.49 is off. setActive() is called only on a change, not for
// each value written.
void applyActive(void* target, const float* v) {
    auto* o = static_cast<SceneObject*>(target);
    const bool on = v[0] >= 0.5f;
    if (o->activeSelf() != on) o->setActive(on);
}

// Skips the setter while a curve holds its value; the comparison is exact, so the smallest change
// is written.
void applyPosition(void* target, const float* v) {
    Transform& t = static_cast<SceneObject*>(target)->transform;
    const glm::vec3 p(v[0], v[1], v[2]);
    if (t.localPosition() != p) t.setLocalPosition(p);
}

// The curve supplies three Euler angles, and the comparison is made on the quaternion built from
// them. As q and -q differ component by component, the same orientation with opposite signs is
// still written.
void applyRotation(void* target, const float* v) {
    Transform& t = static_cast<SceneObject*>(target)->transform;
    const glm::quat q = quatFromEuler(glm::vec3(v[0], v[1], v[2]));
    if (t.localRotation() != q) t.setLocalRotation(q);
}

void applyScale(void* target, const float* v) {
    Transform& t = static_cast<SceneObject*>(target)->transform;
    const glm::vec3 s(v[0], v[1], v[2]);
    if (t.localScale() != s) t.setLocalScale(s);
}

// Like the writers below, it casts blindly and needs a pointer to exactly this field type.
void writeBool(void* field, const float* v) {
    *static_cast<bool*>(field) = v[0] >= 0.5f;
}
void writeFloat(void* field, const float* v) {
    *static_cast<float*>(field) = v[0];
}
void writeVec2(void* field, const float* v) {
    *static_cast<glm::vec2*>(field) = glm::vec2(v[0], v[1]);
}
void writeVec3(void* field, const float* v) {
    *static_cast<glm::vec3*>(field) = glm::vec3(v[0], v[1], v[2]);
}
void writeVec4(void* field, const float* v) {
    *static_cast<glm::vec4*>(field) = glm::vec4(v[0], v[1], v[2], v[3]);
}

// Gives the writer that casts to the C++ type fieldTypeOfKind() names for the same kind.
auto fieldWriter(AnimatedKind kind) -> void (*)(void*, const float*) {
    switch (kind) {
    case AnimatedKind::Bool:
        return writeBool;
    case AnimatedKind::Float:
        return writeFloat;
    case AnimatedKind::Vec2:
        return writeVec2;
    case AnimatedKind::Vec3:
        return writeVec3;
    case AnimatedKind::Vec4:
        return writeVec4;
    }
    return nullptr;
}

// The object is both the owner whose life is watched and the target written to, and `apply` must
// cast the pointer back to SceneObject. Binding succeeds on any object.
AnimatedProperty objectProperty(const char* name, AnimatedKind kind, void (*apply)(void*, const float*)) {
    return AnimatedProperty{name, kind, [apply](SceneObject& target, AnimatedBinding& out) {
                                out = AnimatedBinding::to(target, &target, apply);
                                return true;
                            }};
}

// The name is copied into the closure, so later binds do not depend on the caller's pointer. The
// empty type name lets a component of any type supply the field.
AnimatedProperty fieldProperty(const char* name, AnimatedKind kind) {
    return AnimatedProperty{name, kind,
                            [name = std::string(name), kind](SceneObject& target, AnimatedBinding& out) {
                                return bindDescribedField(target, {}, name, kind, out);
                            }};
}
} // namespace

void addBuiltInProperties(std::function<void(AnimatedProperty)> add) {
    add(objectProperty("active", AnimatedKind::Bool, applyActive));
    add(objectProperty("position", AnimatedKind::Vec3, applyPosition));
    add(objectProperty("rotation", AnimatedKind::Vec3, applyRotation));
    add(objectProperty("scale", AnimatedKind::Vec3, applyScale));
    // Unlike the four above, these can fail to bind, namely where no component describes the field
    // with this kind.
    add(fieldProperty("anchoredPosition", AnimatedKind::Vec2));
    add(fieldProperty("color", AnimatedKind::Vec4));
    add(fieldProperty("alpha", AnimatedKind::Float));
}

// Takes the first component, in the order of behaviours(), that passes every test; `out` is left
// alone when none does.
bool bindDescribedField(SceneObject& target, const std::string& typeName, const std::string& field,
                        AnimatedKind kind, AnimatedBinding& out) {
    const FieldType* wanted = fieldTypeOfKind(kind);
    for (const auto& b : target.behaviours()) {
        if (!typeName.empty() && b->typeName() != typeName) continue;
        FieldAccess access{};
        // A field with the right name but another type does not end the search: if the first
        // component's "color" is a vec3 and the second's a vec4, a Vec4 curve binds to the second.
        if (!findField(*b, field, access) || access.type != wanted) continue;
        // The binding watches the component, not the scene object, because the pointer leads to
        // the component's field and must not be used after the component is gone.
        out = AnimatedBinding::to(*b, access.pointer, fieldWriter(kind));
        return true;
    }
    return false;
}
