/*
 * Registers AudioSource under the type name that scene files use.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"

void registerAudioTypes(Registry& registry) {
    registry.add<AudioSource>("AudioSource");
}
