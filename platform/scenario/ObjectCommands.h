// Scenario-runner commands that change the scene's objects from a script and check their placement, plus
// two checks of what the game asked of the device and of the ad service:
//
//     destroy /Course/Gate              tag Crate Player              add Crate Ring
//     instantiate prefabs/vehicles/Car.json 0 0.6 0 90
//     expect rotation /Car 0 90 0       expect scale /Car 1 1 1       expect nolog "CounterCall"
//     expect indicator on               expect ad requested rewardedVideo
//
// docs/scenarios.md lists them with the rest of the language.
#pragma once

class ScenarioRunner;

void registerObjectCommands(ScenarioRunner& runner);
