// The animation module's scenario expectations:
//
//     expect state OBJECT NAME              the first layer of the Animator on OBJECT is in state NAME (its
//                                           current state: the source while a transition runs)
//     expect parameter OBJECT NAME VALUE    the animator's parameter NAME is VALUE: true/false for a bool, a
//                                           number (within 1e-4) for a float
#pragma once

class ScenarioRunner;

void registerAnimCommands(ScenarioRunner& runner);
