// Scenario expectations about a behaviour's own switch, which no field describes:
//
//     expect enabled OBJECT TYPE true|false   the first TYPE component on OBJECT is enabled (its own switch,
//                                             whatever its object's activity), or not
#pragma once

class ScenarioRunner;

void registerBehaviourCommands(ScenarioRunner& runner);
