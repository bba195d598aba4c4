/*
 * Adds a script command that sets a gameplay flag and an expectation that compares one, then
 * registers the water commands. Both go through one lookup from name to flag, so they accept the
 * same three names.
 */
#include "game/GameCommands.h"
#include "game/WaterCommands.h"

#include "flow/GamePlayControl.h"
#include "platform/scenario/ScenarioRunner.h"

#include <fmt/format.h>

namespace {
// The result is a reference to the engine's own flag, which lets the command assign through it. An
// unknown name is an error in the script, thrown as ScenarioError, unlike an unmet expectation,
// which is a ScenarioFailure.
bool& gameplayFlag(ScenarioRunner& runner, const std::string& name) {
    if (name == "levelClear") return GamePlayControl::levelClear(runner.engine());
    if (name == "gameOver") return GamePlayControl::gameOver(runner.engine());
    if (name == "animPlaying") return GamePlayControl::animPlaying(runner.engine());
    throw ScenarioError("unknown gameplay flag " + name + " (levelClear, gameOver or animPlaying)");
}
} // namespace

void registerGameCommands(ScenarioRunner& runner) {
    runner.addCommand("flag", "flag levelClear|gameOver|animPlaying true|false",
                      [](ScenarioRunner& r, const ScenarioRunner::Args& a) {
                          // The argument count is checked first because the next line indexes both
                          // arguments.
                          r.requireArgs(a, 2, 2);
                          gameplayFlag(r, a[0]) = ScenarioRunner::parseBool(a[1]);
                      });
    runner.addExpectation("flag", "expect flag levelClear|gameOver|animPlaying true|false",
                          [](ScenarioRunner& r, const ScenarioRunner::Args& a) {
                              r.requireArgs(a, 2, 2);
                              const bool want = ScenarioRunner::parseBool(a[1]);
                              const bool got = gameplayFlag(r, a[0]);
                              if (got != want)
                                  throw ScenarioFailure(
                                      fmt::format("expected {} {}, got {}", a[0], want, got));
                          });
    registerWaterCommands(runner);
}
