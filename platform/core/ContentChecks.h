// ContentChecks: rules on the values of a behaviour's fields that scene data should keep but that a scene
// may still load without (the behaviour copes, yet the scene is surely wrong). `shoreline check` runs them
// on every scene it validates and reports each broken rule as one line, in the form of a load error.
//
// A game folder adds its rules next to its types, through the registry:
//
//     r.extension<ContentChecks>().add<CameraController>([](CameraController& c, ContentChecks::Report&
//     report) {
//         if (!(c.maximumDistance > 0.0f)) report("maximumDistance", "must be more than 0");
//     });
#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

class Behaviour;
class Scene;

class ContentChecks {
public:
    /** Reports one broken rule: the field and what is wrong with it. */
    using Report = std::function<void(const std::string& field, const std::string& problem)>;

    template <class T, class F> void add(F check) {
        rules_.push_back(
            {typeid(T), [check](Behaviour& b, Report& report) { check(static_cast<T&>(b), report); }});
    }

    /** Runs every rule on the behaviours of `scene`; lines "FILE: PATH: TYPE.FIELD: PROBLEM" go to
     * `problems`. */
    void run(const Scene& scene, const std::string& file, std::vector<std::string>& problems) const;

private:
    struct Rule {
        std::type_index type;
        std::function<void(Behaviour&, Report&)> check;
    };
    std::vector<Rule> rules_;
};
