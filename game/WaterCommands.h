// The water craft's scenario expectation:
//
//     expect stick X Y [TOLERANCE]    the steering stick's process-wide value (JoyStick::inputVector) is
//                                     (X, Y), within 1e-4 (or TOLERANCE) per component
#pragma once

class ScenarioRunner;

void registerWaterCommands(ScenarioRunner& runner);
