// LevelCheck: the rules a level scene must keep beyond what its file and its behaviours' own checks see,
// because they need the level's world in place: its ground, its props and its sea in the physics world.
// `shoreline check` loads every level scene of the build list and applies them:
//
// - the level has one GamePlayControl with its four panels, a `level_int` that fits its scene index, a
//   `LevelPrice` above 0 and, when timed, a `levelTime` above 0; a LevelRecord beside it with star times
//   (the second star's above 0, the third star's no longer); and a mission briefing (a
//   MissionObjectiveText on a text);
// - its PlayerControl has a vehicle template, a road vehicle (VehicleController) or a water craft (JetSki);
// - every checkpoint, zone and destination can be reached by that vehicle: a ray from above meets the
//   ground (an object tagged "Terrain") right under a road vehicle's goal, or open water under a water
//   craft's, never a prop first (the goal would lie inside a solid);
// - a water level's course, the straight legs from the start over its goals, keeps over water deeper than
//   the craft's `minY`;
// - every level-clear zone fits the vehicle with a metre to spare on each side.
//
// Besides, `check` plays every level with the playtest's autopilot: its clear must earn three stars.
//
// Each broken rule is one line in the loader's form: "FILE: PATH: WHAT: PROBLEM".
#pragma once

#include <string>
#include <vector>

class Engine;
struct PlaytestResult;

/**
 * Applies the rules to the level running in `engine` (loaded, one frame run); `file` names it in the
 * lines added to `problems`. Returns the number of rules broken.
 */
int checkLevel(Engine& engine, const std::string& file, std::vector<std::string>& problems);

/**
 * The third star must be within the autopilot's reach: `run` is the level's playtest; a line is added when
 * it did not clear the level with three stars. Returns the number of rules broken (0 or 1).
 */
int checkAutopilotStars(const PlaytestResult& run, const std::string& file,
                        std::vector<std::string>& problems);
