// A scenario expectation about what no field describes, a behaviour's own switch:
//
//     expect enabled OBJECT TYPE true|false   the first TYPE component on OBJECT is enabled (its own switch,
//                                             whatever its object's activity), or not
#pragma once

class ScenarioRunner;

void registerInspectCommands(ScenarioRunner& runner);
