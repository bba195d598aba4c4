// TransformCheck: the world placement of every object of a loaded scene, for `shoreline check`. The loader
// already refuses a placement that does not fit a float; the check also refuses one that fits but is absurd
// for the game's world: a world position farther than `maxWorldDistance` from the origin on any axis, or a
// world scale above `maxWorldScale` on any axis (a chain of parents' scales multiplies up).
//
//     content/scenes/levels/Level3.json: /Start: transform: world position (3e+38, 0, 0) lies beyond 1e+06
#pragma once

#include <string>
#include <vector>

class Engine;

inline constexpr float maxWorldDistance = 1e6f;
inline constexpr float maxWorldScale = 1e6f;

/** Checks the running scene and the objects kept across scenes; returns the number of objects refused. */
int checkTransforms(Engine& engine, const std::string& file, std::vector<std::string>& problems);
