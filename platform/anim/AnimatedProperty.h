// Animatable properties: what a clip curve may key, by name, and how a curve value reaches its target.
//
// A curve names a target object by its path from the animator's object ("" for that object itself,
// "Panel/Title" for a descendant) and one property of it. The built-in properties are
//   active            true/false, stepped   the target object's own active flag
//   position          [x, y, z]             local position
//   rotation          [x, y, z]             local Euler angles in degrees, interpolated angle by angle
//   scale             [x, y, z]             local scale (a widget's scale is the scale of its object)
//   anchoredPosition  [x, y]                the field "anchoredPosition" of the first component describing
//   one color             [r, g, b, a]          the field "color" of the first component describing one (an
//   image) alpha             number                the field "alpha" of the first component describing one
//   Type.field        the described bool, number or vector field `field` of the component of type `Type`
// A module adds a property (or replaces one) through the animation types of the registry, when it
// registers its own components:
//
//     animationTypes(registry).addProperty({"fillAmount", AnimatedKind::Float,
//         [](SceneObject& target, AnimatedBinding& out) {
//             Image* image = target.get<Image>();
//             if (!image) return false;
//             out = AnimatedBinding::to(*image, image, [](void* t, const float* v) {
//                 static_cast<Image*>(t)->fillAmount = v[0];
//             });
//             return true;
//         }});
//
// A binding is made once per animator and curve; it holds its target weakly, so a destroyed target is
// skipped, and it writes a value with one call through a function pointer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Ref.h"

class SceneObject;
struct FieldType;

/** The value type of a property: a flag (stepped) or one to four numbers (interpolated). */
enum class AnimatedKind { Bool, Float, Vec2, Vec3, Vec4 };

int componentsOf(AnimatedKind kind);
const char* animatedKindName(AnimatedKind kind);
/** The field type that a described field must have to be animated as `kind`. */
const FieldType* fieldTypeOfKind(AnimatedKind kind);

/** Where one curve writes: a live target and the function that writes a value into it. */
struct AnimatedBinding {
    std::shared_ptr<LifeToken> life;
    void* target = nullptr;
    /** Writes `values` (componentsOf(kind) numbers; a flag is on at 0.5 or more). */
    void (*apply)(void* target, const float* values) = nullptr;

    bool live() const { return apply && life && life->alive; }
    /** A binding that writes through `target` while `owner` lives. */
    static AnimatedBinding to(const Trackable& owner, void* target, void (*apply)(void*, const float*)) {
        return AnimatedBinding{owner.lifeToken(), target, apply};
    }
};

struct AnimatedProperty {
    std::string name;
    AnimatedKind kind = AnimatedKind::Float;
    /** Binds to `target`; false when the target has nothing this property can write. */
    std::function<bool(SceneObject& target, AnimatedBinding& out)> bind;
};

/** The built-in properties listed above, except the "Type.field" form. */
void addBuiltInProperties(std::function<void(AnimatedProperty)> add);
/**
 * Binds to the described field `field` of a component on `target` (of the type named `typeName` when it
 * is not empty) whose field type matches `kind`. False when no component of the target has one.
 */
bool bindDescribedField(SceneObject& target, const std::string& typeName, const std::string& field,
                        AnimatedKind kind, AnimatedBinding& out);
