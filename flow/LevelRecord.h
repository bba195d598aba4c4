// LevelRecord: the time of this run of a level, its stars and the level's best time, kept in the stored
// settings (progress/BestTimes.h) and shown on the level-clear panel.
//
// It sits beside the level's GamePlayControl and counts game time while the level runs: from the first
// frame (on a level with an opening, from the end of the opening) until the controller starts its
// level-clear sequence or its game over. On the clear it records the time, the stars and a new best, and
// sets the panel's texts and stars, which the panel shows when it comes up a second later.
//
//     "LevelRecord": {"twoStarTime": 62, "threeStarTime": 41,
//                     "runTimeText": "./LevelClear/Record/RunTime", "bestTimeText":
//                     "./LevelClear/Record/Best", "starRow": "./LevelClear/Record/Stars"}
#pragma once

#include "flow/GamePlayControl.h"
#include "flow/StarRow.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

class LevelRecord : public Behaviour {
public:
    /** A clear within this many seconds earns a second star, within `threeStarTime` a third. */
    float twoStarTime = 0.0f;
    float threeStarTime = 0.0f;
    Ref<Text> runTimeText;
    Ref<Text> bestTimeText;
    Ref<StarRow> starRow;

    /** Game seconds of this run so far. */
    float runTime = 0.0f;
    /** Set at the clear: the stars it earned and whether it set the level's best time. */
    int stars = 0;
    bool newBest = false;
    bool recorded = false;

    /** The run is on: its time is being counted (not yet cleared or over, no opening playing). */
    bool running() const;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;

private:
    void record();

    Ref<GamePlayControl> control_;
    bool over_ = false;
};
