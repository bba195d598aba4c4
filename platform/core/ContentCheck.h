// ContentCheck: rules that a behaviour class states about its own scene data, checked by `shoreline check`.
//
// The scene loader already refuses data that does not fit a field (a wrong kind of value, a dangling
// reference). What a class needs beyond that (lists of matching length, a child that carries a certain
// behaviour, a number above zero) it states by overriding Behaviour::checkContent, which the check calls on
// every behaviour of a built scene that nothing has brought to life (no onCreate has run; fields hold what
// the file gave them and references are resolved). Each broken rule is one line naming the file, the
// object path and the field, in the loader's own format:
//
//     void CheckPoints::checkContent(ContentCheck& check) {
//         if (checkPointsIcons.size() != checkPoints.size())
//             check.report(*this, "checkPointsIcons", fmt::format("{} icons for {} checkpoints", ...));
//     }
//
//     content/scenes/levels/Level5.json: /Course: CheckPoints.checkPointsIcons: 2 icons for 3 checkpoints
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Behaviour;
class Scene;

class ContentCheck {
public:
    /** Checks for the file `file` (its display name); problems are appended to `problems`. */
    ContentCheck(std::string file, std::vector<std::string>& problems);

    /** One broken rule of `b`'s data, about its field `field` (empty when the rule is about the object). */
    void report(const Behaviour& b, std::string_view field, std::string_view message);
    /** Rules broken so far through this check. */
    std::size_t count() const { return count_; }

private:
    std::string file_;
    std::vector<std::string>& problems_;
    std::size_t count_ = 0;
};

/** Runs checkContent of every behaviour of every object in `scene`; true when no rule was broken. */
bool checkSceneContent(const Scene& scene, const std::string& file, std::vector<std::string>& problems);
