// The input module's scenario commands:
//
//     key KEYNAME     a tap of the key: down in the next frame, up in the frame after ("G", "F10",
//                     "Escape" or "Back", "Return", "Space", "Up", "7", ...)
//     tilt X [Y Z]    the device's acceleration from the next frame on, in g (Y and Z keep their values
//                     when left out)
#pragma once

class ScenarioRunner;

void registerInputCommands(ScenarioRunner& runner);
