// SaveNotice: a short notice at the bottom of the screen while the player's progress cannot be saved
// (Engine::savesProgress: the store file cannot be opened or written, or a commit failed: a full disk, a
// read-only folder). It is a canvas of its own,
// kept across scenes and drawn above every other, with one line of text on a dark strip; it hides again as
// soon as a commit succeeds. The widget layer updates it once a frame.
//
//     SaveNotice notice(engine);
//     notice.update();                         // shown or hidden as engine.savesProgress() says
//     notice.shown();                          // true while progress cannot be saved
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

    /** Shows the notice (made on first need) while the store cannot save, hides it otherwise. */
    void update();
    bool shown() const;

private:
    void make();

    Engine& engine_;
    Ref<SceneObject> notice_;
};
