/*
 * Moves field values between JSON and the memory of described instances. The readValue functions
 * check kind and range and throw FieldError saying only what was wrong; withFieldContext adds the
 * place at each level as the error travels outwards. Structs go through two small Describer
 * subclasses: one looks up each described field in a JSON object, the other collects field
 * pointers for writing, copying and naming unknown keys.
 */
#include "platform/core/Describer.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

const char* argKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "none";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::Text:
        return "text";
    case ArgKind::Object:
        return "object";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

std::size_t jsonDepth(const Json& j) {
    // A plain value counts 0, while an empty list has no structured element and so counts 1 below.
    if (!j.is_structured()) return 0;
    // Most values are plain or a flat list (a vector, a colour): no stack for them.
    if (std::none_of(j.begin(), j.end(), [](const Json& inner) { return inner.is_structured(); })) return 1;
    // An explicit stack rather than recursion, so that any depth can be measured.
    std::size_t deepest = 0;
    std::vector<std::pair<const Json*, std::size_t>> stack{{&j, 1}};
    while (!stack.empty()) {
        const auto [value, depth] = stack.back();
        stack.pop_back();
        // Elements are pushed one level deeper than their container even when plain, so plain ones
        // must be skipped before the maximum is taken. For [[1], 2] the outer list counts 1, [1]
        // counts 2, and the number 1, pushed with 3, is ignored: the result is 2.
        if (!value->is_array() && !value->is_object()) continue;
        deepest = std::max(deepest, depth);
        for (const Json& inner : *value)
            stack.emplace_back(&inner, depth + 1);
    }
    return deepest;
}

std::string shortJson(const Json& j) {
    // dump() recurses once per level, so the depth is measured first.
    if (jsonDepth(j) > maxValueDepth)
        return fmt::format("a value nested deeper than {} levels", maxValueDepth);
    std::string shown = j.dump();
    // 57 bytes and three dots make up the limit of 60.
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    return shown;
}

namespace {
[[noreturn]] void wrongType(const char* expected, const Json& j) {
    throw FieldError(std::string("expected ") + expected + ", got " + shortJson(j));
}

/** A number of the file as a double; non-finite values (only code can make them) are refused. */
double finiteNumber(const Json& j, const char* expected) {
    if (!j.is_number()) wrongType(expected, j);
    const double d = j.get<double>();
    if (!std::isfinite(d))
        throw FieldError(fmt::format("expected {}, got {}, which is not finite", expected, d));
    return d;
}

float number(const Json& j, const char* expected) {
    const double d = finiteNumber(j, expected);
    // Compared while still a double, because converting a value outside the float range is
    // undefined behaviour.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw FieldError(fmt::format("{} does not fit a float (at most {:g} either way)", j.dump(),
                                     static_cast<double>(std::numeric_limits<float>::max())));
    return static_cast<float>(d);
}

// `out` is the first of N consecutive floats. They are stored one by one, so when a later element
// is refused the earlier ones have already been replaced.
template <int N> void readFloats(float* out, const Json& j, const char* expected) {
    if (!j.is_array() || j.size() != N) wrongType(expected, j);
    for (int i = 0; i < N; ++i)
        out[i] = number(j[static_cast<std::size_t>(i)], expected);
}
} // namespace

void readValue(bool& v, const Json& j) {
    if (!j.is_boolean()) wrongType("true or false", j);
    v = j.get<bool>();
}

void readValue(int& v, const Json& j) {
    // This test must come before is_number_integer(), which is also true for unsigned numbers.
    if (j.is_number_unsigned()) {
        // Unsigned numbers above the signed 64-bit range would wrap if read as signed.
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            throw FieldError("integer " + j.dump() + " is out of range");
        v = static_cast<int>(j.get<std::uint64_t>());
        return;
    }
    if (j.is_number_integer()) {
        const auto x = j.get<std::int64_t>();
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
            throw FieldError("integer " + j.dump() + " is out of range");
        v = static_cast<int>(x);
        return;
    }
    if (j.is_number_float()) {
        const double d = finiteNumber(j, "an integer");
        // A whole number written as a float is accepted: 2.0 gives 2. 3e9 is whole but too large
        // and gets the range error below, while 2.5 falls through to the wrong-type error.
        if (std::floor(d) == d && std::fabs(d) < 2147483648.0) {
            v = static_cast<int>(d);
            return;
        }
        if (std::floor(d) == d) throw FieldError("integer " + j.dump() + " is out of range");
    }
    wrongType("an integer", j);
}

void readValue(float& v, const Json& j) {
    v = number(j, "a number");
}

void readValue(double& v, const Json& j) {
    v = finiteNumber(j, "a number");
}

void readValue(std::string& v, const Json& j) {
    if (!j.is_string()) wrongType("a text", j);
    v = j.get<std::string>();
}

void readValue(glm::vec2& v, const Json& j) {
    readFloats<2>(&v.x, j, "[x, y]");
}
void readValue(glm::vec3& v, const Json& j) {
    readFloats<3>(&v.x, j, "[x, y, z]");
}
void readValue(glm::vec4& v, const Json& j) {
    readFloats<4>(&v.x, j, "[x, y, z, w]");
}

void readValue(glm::quat& v, const Json& j) {
    // Euler angles in degrees [pitch, heading, roll].
    glm::vec3 e;
    // Read into a local first, so a refused value leaves the rotation as it was.
    readFloats<3>(&e.x, j, "Euler angles [x, y, z]");
    v = quatFromEuler(e);
}

void writeValue(bool v, Json& out) {
    out = v;
}
void writeValue(int v, Json& out) {
    out = v;
}
void writeValue(float v, Json& out) {
    out = v;
}
void writeValue(double v, Json& out) {
    out = v;
}
void writeValue(const std::string& v, Json& out) {
    out = v;
}
void writeValue(const glm::vec2& v, Json& out) {
    out = Json::array({v.x, v.y});
}
void writeValue(const glm::vec3& v, Json& out) {
    out = Json::array({v.x, v.y, v.z});
}
void writeValue(const glm::vec4& v, Json& out) {
    out = Json::array({v.x, v.y, v.z, v.w});
}
void writeValue(const glm::quat& v, Json& out) {
    // Written as three angles because readValue for a rotation takes a list of three, not the four
    // quaternion components.
    const glm::vec3 e = eulerFromQuat(v);
    out = Json::array({e.x, e.y, e.z});
}

std::size_t jsonArraySize(const Json& j) {
    if (!j.is_array()) wrongType("a list", j);
    return j.size();
}
const Json& jsonArrayElement(const Json& j, std::size_t i) {
    return j.at(i);
}
void jsonMakeArray(Json& out) {
    out = Json::array();
}
// Appends a null for the caller to fill in. The returned reference may dangle after the next
// append, since the array can move its elements, so each element is written before another is
// added.
Json& jsonAppend(Json& array) {
    array.push_back(nullptr);
    return array.back();
}
void jsonMakeNull(Json& out) {
    out = nullptr;
}
bool jsonIsNull(const Json& j) {
    return j.is_null();
}

void writeObjectPath(const SceneObject* o, Json& out) {
    if (o)
        out = o->path();
    else
        out = nullptr;
}

std::string indexContext(std::size_t i) {
    return fmt::format("[{}]", i);
}

// Calls nest, and each level puts its place in front. A bad third element of `speeds` starts as
// "expected a number, got true", becomes "[2]: expected a number, got true" and then ".speeds[2]:
// expected a number, got true"; the colon is added only once because the inner text then starts
// with '[' or '.'. Exceptions other than FieldError pass through unchanged.
void withFieldContext(const std::string& where, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const FieldError& e) {
        const std::string inner = e.what();
        const bool nested = !inner.empty() && (inner[0] == '[' || inner[0] == '.');
        throw FieldError(where + (nested ? "" : ": ") + inner);
    }
}

namespace {
// Reads the described fields that the JSON object has. A field without a key keeps its current
// value, and `matched` counts the keys taken so that the caller can detect leftovers.
class JsonFieldLoader : public Describer {
public:
    JsonFieldLoader(const Json& j, FieldReader& r) : json_(j), reader_(r) {}
    std::size_t matched = 0;

protected:
    void visitField(const FieldAccess& f) override {
        auto it = json_.find(f.name);
        if (it == json_.end()) return;
        ++matched;
        withFieldContext(std::string(".") + f.name, [&] { f.type->read(f.pointer, *it, reader_); });
    }

private:
    const Json& json_;
    FieldReader& reader_;
};

// Records fields without touching their values. The entries point into the described instance, so
// they are usable only while it lives and its fields stay in place.
class FieldCollector : public Describer {
public:
    std::vector<FieldAccess> fields;

protected:
    void visitField(const FieldAccess& f) override { fields.push_back(f); }
};
} // namespace

void readDescribedFields(const std::function<void(Describer&)>& describe, const Json& j, FieldReader& r) {
    if (!j.is_object()) wrongType("an object of fields", j);
    JsonFieldLoader loader(j, r);
    describe(loader);
    // With one described field `a`, the object {"a": 1, "b": 2} gives 1 match for 2 keys, and the
    // search reports ".b: no such field". Describing a second time is needed only in this failing
    // case; the fields that matched have already been set by then.
    if (loader.matched != j.size()) {
        // Name the first key that no field took.
        FieldCollector c;
        describe(c);
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const FieldAccess& f : c.fields)
                known = known || it.key() == f.name;
            if (!known) throw FieldError("." + it.key() + ": no such field");
        }
    }
}

void writeDescribedFields(const std::function<void(Describer&)>& describe, Json& out) {
    FieldCollector c;
    describe(c);
    out = Json::object();
    for (const FieldAccess& f : c.fields)
        f.type->write(f.pointer, out[f.name]);
}

// Fields are paired by position, not by name, so both sides must describe the same fields in the
// same order. The destination's type handles both pointers, and a different order would make it
// treat the source field as the wrong type.
void copyDescribedFields(const std::function<void(Describer&)>& describeDst,
                         const std::function<void(Describer&)>& describeSrc, const RefRemap& remap) {
    FieldCollector d, s;
    describeDst(d);
    describeSrc(s);
    // The shorter list sets the limit, so neither is indexed past its end.
    const std::size_t n = std::min(d.fields.size(), s.fields.size());
    for (std::size_t i = 0; i < n; ++i)
        d.fields[i].type->copy(d.fields[i].pointer, s.fields[i].pointer, remap);
}
