// The window's scenario commands:
//
//     capture NAME      writes the current frame as NAME.png into the capture folder when the script runs in
//                       a window (`shoreline run --window`); headless it only records the name
#pragma once

class ScenarioRunner;

void registerWindowCommands(ScenarioRunner& runner);
