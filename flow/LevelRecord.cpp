/*
 * Times a run by polling the GamePlayControl on the same object. Each frame adds its delta to
 * runTime until one of the controller's latches is set: a clear leads to record, which stores the
 * result and fills the panel texts, while a game over just stops the clock. Either way the frames
 * that follow do nothing.
 */
#include "flow/LevelRecord.h"

#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/scene/SceneManager.h"
#include "progress/BestTimes.h"

void LevelRecord::describe(Describer& d) {
    d.field("twoStarTime", twoStarTime);
    d.field("threeStarTime", threeStarTime);
    d.field("runTimeText", runTimeText);
    d.field("bestTimeText", bestTimeText);
    d.field("starRow", starRow);
    d.field("runTime", runTime);
    d.field("stars", stars);
    d.field("newBest", newBest);
}

void LevelRecord::onStart() {
    // Without a controller on this object onFrame returns at once, so nothing is timed or
    // recorded.
    control_ = Ref<GamePlayControl>(object().get<GamePlayControl>());
    runTime = 0.0f;
    stars = 0;
    newBest = recorded = over_ = false;
}

bool LevelRecord::running() const {
    if (recorded || over_ || !control_ || control_->levelIsClear || control_->gameIsOver) return false;
    return !(control_->animatedMission && GamePlayControl::animPlaying(engine()));
}

void LevelRecord::onFrame() {
    if (recorded || over_ || !control_) return;
    // The controller has decided the run: the same moment its panels and rewards go by.
    if (control_->levelIsClear) {
        record();
        return;
    }
    if (control_->gameIsOver) {
        over_ = true;
        return;
    }
    // The same test by which the controller holds its countdown, so the opening costs neither
    // clock any time.
    if (control_->animatedMission && GamePlayControl::animPlaying(engine())) return;
    runTime += time().deltaTime();
}

void LevelRecord::record() {
    // Set first, so that a run is stored once although levelIsClear stays true.
    recorded = true;
    const int scene = engine().service<SceneManager>().activeIndex();
    // Best times are kept per scene index.
    const BestTimes::Clear c = BestTimes(store()).recordClear(scene, runTime, twoStarTime, threeStarTime);
    stars = c.stars;
    newBest = c.newBest;
    char run[32], best[32];
    if (runTimeText) runTimeText->text = fmt::format("Time {}", BestTimes::formatTime(runTime, run));
    if (bestTimeText)
        bestTimeText->text = c.newBest ? fmt::format("New best {}", BestTimes::formatTime(c.best, best))
                                       : fmt::format("Best {}", BestTimes::formatTime(c.best, best));
    if (starRow) starRow->show(stars);
}
