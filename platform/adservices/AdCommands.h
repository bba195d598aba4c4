// The ad services' scenario commands (they act on the scripted mode of AdServices):
//
//     ad ready | notready                       rewarded videos are ready and interstitial loads complete,
//                                               or not, from now on
//     ad result failed | skipped | finished     what the following shows report
#pragma once

class ScenarioRunner;

void registerAdCommands(ScenarioRunner& runner);
