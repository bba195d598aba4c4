// Scenario-runner commands of the game itself: the process-wide gameplay flags, which levels and the
// failure triggers set, can be set and checked by scripts.
//
//     flag levelClear true
//     expect flag gameOver false
#pragma once

class ScenarioRunner;

void registerGameCommands(ScenarioRunner& runner);
