// DeveloperControls: whether the developer's test controls of the levels answer: the test clear key C
// (testmanager) and the time-scale keys R and T (takeScreenShot). They are off in the game a player meets
// and on with `shoreline --dev` and in scenario runs. The switch lives in the engine's slots, so every new
// engine starts with the controls off.
//
//     DeveloperControls::enable(engine, true);            // shoreline --dev, shoreline run
//     if (DeveloperControls::enabled(engine()) && input.keyDown(Key::C)) Level_clear();
#pragma once

class Engine;

struct DeveloperControls {
    bool on = false;

    static bool enabled(Engine& engine);
    static void enable(Engine& engine, bool on);
};
