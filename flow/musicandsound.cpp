#include "flow/musicandsound.h"

#include "platform/audio/Audio.h"
#include "platform/runtime/Engine.h"
#include "platform/store/StoredSettings.h"

Ref<musicandsound> musicandsound::instance;

void musicandsound::describe(Describer& d) {
    d.field("myAudio_source", myAudio_source);
    d.operation("Sound_on_andOff", &musicandsound::Sound_on_andOff);
}

void musicandsound::onStart() {
    instance = this;
    myAudio_source = object().get<AudioSource>();
}

void musicandsound::Sound_on_andOff() {
    engine().service<Audio>().setListenerVolume(store().getInt("musicbool") == 1 ? 1.0f : 0.0f);
}
