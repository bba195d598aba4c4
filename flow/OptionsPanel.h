// OptionsPanel: the player's options, opened over the hub or over a level's pause panel: the music and
// effects volume, the quality of the picture, the frame rate, the controls a level starts with, and the
// list of keys and buttons. Each choice is kept in a stored key of its own (ProgressKeys::opt...) and takes
// effect at once; every scene that carries the panel applies the stored volumes and display preferences
// when it starts. The sound switch of the hub ("musicbool", the listener volume) stays as it is: the two
// volumes sit under it.
//
// The behaviour sits on the panel's root, which stays active; its `panel` child is what Open and Close show
// and hide, so that a button anywhere may open it. The prefab goes last into a screen's canvas (the hub's,
// the level HUD's), so that it covers the rest of that screen:
//
//     {"prefab": "prefabs/hud/OptionsPanel.json"}
//     {"type": "Button", "fields": {"onClick": [{"target": "/Canvas/Options", "component": "OptionsPanel",
//                                                "operation": "Open"}]}}
#pragma once

#include <cstdint>

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

class OptionsPanel : public Behaviour {
public:
    Ref<SceneObject> panel;
    Ref<Text> musicText;
    Ref<Text> effectsText;
    Ref<Text> qualityText;
    Ref<Text> frameRateText;
    Ref<Text> controlsText;

    /** How far one press of a volume button moves it, in percent. */
    static constexpr int volumeStep = 10;

    void describe(Describer& d) override;
    void onStart() override;
    /** On a desktop, Escape (a controller's B or Start) closes the open panel. */
    void onFrame() override;
    /** The panel is open, or Escape closed it in this frame: this frame's Escape is the panel's. */
    bool holdsEscape() const;

    // Buttons.
    void Open();
    void Close();
    void MusicDown();
    void MusicUp();
    void EffectsDown();
    void EffectsUp();
    void ToggleQuality();
    void ToggleFrameRate();
    void NextControls();

    /** Applies the stored volumes and display preferences to the engine. */
    static void applyStored(Engine& engine);
    /** The controls a level starts with (1 buttons, 2 steering wheel, 3 tilt), as stored. */
    static int storedControls(Engine& engine);
    /** "Buttons", "Steering wheel", "Tilt". */
    static const char* controlsName(int mode);

private:
    void changeVolume(const char* key, int delta);
    void refresh();

    std::int64_t escapeFrame_ = -1;
};
