// The behaviours of the demo scene (content/scenes/Demo.json), registered by the shoreline executable.
#pragma once

class Registry;

void registerDemoTypes(Registry& registry);
