// Scenario commands for a finger that stays on the screen across frames (a held stick or pedal):
//
//     touch down X Y | touch down OBJECT [DX DY]   the finger goes down (at a screen point, or at the
//                                                  centre of OBJECT's rectangle moved by DX DY pixels)
//     touch move X Y | touch move OBJECT [DX DY]   it moves there
//     touch up                                     it comes up where it is
//
// Each takes effect at the next frame's input step; no frame runs by itself. Screen points are pixels from
// the lower-left corner, Y up. The finger goes through the Input service, as a real touch does.
#pragma once

class ScenarioRunner;

void registerTouchCommands(ScenarioRunner& runner);
