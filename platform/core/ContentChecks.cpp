/*
 * Runs each registered rule on the behaviours whose run-time type it was added for, and turns its
 * reports into problem lines.
 */
#include "platform/core/ContentChecks.h"

#include <typeinfo>

#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

void ContentChecks::run(const Scene& scene, const std::string& file,
                        std::vector<std::string>& problems) const {
    if (rules_.empty()) return;
    std::vector<SceneObject*> objects;
    scene.collectObjects(objects);
    for (SceneObject* o : objects)
        for (const auto& b : o->behaviours())
            for (const Rule& rule : rules_) {
                // Types must match exactly: a rule added for a base class is skipped for classes
                // derived from it.
                if (std::type_index(typeid(*b)) != rule.type) continue;
                Report report = [&](const std::string& field, const std::string& problem) {
                    problems.push_back(file + ": " + o->path() + ": " + b->typeName() + "." + field + ": " +
                                       problem);
                };
                rule.check(*b, report);
            }
}
