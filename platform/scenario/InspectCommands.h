// Scenario expectations about what no field describes: a behaviour's own switch and an object's scale.
//
//     expect enabled OBJECT TYPE true|false   the first TYPE component on OBJECT is enabled (its own switch,
//                                             whatever its object's activity), or not
//     expect scale OBJECT X Y Z [TOLERANCE]   the object's local scale is X Y Z within 1e-4 (or TOLERANCE)
#pragma once

class ScenarioRunner;

void registerInspectCommands(ScenarioRunner& runner);
