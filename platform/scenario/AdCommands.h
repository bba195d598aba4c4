// The ad services' scenario commands (they act on the scripted mode of AdServices):
//
//     ad ready | notready                       rewarded videos are ready and interstitial loads complete,
//                                               or not, from now on
//     ad result failed | skipped | finished     what the following shows report
//
// and expectations on what the services were asked, counted from the start of the run:
//
//     expect ad shown video|interstitial COUNT  that many ads of the kind were put on screen
//     expect ad loads COUNT                     that many interstitial loads were started
#pragma once

class ScenarioRunner;

void registerAdCommands(ScenarioRunner& runner);
