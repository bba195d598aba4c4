// The widget layer's scenario commands: a player's taps and drags on the screen.
//
//     tap X Y                       finger down at a screen point, up one frame later
//     drag X1 Y1 X2 Y2 SECONDS      finger down, moved in a straight line one step per frame, then up
//     press OBJECT                  a tap at the centre of OBJECT's rectangle, which must be a Button that
//                                   takes it (active, interactable, in front and not under a blocking group)
//
// Screen points are pixels from the lower-left corner, Y up. The finger goes through the Input service,
// as a real touch does, so behaviours reading the pointer see it too.
#pragma once

class ScenarioRunner;

void registerUiCommands(ScenarioRunner& runner);
