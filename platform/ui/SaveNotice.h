// SaveNotice: a short notice at the bottom of the screen when the player's progress cannot be saved
// (Engine::savesProgress: the store file cannot be opened or written, or a commit failed: a full disk, a
// read-only folder). It shows for `showSeconds` of real time when saving stops working and again at the start
// of each scene while it still does not work, so that it never sits for good over the game's own controls;
// it hides at once when a commit succeeds. It is a canvas of its own, kept across scenes and drawn above
// every other, with one line of text on a dark strip that lets taps through. The widget layer updates it
// once a frame and tells it when a scene starts.
//
//     SaveNotice notice(engine);
//     notice.sceneStarted();                   // at each scene start
//     notice.update();                         // once a frame: shown or hidden
//     notice.shown();                          // true while the player sees it
#pragma once

#include "platform/core/Ref.h"

class Engine;
class SceneObject;

class SaveNotice {
public:
    /** The words the player reads. */
    static constexpr const char* text = "Progress cannot be saved";
    /** The name of the notice's object, kept across scenes. */
    static constexpr const char* objectName = "Save Notice";

    explicit SaveNotice(Engine& engine) : engine_(engine) {}

    /** Seconds the notice stays each time it shows. */
    static constexpr double showSeconds = 6.0;

    /** Shows the notice (made on first need) when it is due, hides it when its time is up or saving works. */
    void update();
    /** A new scene runs: the notice shows again if progress still cannot be saved. */
    void sceneStarted() { sceneStarted_ = true; }
    bool shown() const;

private:
    void make();

    Engine& engine_;
    Ref<SceneObject> notice_;
    bool saving_ = true;        // as of the last update
    bool sceneStarted_ = false; // since the last update
    double shownUntil_ = -1.0;  // unscaled time
};
