// The audio module's scenario commands:
//
//     expect volume V              the listener volume is V (within 1e-4)
//     expect played CLIP [COUNT]   CLIP was played at least once (exactly COUNT times when given), one-shots
//                                  included, counted from the start of the run
#pragma once

class ScenarioRunner;

void registerAudioCommands(ScenarioRunner& runner);
