/*
 * Turns the rules that behaviours report as broken into text lines for one scene, passing a single
 * ContentCheck to each behaviour in turn.
 */
#include "platform/core/ContentCheck.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

// Holds a reference to the caller's list, which must therefore outlive the check.
ContentCheck::ContentCheck(std::string file, std::vector<std::string>& problems)
    : file_(std::move(file)), problems_(problems) {}

void ContentCheck::report(const Behaviour& b, std::string_view field, std::string_view message) {
    std::string line = file_;
    line.append(": ").append(b.object().path()).append(": ").append(b.typeName());
    if (!field.empty()) line.append(".").append(field);
    line.append(": ").append(message);
    problems_.push_back(std::move(line));
    ++count_;
}

bool checkSceneContent(const Scene& scene, const std::string& file, std::vector<std::string>& problems) {
    ContentCheck check(file, problems);
    std::vector<SceneObject*> objects;
    scene.collectObjects(objects);
    for (SceneObject* o : objects)
        for (const auto& b : o->behaviours())
            b->checkContent(check);
    // `problems` may already hold lines of other files, so its size can't decide.
    return check.count() == 0;
}
