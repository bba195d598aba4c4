// The audio module's components, by the names scene files use: AudioSource.
#pragma once

class Registry;

void registerAudioTypes(Registry& registry);
