// ShoreCheck: the rule of land and sea for a level driven by a road vehicle, which `shoreline check`
// applies with the other level rules (LevelCheck). Where the level has a sea (its object named "ocean"), a
// road vehicle that leaves the land must not drive on under the water:
//
// - the vehicle template carries an enabled SinkInSea beside its VehicleController, so that going into the
//   sea sinks the vehicle and ends the run;
// - its start point and every goal stand on land where the vehicle is not lost to the sea (the ground
//   under them, found by a ray from above, lies higher than SinkInSea's depth under the surface, with half
//   a metre to spare).
//
// Each broken rule is one line in the loader's form: "FILE: PATH: WHAT: PROBLEM".
#pragma once

#include <string>
#include <vector>

class Engine;
class SceneObject;

/**
 * Applies the rule to the level running in `engine`, whose road vehicle template is `vehicle`, placed at
 * `start` (may be absent) and driven to `goals`. Returns the number of lines added to `problems`.
 */
int checkShore(Engine& engine, const std::string& file, const SceneObject& vehicle, const SceneObject* start,
               const std::vector<SceneObject*>& goals, std::vector<std::string>& problems);
