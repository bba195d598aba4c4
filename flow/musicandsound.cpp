/*
 * Publishes the copy that started last and, on request, sets the listener volume from the stored
 * setting. Nothing here watches that setting, so a change to it needs a call of Sound_on_andOff to
 * take effect through this class.
 */
#include "flow/musicandsound.h"

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "progress/Progress.h"

Ref<musicandsound>& musicandsound::instance(Engine& engine) {
    return engine.slots.get<Ref<musicandsound>>();
}

void musicandsound::describe(Describer& d) {
    d.field("myAudio_source", myAudio_source);
    d.operation("Sound_on_andOff", &musicandsound::Sound_on_andOff);
}

void musicandsound::onStart() {
    instance(engine()) = this;
    myAudio_source = object().get<AudioSource>();
}

void musicandsound::Sound_on_andOff() {
    engine().service<Audio>().setListenerVolume(Progress(store()).soundVolume());
}
