// The window's scenario commands:
//
//     capture NAME      writes the current frame as NAME.png into the capture folder when the script runs in
//                       a window (`shoreline run --window`); headless it only records the name
//     focus true|false  the app gains or loses the player's attention, as when the window is switched away
//                       (behaviours hear onFocusChanged in the next frame)
#pragma once

class ScenarioRunner;

void registerWindowCommands(ScenarioRunner& runner);
