// Fields and operations by name.
//
// Each behaviour class describes its public fields and operations once, in `describe(Describer&)`:
//
//     void GamePlayControl::describe(Describer& d) {
//         d.field("levelTime", levelTime);
//         d.field("menuManager", menuManager);            // Ref<GameMenuManager>, resolved after load
//         d.operation("Pause", &GamePlayControl::Pause);
//     }
//
// That one description serves scene files (reading field values), run-time copies (copying fields and
// remapping references into the copy), delayed calls, button and animation-event bindings and the scenario
// runner (operations and fields looked up by name). A class with a base class that describes itself calls
// the base's describe first.
//
// Numbers are refused unless they fit the field: an int takes whole numbers of 32 bits, a float (also in
// vectors, colours and rotations) finite numbers up to the float range, a double finite ones.
//
// Field types: bool, int, float, double, enums (as int), std::string, glm vec2/vec3/vec4, glm::quat (Euler
// degrees in files), Ref<SceneObject>, Ref<T> of any behaviour type, std::vector of any field type, and
// plain structs with their own `void describe(Describer&)`. A module adds a type (an asset handle, say) by
// specialising `FieldTraits<T>` with static `kind`, `read`, `write` and `copy`.
//
// Operations take no argument or one int, float, bool, text, or object (a behaviour type or SceneObject
// found on the object that the caller names).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"

using Json = nlohmann::json;

class Behaviour;
class SceneObject;
class Engine;

/** A field value that could not be read; the message names what was wrong, the reader adds where. */
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** What reading a field value needs from whoever reads it (the scene loader, the runner). */
class FieldReader {
public:
    virtual ~FieldReader() = default;
    /**
     * A reference, resolved once the whole scene exists. `assign` gets the object named by `value` and the
     * component that `value` names explicitly (or nullptr) and returns false when the object doesn't carry
     * the expected kind `expected`.
     */
    virtual void deferRef(const Json& value, const char* expected,
                          std::function<bool(SceneObject*, Behaviour*)> assign) = 0;
    /** The engine that the values are read for (assets are looked up through its services). */
    virtual Engine& engine() = 0;
};

/** Maps originals to copies while a subtree is copied; anything outside the copied subtree maps to itself. */
class RefRemap {
public:
    virtual ~RefRemap() = default;
    virtual Trackable* map(Trackable* original) const = 0;
};

/** The operations of one field type, used through a type-erased `FieldAccess`. */
struct FieldType {
    const char* kind;
    void (*read)(void* field, const Json& value, FieldReader& reader);
    void (*write)(const void* field, Json& out);
    void (*copy)(void* dst, const void* src, const RefRemap& remap);
};

template <class T, class Enable = void> struct FieldTraits;

template <class T> const FieldType* fieldTypeOf() {
    static constexpr FieldType type{
        FieldTraits<T>::kind,
        [](void* f, const Json& v, FieldReader& r) { FieldTraits<T>::read(*static_cast<T*>(f), v, r); },
        [](const void* f, Json& out) { FieldTraits<T>::write(*static_cast<const T*>(f), out); },
        [](void* d, const void* s, const RefRemap& m) {
            FieldTraits<T>::copy(*static_cast<T*>(d), *static_cast<const T*>(s), m);
        }};
    return &type;
}

/** One field of one instance: where it lives and how to handle it. */
struct FieldAccess {
    const char* name;
    void* pointer;
    const FieldType* type;
};

enum class ArgKind { None, Int, Float, Bool, Text, Object };
const char* argKindName(ArgKind kind);

/** The argument of an operation call; `kind` says which member counts. */
struct OpArg {
    ArgKind kind = ArgKind::None;
    int intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    std::string text;
    SceneObject* object = nullptr;
};

using OperationFn = std::function<void(Behaviour&, const OpArg&)>;

class Describer {
public:
    virtual ~Describer() = default;

    template <class T> void field(const char* name, T& value) {
        visitField(FieldAccess{name, &value, fieldTypeOf<T>()});
    }

    template <class C> void operation(const char* name, void (C::*m)()) {
        if (wantsOperation(name))
            visitOperation(name, ArgKind::None,
                           [m](Behaviour& b, const OpArg&) { (static_cast<C&>(b).*m)(); });
    }
    template <class C> void operation(const char* name, void (C::*m)(int)) {
        if (wantsOperation(name))
            visitOperation(name, ArgKind::Int,
                           [m](Behaviour& b, const OpArg& a) { (static_cast<C&>(b).*m)(a.intValue); });
    }
    template <class C> void operation(const char* name, void (C::*m)(float)) {
        if (wantsOperation(name))
            visitOperation(name, ArgKind::Float,
                           [m](Behaviour& b, const OpArg& a) { (static_cast<C&>(b).*m)(a.floatValue); });
    }
    template <class C> void operation(const char* name, void (C::*m)(bool)) {
        if (wantsOperation(name))
            visitOperation(name, ArgKind::Bool,
                           [m](Behaviour& b, const OpArg& a) { (static_cast<C&>(b).*m)(a.boolValue); });
    }
    template <class C> void operation(const char* name, void (C::*m)(std::string)) {
        if (wantsOperation(name))
            visitOperation(name, ArgKind::Text,
                           [m](Behaviour& b, const OpArg& a) { (static_cast<C&>(b).*m)(a.text); });
    }
    template <class C> void operation(const char* name, void (C::*m)(const std::string&)) {
        if (wantsOperation(name))
            visitOperation(name, ArgKind::Text,
                           [m](Behaviour& b, const OpArg& a) { (static_cast<C&>(b).*m)(a.text); });
    }
    /** An operation that takes an object: a SceneObject, or a behaviour of kind T found on that object. */
    template <class C, class T> void operation(const char* name, void (C::*m)(T*)) {
        if (wantsOperation(name))
            visitOperation(name, ArgKind::Object, [m](Behaviour& b, const OpArg& a) {
                (static_cast<C&>(b).*m)(objectArgument<T>(a.object));
            });
    }
    template <class C, class T> void operation(const char* name, void (C::*m)(T&)) {
        if (wantsOperation(name))
            visitOperation(name, ArgKind::Object, [m](Behaviour& b, const OpArg& a) {
                if (T* t = objectArgument<T>(a.object)) (static_cast<C&>(b).*m)(*t);
            });
    }

protected:
    virtual void visitField(const FieldAccess&) {}
    /** Asked before an operation is bound, so that describers which only read fields pay nothing for them. */
    virtual bool wantsOperation(const char*) { return false; }
    virtual void visitOperation(const char*, ArgKind, OperationFn) {}

private:
    template <class T> static T* objectArgument(SceneObject* o);
};

// ---- Field traits
// -------------------------------------------------------------------------------------------

// Plain values, implemented in Describer.cpp.
void readValue(bool& v, const Json& j);
void readValue(int& v, const Json& j);
void readValue(float& v, const Json& j);
void readValue(double& v, const Json& j);
void readValue(std::string& v, const Json& j);
void readValue(glm::vec2& v, const Json& j);
void readValue(glm::vec3& v, const Json& j);
void readValue(glm::vec4& v, const Json& j);
void readValue(glm::quat& v, const Json& j);
void writeValue(bool v, Json& out);
void writeValue(int v, Json& out);
void writeValue(float v, Json& out);
void writeValue(double v, Json& out);
void writeValue(const std::string& v, Json& out);
void writeValue(const glm::vec2& v, Json& out);
void writeValue(const glm::vec3& v, Json& out);
void writeValue(const glm::vec4& v, Json& out);
void writeValue(const glm::quat& v, Json& out);

template <class T> struct PlainFieldTraits {
    static void read(T& v, const Json& j, FieldReader&) { readValue(v, j); }
    static void write(const T& v, Json& out) { writeValue(v, out); }
    static void copy(T& d, const T& s, const RefRemap&) { d = s; }
};
template <> struct FieldTraits<bool> : PlainFieldTraits<bool> { static constexpr const char* kind = "bool"; };
template <> struct FieldTraits<int> : PlainFieldTraits<int> { static constexpr const char* kind = "int"; };
template <> struct FieldTraits<float> : PlainFieldTraits<float> {
    static constexpr const char* kind = "float";
};
template <> struct FieldTraits<double> : PlainFieldTraits<double> {
    static constexpr const char* kind = "float";
};
template <> struct FieldTraits<std::string> : PlainFieldTraits<std::string> {
    static constexpr const char* kind = "text";
};
template <> struct FieldTraits<glm::vec2> : PlainFieldTraits<glm::vec2> {
    static constexpr const char* kind = "vec2";
};
template <> struct FieldTraits<glm::vec3> : PlainFieldTraits<glm::vec3> {
    static constexpr const char* kind = "vec3";
};
template <> struct FieldTraits<glm::vec4> : PlainFieldTraits<glm::vec4> {
    static constexpr const char* kind = "vec4";
};
template <> struct FieldTraits<glm::quat> : PlainFieldTraits<glm::quat> {
    static constexpr const char* kind = "rotation";
};

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kind = "int";
    static void read(E& v, const Json& j, FieldReader&) {
        int i = 0;
        readValue(i, j);
        v = static_cast<E>(i);
    }
    static void write(const E& v, Json& out) { writeValue(static_cast<int>(v), out); }
    static void copy(E& d, const E& s, const RefRemap&) { d = s; }
};

/**
 * Field values nest at most this deep (a list of lists ... counts one level per list or object), so that
 * the recursive handling of values in the engine stays far from the stack's end.
 */
inline constexpr std::size_t maxValueDepth = 64;
/** How deeply `j` nests: 0 for a plain value, 1 for a list or object of plain values. Not recursive. */
std::size_t jsonDepth(const Json& j);
/** `j` for messages, cut to 60 characters; a value nested deeper than maxValueDepth is only named so. */
std::string shortJson(const Json& j);

// Json helpers for the templates below, so that behaviours need not include the whole json header.
std::size_t jsonArraySize(const Json& j); // throws FieldError unless j is an array
const Json& jsonArrayElement(const Json& j, std::size_t i);
void jsonMakeArray(Json& out);
Json& jsonAppend(Json& array);
void jsonMakeNull(Json& out);
bool jsonIsNull(const Json& j);
/** The path of an object from its scene root ("/Canvas/Pause"), used when a reference is written out. */
void writeObjectPath(const SceneObject* o, Json& out);
/** "[2]": the place of a list element in a field error. */
std::string indexContext(std::size_t i);
/** Prefixes the message of a FieldError thrown by `fn` with `where`, as in "[2]: ..." or "image: ...". */
void withFieldContext(const std::string& where, const std::function<void()>& fn);

template <class T> struct FieldTraits<std::vector<T>> {
    static constexpr const char* kind = "list";
    static void read(std::vector<T>& v, const Json& j, FieldReader& r) {
        const std::size_t n = jsonArraySize(j);
        v.clear();
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            withFieldContext(indexContext(i), [&] { FieldTraits<T>::read(v[i], jsonArrayElement(j, i), r); });
    }
    static void write(const std::vector<T>& v, Json& out) {
        jsonMakeArray(out);
        for (const T& e : v)
            FieldTraits<T>::write(e, jsonAppend(out));
    }
    static void copy(std::vector<T>& d, const std::vector<T>& s, const RefRemap& m) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i)
            FieldTraits<T>::copy(d[i], s[i], m);
    }
};

// vector<bool> has no addressable elements; lists of flags are kept as vector<int> or vector<char> instead.
template <> struct FieldTraits<std::vector<bool>>;

/** Plain structs with their own describe(Describer&): an object of their fields in files. */
void readDescribedFields(const std::function<void(Describer&)>& describe, const Json& j, FieldReader& r);
void writeDescribedFields(const std::function<void(Describer&)>& describe, Json& out);
void copyDescribedFields(const std::function<void(Describer&)>& describeDst,
                         const std::function<void(Describer&)>& describeSrc, const RefRemap& remap);

template <class T>
    struct FieldTraits < T,
    std::enable_if_t < std::is_class_v<T> && !std::is_base_of_v<Behaviour, T> &&
        requires(T & t, Describer& d) {
    t.describe(d);
} >> {
    static constexpr const char* kind = "struct";
    static void read(T & v, const Json& j, FieldReader& r) {
        readDescribedFields([&v](Describer& d) { v.describe(d); }, j, r);
    }
    static void write(const T& v, Json& out) {
        T& m = const_cast<T&>(v);
        writeDescribedFields([&m](Describer& d) { m.describe(d); }, out);
    }
    static void copy(T & d, const T& s, const RefRemap& remap) {
        T& ms = const_cast<T&>(s);
        copyDescribedFields([&d](Describer& x) { d.describe(x); }, [&ms](Describer& x) { ms.describe(x); },
                            remap);
    }
};
