/*
 * Keeps the table of behaviour types and reaches a behaviour's fields and operations by name.
 * Types are indexed both by name and by C++ type, and the two maps point at the same TypeInfo. The
 * lookup functions run the behaviour's own describe() with a Collector, whose non-null pointers
 * choose what is gathered. callOperation() builds on findOperation(), fits the argument and then
 * runs the call under the world's guard.
 */
#include "platform/core/Registry.h"

#include "platform/core/World.h"

#include <algorithm>
#include <stdexcept>

const TypeInfo& Registry::add(std::string name, const std::type_info& type,
                              std::unique_ptr<Behaviour> (*create)(), bool hasFrame, bool hasPhysicsStep) {
    // Registering a type again under its own name is harmless and returns the first entry; the
    // hook flags passed the second time are ignored.
    if (auto it = byType_.find(type); it != byType_.end()) {
        if (it->second->name != name)
            throw std::logic_error("behaviour type registered twice, as " + it->second->name + " and " +
                                   name);
        return *it->second;
    }
    if (byName_.count(name)) throw std::logic_error("two behaviour types registered as " + name);
    // Each TypeInfo has its own allocation, so the pointers in both maps and the references handed
    // out stay valid when types_ grows.
    types_.push_back(
        std::make_unique<TypeInfo>(TypeInfo{name, std::type_index(type), create, hasFrame, hasPhysicsStep}));
    const TypeInfo* t = types_.back().get();
    byName_[t->name] = t;
    byType_.emplace(std::type_index(type), t);
    return *t;
}

void notePointerHooks(const TypeInfo& type, unsigned bits) {
    type.pointerHooks = bits;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() const {
    std::vector<const TypeInfo*> out;
    // The map iterates in key order, which is what sorts the result by name.
    for (const auto& [name, t] : byName_)
        out.push_back(t);
    return out;
}

namespace {
class Collector : public Describer {
public:
    std::vector<FieldAccess>* fields = nullptr;
    std::string_view wanted;
    FieldAccess* found = nullptr;
    OperationInfo* op = nullptr;
    bool hit = false;

protected:
    void visitField(const FieldAccess& f) override {
        if (fields) fields->push_back(f);
        // The first match wins: once hit is set, a later field of the same name can't overwrite
        // the result.
        if (found && !hit && wanted == f.name) {
            *found = f;
            hit = true;
        }
    }
    bool wantsOperation(const char* name) override { return op && !hit && wanted == name; }
    // Uses op unchecked, so it must be called only after wantsOperation() has returned true.
    void visitOperation(const char* name, ArgKind arg, OperationFn fn) override {
        op->name = name;
        op->arg = arg;
        op->call = std::move(fn);
        hit = true;
    }
};
} // namespace

std::vector<FieldAccess> fieldsOf(Behaviour& b) {
    std::vector<FieldAccess> out;
    Collector c;
    c.fields = &out;
    b.describe(c);
    return out;
}

bool findField(Behaviour& b, std::string_view name, FieldAccess& out) {
    Collector c;
    c.wanted = name;
    c.found = &out;
    b.describe(c);
    return c.hit;
}

bool findOperation(Behaviour& b, std::string_view name, OperationInfo& out) {
    Collector c;
    c.wanted = name;
    c.op = &out;
    b.describe(c);
    return c.hit;
}

bool callOperation(Behaviour& b, std::string_view name, const OpArg& arg, std::string* error) {
    OperationInfo op;
    if (!findOperation(b, name, op)) {
        if (error) *error = b.typeName() + " has no operation " + std::string(name);
        return false;
    }
    // Works on a copy because the Int to Float conversion changes the argument: an Int 3 reaches a
    // Float operation as 3.0f. No other mismatch is converted, so a Float given to an Int
    // operation is refused.
    OpArg given = arg;
    if (op.arg != ArgKind::None && op.arg != given.kind) {
        if (op.arg == ArgKind::Float && given.kind == ArgKind::Int) {
            given.floatValue = static_cast<float>(given.intValue);
            given.kind = ArgKind::Float;
        } else {
            if (error)
                *error = b.typeName() + "." + std::string(name) + " takes " + argKindName(op.arg) + ", not " +
                         argKindName(given.kind);
            return false;
        }
    }
    // An operation that takes no argument still receives the given one unchanged. A false result
    // from guard is reported as a throw.
    if (!b.world().guard(b, name, [&] { op.call(b, given); })) {
        if (error) *error = b.typeName() + "." + std::string(name) + " threw";
        return false;
    }
    return true;
}
