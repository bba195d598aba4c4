// RunReplay: the game's side of recorded runs: what a run ended with, and `shoreline replay FILE`.
//
// The end state is a few lines a player would recognise: the scene, the frames and game time played, the
// gameplay flags, the countdown, where the player's vehicle stands and the coins. A recording keeps them
// with the hash of its trace; a replay prints its own and says whether both match.
//
//     shoreline replay Level7.replay
//     scene Level7 (7)
//     3190 frames, 53.167 s of game time
//     levelClear true, gameOver false
//     ...
//     trace 5f0c3a1e9b2d4c77: the same as the recording
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class Engine;

/** The end state of the run in `engine`, one line each. */
std::vector<std::string> describeRunEnd(Engine& engine, long frames);

/**
 * Replays the recording at `path` in an engine from `makeEngine` (seeded and stored as the recording
 * says); prints its end state and the hash of its trace. 0 when both match the recording, 1 when they do
 * not or the file cannot be read or is of another version (with the reason on `err`).
 */
int replayRecordedRun(const std::function<std::unique_ptr<Engine>()>& makeEngine, const std::string& path,
                      std::ostream& out, std::ostream& err);

/** Writes `text` to `path` through a file beside it, so that a reader never sees half of it. */
bool writeFileWhole(const std::string& path, const std::string& text, std::string& error);
/** The whole of the file at `path`; false with the reason in `error`. */
bool readFileWhole(const std::string& path, std::string& text, std::string& error);
