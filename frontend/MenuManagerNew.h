// MenuManagerNew: the hub of the main menu scene. It owns four screens (main, level selection, store,
// loading), of which it shows one at a time, keeps the vehicle view (the model's name, "Owned" or its
// price, the buy or drive button, and the showroom camera's target), runs coin purchases of vehicle models,
// keeps the sound setting, offers a rewarded video, unlock-all, share and rate, and keeps the two page
// scrollers on the same model: a second after a change of screen, the scroller of the screen shown steps to
// the page that the other one rested on (the delayed calls `callit` and `callit2`).
//
// A purchase of a model that is already owned writes nothing and takes no coins; it only brings the view
// up to date. A level scene that fails to load brings back the shared widgets and the level selection
// screen, with a warning, instead of leaving the loading screen up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/AsyncLoad.h"
#include "platform/ui/Text.h"

class MenuManagerNew : public Behaviour {
public:
    /** The process-wide slot of the hub (the engine's slot store). */
    static Ref<MenuManagerNew>& instance(Engine& engine);

    std::vector<Ref<SceneObject>> Models;
    std::vector<Ref<SceneObject>> Owned_imgs;
    std::vector<Ref<SceneObject>> lock_imgs;
    Ref<SceneObject> Lock_Vehicle_btn;
    Ref<SceneObject> Drive_Vehicle_btn;
    Ref<SceneObject> Sound_on_btn;
    Ref<SceneObject> Sound_Off_btn;
    Ref<Text> Vehicle_Name_text;
    Ref<Text> price_text;
    Ref<Text> total_Money_text;
    int currentModel = 0;
    Ref<SceneObject> main_Screne_UI;
    Ref<SceneObject> Level_selection_Screne_UI;
    Ref<SceneObject> Store_Screne_UI;
    Ref<SceneObject> Loading_Screne_UI;
    Ref<SceneObject> common_UI;
    AudioClipHandle Buy_Item_sound;
    AudioClipHandle NotEnoughCoins_sound;
    AudioClipHandle Menu_Opened;
    Ref<AudioSource> myAudio_source;
    int level_number = 0;
    int current_model2 = 0;
    Ref<SceneObject> UnlockAllBtn;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onCreate() override;
    void onStart() override;

    /** Shows the screen "MainScreen", "Level_Selection", "Store" or "Loading"; any other name does nothing.
     */
    void Open_menu(const std::string& nameofmenu);
    /** Puts model `take_model` into the vehicle view. */
    void send_values_to_modelSelection(int take_model);
    void Unlock_Model();
    void SetUnlockImages();
    void Unlock_All_models();
    void Sound_on();
    void Sound_off();
    void watch_video();
    /** A second after the level selection screen opened: the level scroller steps to `current_model2`. */
    void callit();
    /** A second after the main screen opened: the vehicle scroller steps to `current_model2`. */
    void callit2();
    void Share_twitter();
    void Share_facebook();
    void Rate_us();

    /** The model at `index` of `Models`, or nullptr (with a warning) when there is none. */
    SceneObject* model(int index) const;
    /** The price of the model at `index` (its models_properties' Worth; 0 without one). */
    int worthOf(int index) const;
    /** Plays `clip` once on the hub's audio source. */
    void play(const AudioClipHandle& clip);

private:
    void showScreens(bool main, bool levelSelection, bool store, bool loading);
    void refreshView();
    Routine followLevelLoad(std::shared_ptr<AsyncLoad> load);
};
