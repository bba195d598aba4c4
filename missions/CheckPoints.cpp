/*
 * Runs an ordered chain of checkpoints through `counter`, the index of the current one. onStart
 * arms the first; each ordinary pass then moves the counter, updates the icons and arms the next.
 * `stopUpdating` closes the chain after the last ordinary pass, and driveGoal reads the same state
 * to tell a driver where to go.
 */
#include "missions/CheckPoints.h"

#include <fmt/format.h>

#include "missions/Checkpoint.h"
#include "platform/core/ContentCheck.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"

static const glm::vec4 pureGreen{0.0f, 1.0f, 0.0f, 1.0f};

static void tint(const Ref<SceneObject>& icon) {
    if (!icon) return;
    if (Image* image = icon->get<Image>()) image->color = pureGreen;
}

void CheckPoints::describe(Describer& d) {
    d.field("checkPoints", checkPoints);
    d.field("counter", counter);
    d.field("greenMaterial", greenMaterial);
    d.field("RedMaterial", RedMaterial);
    d.field("stopUpdating", stopUpdating);
    d.field("Mid_level_point", Mid_level_point);
    d.field("levelClear", levelClear);
    d.field("checkPointsIcons", checkPointsIcons);
    d.operation("CheckPointsEnter", &CheckPoints::CheckPointsEnter);
    d.operation("Last_Check_point", &CheckPoints::Last_Check_point);
    d.operation("Mid_level_point_ftn", &CheckPoints::Mid_level_point_ftn);
}

void CheckPoints::checkContent(ContentCheck& check) {
    if (checkPoints.empty()) check.report(*this, "checkPoints", "the chain has no checkpoints");
    // Icons and checkpoints are paired by index, so the lists should be equally long.
    if (checkPointsIcons.size() != checkPoints.size())
        check.report(*this, "checkPointsIcons",
                     fmt::format("{} icons for {} checkpoints", checkPointsIcons.size(), checkPoints.size()));
    for (std::size_t i = 0; i < checkPoints.size(); ++i) {
        const SceneObject* c = checkPoints[i].get();
        const std::string where = fmt::format("checkPoints[{}]", i);
        if (!c) {
            check.report(*this, where, "no checkpoint set");
            continue;
        }
        // Comparing only with earlier entries reports each pair once; a checkpoint listed three
        // times gives three lines.
        for (std::size_t j = 0; j < i; ++j)
            if (checkPoints[j].get() == c)
                check.report(*this, where, fmt::format("{} is listed twice (also at [{}])", c->path(), j));
        if (!c->get<Checkpoint>()) check.report(*this, where, c->path() + " carries no Checkpoint");
        if (!markerOf(c)) check.report(*this, where, c->path() + " has no marker mesh");
    }
}

Renderer* CheckPoints::markerOf(const SceneObject* checkpoint) {
    return checkpoint ? checkpoint->getInChildren<MeshRenderer>(true) : nullptr;
}

// The range test matters because advance() can leave `counter` one past the last checkpoint.
void CheckPoints::setMarker(int index, const MaterialHandle& material) {
    if (index < 0 || index >= static_cast<int>(checkPoints.size())) return;
    if (Renderer* marker = markerOf(checkPoints[index].get())) marker->setMaterial(material);
}

// Gives a goal only while the chain is open and the current checkpoint is both armed and active.
// On false, `goal` is left untouched.
bool CheckPoints::driveGoal(DriveGoal& goal) const {
    if (stopUpdating || counter < 0 || counter >= static_cast<int>(checkPoints.size())) return false;
    const SceneObject* armed = checkPoints[static_cast<std::size_t>(counter)].get();
    const Checkpoint* cp = armed ? armed->get<Checkpoint>() : nullptr;
    if (!cp || !cp->clearCheckPoint || !armed->activeInHierarchy()) return false;
    goal = DriveGoal::at(*armed, triggerRadius(*armed, 2.0f));
    return true;
}

// Progress is reset here, so values the scene sets for `counter` and `stopUpdating` do not survive
// the start.
void CheckPoints::onStart() {
    stopUpdating = false;
    counter = 0;
    if (levelClear) levelClear->setActive(false);
    if (checkPoints.empty()) {
        logWarning(fmt::format("{}: the checkpoint chain has no checkpoints", object().path()));
        return;
    }
    const Renderer* marker = markerOf(checkPoints[0].get());
    logInfo(marker ? marker->object().name : "no marker");
    if (!checkPointsIcons.empty()) tint(checkPointsIcons[0]);
    arm(0, false);
}

// Moves the counter first, so the checkpoint just passed is `counter` - 1. Going from 0 to 1 tints
// icon 1 and hides icon 0; after the last checkpoint there is no next icon to tint and only the
// old one is hidden.
void CheckPoints::advance() {
    ++counter;
    if (counter < static_cast<int>(checkPointsIcons.size())) tint(checkPointsIcons[counter]);
    const int passed = counter - 1;
    if (passed >= 0 && passed < static_cast<int>(checkPointsIcons.size()) && checkPointsIcons[passed])
        checkPointsIcons[passed]->setActive(false);
}

// Rewrites the flag and marker of every checkpoint rather than just the two that change, so
// exactly index `k` ends up armed. A `k` past the end arms none.
void CheckPoints::arm(int k, bool logNames) {
    const SceneObject* armed = k < static_cast<int>(checkPoints.size()) ? checkPoints[k].get() : nullptr;
    for (int j = 0; j < static_cast<int>(checkPoints.size()); ++j) {
        if (logNames) logInfo(armed ? armed->name : "");
        if (!checkPoints[j]) continue;
        if (Checkpoint* c = checkPoints[j]->get<Checkpoint>()) c->clearCheckPoint = j == k;
        setMarker(j, j == k ? greenMaterial : RedMaterial);
    }
}

// With three checkpoints, the pass at counter 2 reveals `levelClear`, turns the marker red and
// closes the chain. advance() still runs to hide the last icon, which takes the counter to 3, and
// arm() is skipped. Later calls return at the first test.
void CheckPoints::CheckPointsEnter() {
    logInfo("CounterCall");
    if (stopUpdating) return;
    if (counter == static_cast<int>(checkPoints.size()) - 1) {
        if (levelClear) levelClear->setActive(true);
        setMarker(counter, RedMaterial);
        stopUpdating = true;
    }
    advance();
    if (stopUpdating) return;
    arm(counter, true);
}

void CheckPoints::Last_Check_point() {
    if (levelClear) levelClear->setActive(true);
    // The marker must be reset before advance(), while `counter` still points at the checkpoint
    // being passed.
    setMarker(counter, RedMaterial);
    advance();
}

// Moves the counter and icons on without calling arm(), so the clearCheckPoint flags stay as they
// were.
void CheckPoints::Mid_level_point_ftn() {
    if (Mid_level_point) Mid_level_point->setActive(true);
    setMarker(counter, RedMaterial);
    advance();
}
