// The vehicle module's runner commands:
//
//     drive OBJECT TARGET [SECONDS]
//
// drives the vehicle controller on OBJECT (or on an object above or below it) to TARGET with a
// VehicleAutopilot, running frames until the car has stopped within a few units of TARGET or SECONDS of
// scaled time (60 unless given) have passed. It then logs "drive OBJECT: arrived at TARGET" or
// "drive OBJECT: gave up on TARGET" (for `expect log`), and "drive OBJECT: S s, D units from TARGET", and
// takes the autopilot off again.
#pragma once

class ScenarioRunner;

void registerVehicleCommands(ScenarioRunner& runner);
