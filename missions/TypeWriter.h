// TypeWriter: types the text of the Text widget on its own object letter by letter.
//
// When it starts (for a typewriter held back by MissionObjectiveText: when that one enables it) it takes
// the widget's text as `message`, empties the widget and appends one character at a time, each followed by
// one frame and `letterPause` seconds of scaled time, so typing stops while the game is frozen. With the
// default pause every character takes two frames. A character goes onto whatever the widget shows at that
// moment, so a text set by someone else meanwhile stays in front of the rest.
//
// Characters are UTF-8 code points (a byte that starts no valid sequence counts on its own), so an accented
// letter never shows half-typed. Deactivating the object ends the routine; when the object is shown again
// the typing goes on from the next character, so the widget ends up with the whole message all the same.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

class Text;

class TypeWriter : public Behaviour {
public:
    /** Pause of scaled time after each typed character, on top of one frame. */
    float letterPause = 1e-4f;
    /** The text being typed, taken from the widget when typing starts. */
    std::string message;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onStart() override;
    void onEnable() override;
    void onDisable() override;

    /** The code points of `text` as separate strings, in order. */
    static std::vector<std::string> splitCharacters(const std::string& text);

private:
    Routine TypeText();

    std::vector<std::string> characters_;
    std::size_t next_ = 0; // index of the next character to type
    bool begun_ = false;   // typing has started once
    bool running_ = false; // the routine is alive
};
