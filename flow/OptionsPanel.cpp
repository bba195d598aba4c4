/*
 * Keeps the player's choices in the stored settings and treats the store as the only source of
 * truth. A button handler writes its key, has the value applied, and calls refresh to rebuild the
 * labels from what was stored. Volumes and display preferences are applied together by
 * applyStored, while the controls go straight to a running level through useControls.
 */
#include "flow/OptionsPanel.h"

#include "flow/GamePlayControl.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "progress/Progress.h"

#include <algorithm>
#include <fmt/format.h>

namespace {
// A missing key means full volume, and a stored value out of range is pulled back in: 140 reads as
// 100.
int storedVolume(StoredSettings& store, const char* key) {
    return std::clamp(store.getInt(key, 100), 0, 100);
}
} // namespace

void OptionsPanel::describe(Describer& d) {
    d.field("panel", panel);
    d.field("musicText", musicText);
    d.field("effectsText", effectsText);
    d.field("qualityText", qualityText);
    d.field("frameRateText", frameRateText);
    d.field("controlsText", controlsText);
    d.operation("Open", &OptionsPanel::Open);
    d.operation("Close", &OptionsPanel::Close);
    d.operation("MusicDown", &OptionsPanel::MusicDown);
    d.operation("MusicUp", &OptionsPanel::MusicUp);
    d.operation("EffectsDown", &OptionsPanel::EffectsDown);
    d.operation("EffectsUp", &OptionsPanel::EffectsUp);
    d.operation("ToggleQuality", &OptionsPanel::ToggleQuality);
    d.operation("ToggleFrameRate", &OptionsPanel::ToggleFrameRate);
    d.operation("NextControls", &OptionsPanel::NextControls);
}

void OptionsPanel::applyStored(Engine& engine) {
    StoredSettings& store = engine.store();
    Audio& audio = engine.service<Audio>();
    audio.setMusicVolume(static_cast<float>(storedVolume(store, ProgressKeys::optMusicVolume)) / 100.0f);
    audio.setEffectsVolume(static_cast<float>(storedVolume(store, ProgressKeys::optEffectsVolume)) / 100.0f);
    Device& device = engine.service<Device>();
    // Only a stored 0 means low quality; a missing key or another number means high, as the label
    // in refresh also has it.
    device.setLowQuality(store.getInt(ProgressKeys::optQuality, 1) == 0);
    device.setFrameRate(store.getInt(ProgressKeys::optFrameRate, 60));
}

int OptionsPanel::storedControls(Engine& engine) {
    const int mode = engine.store().getInt(ProgressKeys::optControlMode, 1);
    // Anything outside 1 to 3 falls back to the buttons, so useControls gets a mode it can reach.
    return mode >= 1 && mode <= 3 ? mode : 1;
}

const char* OptionsPanel::controlsName(int mode) {
    return mode == 2 ? "Steering wheel" : mode == 3 ? "Tilt" : "Buttons";
}

void OptionsPanel::onStart() {
    // Applied even if the player never opens the panel.
    applyStored(engine());
    refresh();
}

void OptionsPanel::onFrame() {
    if (!panel || !panel->activeSelf()) return;
    if (engine().service<Device>().desktop() && engine().service<Input>().keyDown(Key::Escape)) {
        Close();
        // Remembered because the panel is already closed when holdsEscape is asked later in this
        // frame.
        escapeFrame_ = time().frameCount();
    }
}

bool OptionsPanel::holdsEscape() const {
    // The level's controller asks this in its own onFrame. The two halves cover both orders of the
    // calls: the panel is still open if the controller runs first, and the frame number matches if
    // the panel runs first. Otherwise one press would close the options and also resume the level.
    return (panel && panel->activeSelf()) || escapeFrame_ == time().frameCount();
}

void OptionsPanel::Open() {
    refresh();
    if (panel) panel->setActive(true);
}

void OptionsPanel::Close() {
    if (panel) panel->setActive(false);
}

void OptionsPanel::changeVolume(const char* key, int delta) {
    // Clamped before and after the step: 95 plus 10 is stored as 100, and the next press down
    // gives 90.
    store().setInt(key, std::clamp(storedVolume(store(), key) + delta, 0, 100));
    applyStored(engine());
    refresh();
}

void OptionsPanel::MusicDown() {
    changeVolume(ProgressKeys::optMusicVolume, -volumeStep);
}
void OptionsPanel::MusicUp() {
    changeVolume(ProgressKeys::optMusicVolume, volumeStep);
}
void OptionsPanel::EffectsDown() {
    changeVolume(ProgressKeys::optEffectsVolume, -volumeStep);
}
void OptionsPanel::EffectsUp() {
    changeVolume(ProgressKeys::optEffectsVolume, volumeStep);
}

void OptionsPanel::ToggleQuality() {
    store().setInt(ProgressKeys::optQuality, store().getInt(ProgressKeys::optQuality, 1) == 0 ? 1 : 0);
    applyStored(engine());
    refresh();
}

void OptionsPanel::ToggleFrameRate() {
    // Every stored rate other than 30 counts as 60 here and in the label, so the press goes to 30.
    store().setInt(ProgressKeys::optFrameRate,
                   store().getInt(ProgressKeys::optFrameRate, 60) == 30 ? 60 : 30);
    applyStored(engine());
    refresh();
}

void OptionsPanel::NextControls() {
    // The remainder wraps the cycle: 1 gives 2, 2 gives 3, and 3 gives 0 + 1 = 1.
    const int mode = storedControls(engine()) % 3 + 1;
    store().setInt(ProgressKeys::optControlMode, mode);
    // Opened from a level's pause panel, the level's controls change with it.
    if (GamePlayControl* level = engine().findFirst<GamePlayControl>()) level->useControls(mode);
    refresh();
}

// Each label is optional, so a panel may leave some of them out.
void OptionsPanel::refresh() {
    StoredSettings& s = store();
    if (Text* t = musicText.get())
        t->text = fmt::format("{}%", storedVolume(s, ProgressKeys::optMusicVolume));
    if (Text* t = effectsText.get())
        t->text = fmt::format("{}%", storedVolume(s, ProgressKeys::optEffectsVolume));
    if (Text* t = qualityText.get()) t->text = s.getInt(ProgressKeys::optQuality, 1) == 0 ? "Low" : "High";
    if (Text* t = frameRateText.get())
        t->text = s.getInt(ProgressKeys::optFrameRate, 60) == 30 ? "30 fps" : "60 fps";
    if (Text* t = controlsText.get()) t->text = controlsName(storedControls(engine()));
}
