// The registry of behaviour types: what scene files, copies, delayed calls and the runner know of each class.
//
// Each game folder registers its classes in one explicit list (flow/register.cpp, ...):
//
//     void registerFlow(Registry& r) {
//         r.add<GamePlayControl>("GamePlayControl");
//         r.add<GameMenuManager>("GameMenuManager");
//     }
//
// `add` records the name, a factory and which per-frame hooks the class overrides. A class added to an
// object from code without being registered is registered on the spot under its C++ name.
// The free functions below look up a behaviour's fields and operations through its describe().
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Describer.h"
#include "platform/core/SceneObject.h"

struct TypeInfo {
    std::string name;
    std::type_index type;
    std::unique_ptr<Behaviour> (*create)();
    bool hasFrame;
    bool hasPhysicsStep;
    /** PointerHooks bits of the pointer-event hooks the class overrides; noted by every add<T>(). */
    mutable unsigned pointerHooks = 0;
};

class Registry {
public:
    template <class T> const TypeInfo& add(std::string name) {
        static_assert(std::is_base_of_v<Behaviour, T>, "only behaviours are registered");
        const TypeInfo& type = add(
            std::move(name), typeid(T), []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); },
            overridesFrame<T>(), overridesPhysicsStep<T>());
        notePointerHooks(type, pointerHooksOf<T>());
        return type;
    }
    const TypeInfo& add(std::string name, const std::type_info& type, std::unique_ptr<Behaviour> (*create)(),
                        bool hasFrame, bool hasPhysicsStep);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(const std::type_info& type) const;
    /** Every registered type, sorted by name. */
    std::vector<const TypeInfo*> all() const;

    /**
     * A table that a module keeps beside the behaviour types (the animation module's state behaviour types
     * and animatable properties, ...), made on first request; it lives as long as the registry.
     */
    template <class T> T& extension() {
        auto it = extensions_.find(typeid(T));
        if (it == extensions_.end()) it = extensions_.emplace(typeid(T), std::make_shared<T>()).first;
        return *static_cast<T*>(it->second.get());
    }

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, const TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, const TypeInfo*> byType_;
    std::map<std::type_index, std::shared_ptr<void>> extensions_;
};

/** Every field of `b`, in the order its describe() lists them. */
std::vector<FieldAccess> fieldsOf(Behaviour& b);
/** The field `name` of `b`; false when it has none of that name. */
bool findField(Behaviour& b, std::string_view name, FieldAccess& out);

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    OperationFn call;
};
/** The operation `name` of `b`; false when it has none of that name. */
bool findOperation(Behaviour& b, std::string_view name, OperationInfo& out);
/**
 * Calls operation `name` of `b` with `arg`. An int argument is accepted by a float operation and an
 * operation without argument ignores any argument given. Returns false (with a reason in `error`) when
 * the operation doesn't exist or the argument doesn't fit.
 */
bool callOperation(Behaviour& b, std::string_view name, const OpArg& arg = {}, std::string* error = nullptr);
