// MissionObjectiveText: puts the running level's mission text into the Text widget on its own object and
// lets the TypeWriter there type it.
//
// At creation, when `myscript` is set, it takes the TypeWriter of its own object instead and holds it back
// (disabled); before its first frame it sets the widget's text to the level's entry of the mission table
// (scene indices 1 to 42; any other scene keeps the widget's own text) and then enables the typewriter.
// With `myscript` left empty the text simply appears whole. A `myscript` set on an object without a
// TypeWriter is warned about and the text appears whole as well.
#pragma once

#include <string>

#include "missions/TypeWriter.h"

class MissionObjectiveText : public Behaviour {
public:
    Ref<TypeWriter> myscript;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onCreate() override;
    void onStart() override;

    /** The mission text of a level scene (1 to 42), or nullptr for any other scene index. */
    static const char* missionText(int sceneIndex);
};
