// The runner's commands for what a window adds: `capture NAME` (the current frame as NAME.png when a window
// draws, only the name headless) and `focus true|false` (the app gaining or losing the player's attention).
#pragma once

class ScenarioRunner;

void registerWindowCommands(ScenarioRunner& runner);
