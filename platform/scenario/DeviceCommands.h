// The device module's scenario expectations:
//
//     expect url "ADDRESS"              the last address opened in the browser is ADDRESS
//     expect screenshot "FILE" W H      a screenshot named FILE was asked for, last at W x H pixels
#pragma once

class ScenarioRunner;

void registerDeviceCommands(ScenarioRunner& runner);
