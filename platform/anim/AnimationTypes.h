// AnimationTypes: the animation module's tables beside the behaviour types of a registry: the properties
// that clip curves may key (AnimatedProperty.h) and the state behaviour types that controllers may name
// (StateBehaviour.h). Modules and game folders fill them when they register their components, so that
// scene files are checked against them as they load:
//
//     void registerMissions(Registry& r) {
//         r.add<CrowdController>("CrowdController");
//         animationTypes(r).addStateBehaviour<HidingMachineBehaviour>("HidingMachineBehaviour");
//     }
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatedProperty.h"
#include "platform/anim/StateBehaviour.h"

class Registry;

class AnimationTypes {
public:
    /** Starts with the built-in properties. */
    AnimationTypes();

    /** Adds a property, or replaces the one of the same name. */
    void addProperty(AnimatedProperty property);
    const AnimatedProperty* findProperty(std::string_view name) const;
    /**
     * The property `name`: a table entry, or "Type.field" for a described field of a registered component
     * type. False with the reason in `error` when there is no such property.
     */
    bool resolveProperty(std::string_view name, Registry& registry, AnimatedProperty& out,
                         std::string& error) const;

    template <class T> void addStateBehaviour(std::string name) {
        static_assert(std::is_base_of_v<StateBehaviour, T>, "only state behaviours are registered here");
        addStateBehaviour(StateBehaviourType{
            std::move(name), []() -> std::unique_ptr<StateBehaviour> { return std::make_unique<T>(); }});
    }
    void addStateBehaviour(StateBehaviourType type);
    const StateBehaviourType* findStateBehaviour(std::string_view name) const;

private:
    std::map<std::string, AnimatedProperty, std::less<>> properties_;
    std::map<std::string, std::unique_ptr<StateBehaviourType>, std::less<>> stateBehaviours_;
};

/** The animation types of `registry` (made on first use). */
AnimationTypes& animationTypes(Registry& registry);
