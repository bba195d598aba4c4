/*
 * Drives the hub scene from saved progress: onStart writes the defaults, opens the main screen and
 * brings the coins, badges and sound buttons in line with the store. A vehicle index enters
 * through send_values_to_modelSelection, stays in currentModel and is what Unlock_Model later
 * buys. Open_menu copies the page of one scroller into current_model2, and a delayed call hands it
 * to the other scroller. Progress objects are made on the spot over the same settings store, so
 * the hub keeps no copy of ownership or coins that could go stale.
 */
#include "frontend/MenuManagerNew.h"

#include <fmt/format.h>

#include "ads/VidraAdsController.h"
#include "flow/AppLinks.h"
#include "flow/EnvironmentDontDestroy.h"
#include "flow/loading_script.h"
#include "flow/musicandsound.h"
#include "frontend/ScrollSnapRect.h"
#include "frontend/ScrollSnapRecttanks.h"
#include "frontend/models_properties.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "progress/Progress.h"
#include "view/camera_movement.h"

Ref<MenuManagerNew>& MenuManagerNew::instance(Engine& engine) {
    return engine.slots.get<Ref<MenuManagerNew>>();
}

// Open_menu passes the strings "callit" and "callit2" to callLater, so those two names have to be
// changed in both places together.
void MenuManagerNew::describe(Describer& d) {
    d.field("Models", Models);
    d.field("Owned_imgs", Owned_imgs);
    d.field("lock_imgs", lock_imgs);
    d.field("Lock_Vehicle_btn", Lock_Vehicle_btn);
    d.field("Drive_Vehicle_btn", Drive_Vehicle_btn);
    d.field("Sound_on_btn", Sound_on_btn);
    d.field("Sound_Off_btn", Sound_Off_btn);
    d.field("Vehicle_Name_text", Vehicle_Name_text);
    d.field("price_text", price_text);
    d.field("total_Money_text", total_Money_text);
    d.field("currentModel", currentModel);
    d.field("main_Screne_UI", main_Screne_UI);
    d.field("Level_selection_Screne_UI", Level_selection_Screne_UI);
    d.field("Store_Screne_UI", Store_Screne_UI);
    d.field("Loading_Screne_UI", Loading_Screne_UI);
    d.field("common_UI", common_UI);
    d.field("Buy_Item_sound", Buy_Item_sound);
    d.field("NotEnoughCoins_sound", NotEnoughCoins_sound);
    d.field("Menu_Opened", Menu_Opened);
    d.field("myAudio_source", myAudio_source);
    d.field("level_number", level_number);
    d.field("current_model2", current_model2);
    d.field("UnlockAllBtn", UnlockAllBtn);
    d.operation("Open_menu", &MenuManagerNew::Open_menu);
    d.operation("send_values_to_modelSelection", &MenuManagerNew::send_values_to_modelSelection);
    d.operation("Unlock_Model", &MenuManagerNew::Unlock_Model);
    d.operation("SetUnlockImages", &MenuManagerNew::SetUnlockImages);
    d.operation("Unlock_All_models", &MenuManagerNew::Unlock_All_models);
    d.operation("Sound_on", &MenuManagerNew::Sound_on);
    d.operation("Sound_off", &MenuManagerNew::Sound_off);
    d.operation("watch_video", &MenuManagerNew::watch_video);
    d.operation("callit", &MenuManagerNew::callit);
    d.operation("callit2", &MenuManagerNew::callit2);
    d.operation("Share_twitter", &MenuManagerNew::Share_twitter);
    d.operation("Share_facebook", &MenuManagerNew::Share_facebook);
    d.operation("Rate_us", &MenuManagerNew::Rate_us);
}

namespace {
// Unset references are skipped here and in setText, so a scene may leave out a widget without
// stopping the step that updates it.
void setActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
void setText(const Ref<Text>& text, const std::string& value) {
    if (text) text->text = value;
}
// Returns the first match in the order collectObjects lists the objects, or nullptr when no object
// carries a T.
template <class T> T* firstInScene(const Scene& scene) {
    std::vector<SceneObject*> objects;
    scene.collectObjects(objects);
    for (SceneObject* o : objects)
        if (T* t = o->get<T>()) return t;
    return nullptr;
}
} // namespace

void MenuManagerNew::checkContent(ContentCheck& check) {
    // The size of Models is the yardstick for the checks below: badges and scroller pages are
    // paired with models by index, so a list of another length would leave some index without its
    // partner.
    const std::size_t models = Models.size();
    if (models != static_cast<std::size_t>(Progress::pageCount))
        check.report(*this, "Models", fmt::format("{} models, not {}", models, Progress::pageCount));
    for (std::size_t k = 0; k < models; ++k) {
        if (!Models[k])
            check.report(*this, fmt::format("Models[{}]", k), "no model set");
        else if (!Models[k]->get<models_properties>())
            check.report(*this, fmt::format("Models[{}]", k),
                         fmt::format("{} carries no models_properties", Models[k]->path()));
    }
    if (Owned_imgs.size() != models)
        check.report(*this, "Owned_imgs", fmt::format("{} badges for {} models", Owned_imgs.size(), models));
    if (lock_imgs.size() != models)
        check.report(*this, "lock_imgs", fmt::format("{} badges for {} models", lock_imgs.size(), models));
    if (!Loading_Screne_UI || !Loading_Screne_UI->get<loading_script>())
        check.report(*this, "Loading_Screne_UI", "no loading screen with a loading_script");
    const auto pages = [&](const PageScroller* scroller, const char* kind) {
        if (!scroller) {
            check.report(*this, "", fmt::format("no {} in the scene", kind));
            return;
        }
        const ScrollView* view = scroller->object().get<ScrollView>();
        // A scroller without a ScrollView or without content counts as having 0 pages, so it is
        // reported whenever there are models.
        const std::size_t count = view && view->content ? view->content->object().childCount() : 0;
        if (count != models)
            check.report(*this, "",
                         fmt::format("{} {} has {} pages for {} models", kind, scroller->object().path(),
                                     count, models));
    };
    pages(firstInScene<ScrollSnapRect>(object().scene()), "ScrollSnapRect");
    pages(firstInScene<ScrollSnapRecttanks>(object().scene()), "ScrollSnapRecttanks");
}

void MenuManagerNew::onCreate() {
    // The slot holds one hub; a hub created later takes the place of the earlier one.
    instance(engine()) = this;
}

void MenuManagerNew::onStart() {
    if (EnvironmentDontDestroy* environment = EnvironmentDontDestroy::instance(engine()).get())
        environment->MainMenuPosition();
    if (store().getInt(ProgressKeys::unlockAll) == 1) setActive(UnlockAllBtn, false);
    Progress progress(store());
    // Has to come before the reads of coins, ownership and sound below, so that they see the
    // defaults on a fresh store.
    progress.writeHubDefaults();
    time().setTimeScale(1.0f);
    setText(total_Money_text, std::to_string(progress.coins()));
    Open_menu("MainScreen");
    SetUnlockImages();
    myAudio_source = object().get<AudioSource>();
    // Going through Sound_on or Sound_off stores the same setting again, but it also sets the two
    // buttons and tells musicandsound.
    if (progress.soundOn())
        Sound_on();
    else
        Sound_off();
}

void MenuManagerNew::play(const AudioClipHandle& clip) {
    // Before the start takes the hub's own source, a scene that set none plays on that one too.
    AudioSource* source = myAudio_source ? myAudio_source.get() : object().get<AudioSource>();
    if (source && clip) source->playOneShot(clip);
}

// Sets the four screens in one go, so a caller passing a single true can't leave an earlier screen
// showing. The shared widgets in common_UI are not part of it and are switched separately.
void MenuManagerNew::showScreens(bool main, bool levelSelection, bool storeScreen, bool loading) {
    setActive(main_Screne_UI, main);
    setActive(Level_selection_Screne_UI, levelSelection);
    setActive(Store_Screne_UI, storeScreen);
    setActive(Loading_Screne_UI, loading);
}

void MenuManagerNew::Open_menu(const std::string& nameofmenu) {
    if (nameofmenu == "MainScreen") {
        showScreens(true, false, false, false);
        if (ScrollSnapRecttanks* levels = ScrollSnapRecttanks::instance_of_level_Selection(engine()).get()) {
            // The level scroller's page becomes the vehicle page: if the levels rested on page 3,
            // callit2 later steps the vehicles to page 3. The delayed calls read current_model2
            // when they fire, not when they are scheduled.
            current_model2 = levels->_currentPage;
            callLater("callit2", 1.0f);
        }
        play(Menu_Opened);
    } else if (nameofmenu == "Level_Selection") {
        showScreens(false, true, false, false);
        play(Menu_Opened);
        // The same hand-over in the other direction. Without a vehicle scroller current_model2
        // keeps its former value, and callit is still scheduled with it.
        if (ScrollSnapRect* vehicles = ScrollSnapRect::instance_of_MainScreen_Selection(engine()).get())
            current_model2 = vehicles->_currentPage;
        callLater("callit", 1.0f);
    } else if (nameofmenu == "Store") {
        showScreens(false, false, true, false);
    } else if (nameofmenu == "Loading") {
        showScreens(false, false, false, true);
        play(Menu_Opened);
        // The screen is switched on first, then the overlay receives the level number, and only
        // after that is its Async read. Without an overlay or a load in Async no routine is
        // started to watch for a failure.
        loading_script* overlay = Loading_Screne_UI ? Loading_Screne_UI->get<loading_script>() : nullptr;
        if (overlay) overlay->Assigning(level_number);
        setActive(common_UI, false);
        if (overlay && overlay->Async) startRoutine(followLevelLoad(overlay->Async));
    }
}

Routine MenuManagerNew::followLevelLoad(std::shared_ptr<AsyncLoad> load) {
    // The level scene replaces the hub once it is loaded; until then only a failure needs an answer.
    while (!load->isDone() && !load->superseded()) {
        // Undoes both changes of the "Loading" branch: common_UI comes back and the level
        // selection replaces the loading screen, so the player can choose again. No menu sound is
        // played, because this doesn't go through Open_menu.
        if (load->failed()) {
            logWarning(fmt::format("level scene {} did not load: {}", level_number, load->error()));
            setActive(common_UI, true);
            showScreens(false, true, false, false);
            co_return;
        }
        co_await nextFrame();
    }
}

// Works on the level scroller and does nothing when the scene has none.
void MenuManagerNew::callit() {
    if (ScrollSnapRecttanks* levels = ScrollSnapRecttanks::instance_of_level_Selection(engine()).get())
        levels->Take_input_from_Menu(current_model2);
}

void MenuManagerNew::callit2() {
    logInfo("current model from menu " + std::to_string(current_model2));
    if (ScrollSnapRect* vehicles = ScrollSnapRect::instance_of_MainScreen_Selection(engine()).get())
        vehicles->Take_input_from_Menu(current_model2);
}

// Guards each lookup by index: a negative index, one past the end and an empty slot all give
// nullptr. With 5 models the valid indices are 0 to 4, and 5 writes the warning.
SceneObject* MenuManagerNew::model(int index) const {
    if (index < 0 || index >= static_cast<int>(Models.size()) || !Models[static_cast<std::size_t>(index)]) {
        logWarning(fmt::format("{}: no vehicle model {}", object().path(), index));
        return nullptr;
    }
    return Models[static_cast<std::size_t>(index)].get();
}

// A missing model and a model without models_properties both give 0, so a caller can't tell them
// apart from a price of 0.
int MenuManagerNew::worthOf(int index) const {
    const SceneObject* m = model(index);
    const models_properties* properties = m ? m->get<models_properties>() : nullptr;
    return properties ? properties->Worth : 0;
}

void MenuManagerNew::send_values_to_modelSelection(int take_model) {
    SceneObject* m = model(take_model);
    // Leaving before anything is written keeps the camera, the texts and currentModel together on
    // the previous model.
    if (!m) return;
    if (camera_movement* camera = camera_movement::instance(engine()).get()) camera->take_target(m);
    setText(Vehicle_Name_text, m->name);
    // Unlock_Model and refreshView work on this index, so it has to change together with the name
    // and price on show.
    currentModel = take_model;
    // Ownership is looked up by the name of the model's object, so renaming a model in the scene
    // separates it from what players have already bought. Exactly one of the drive and lock
    // buttons is left on.
    if (Progress(store()).ownership(m->name) != 0) {
        setActive(Drive_Vehicle_btn, true);
        setActive(Lock_Vehicle_btn, false);
        setText(price_text, "Owned");
    } else {
        setActive(Lock_Vehicle_btn, true);
        setActive(Drive_Vehicle_btn, false);
        setText(price_text, std::to_string(worthOf(take_model)));
    }
}

// Shows one of the two badges for each model that is set. The size checks let either badge list be
// shorter than Models; the surplus models then go without that badge.
void MenuManagerNew::SetUnlockImages() {
    const Progress progress(store());
    for (std::size_t k = 0; k < Models.size(); ++k) {
        if (!Models[k]) continue;
        const bool owned = progress.owns(Models[k]->name);
        if (k < lock_imgs.size()) setActive(lock_imgs[k], !owned);
        if (k < Owned_imgs.size()) setActive(Owned_imgs[k], owned);
    }
}

// Reads ownership again for the badges and for the model on show, without changing the store.
void MenuManagerNew::refreshView() {
    SetUnlockImages();
    send_values_to_modelSelection(currentModel);
}

// Buys the model on show. The result of buyModel decides the rest: an owned model only refreshes
// the view, too few coins lead to the store, and a purchase carries on below the switch.
void MenuManagerNew::Unlock_Model() {
    SceneObject* m = model(currentModel);
    if (!m) return;
    Progress progress(store());
    switch (progress.buyModel(m->name, worthOf(currentModel))) {
    case Progress::Purchase::AlreadyOwned:
        refreshView();
        return;
    case Progress::Purchase::NotEnoughCoins:
        // The "Store" branch of Open_menu plays no sound, so this clip is the only one started on
        // this path.
        play(NotEnoughCoins_sound);
        Open_menu("Store");
        return;
    case Progress::Purchase::Bought:
        break;
    }
    // The balance is read after buyModel, so the text shows what is left after the purchase.
    setText(total_Money_text, std::to_string(progress.coins()));
    setActive(Lock_Vehicle_btn, false);
    SetUnlockImages();
    setActive(Drive_Vehicle_btn, true);
    play(Buy_Item_sound);
    send_values_to_modelSelection(currentModel);
}

// Marks each model that is set as owned under its object name; empty slots are passed over. Coins
// are neither checked nor taken here.
void MenuManagerNew::Unlock_All_models() {
    Progress progress(store());
    for (const Ref<SceneObject>& m : Models)
        if (m) progress.setOwned(m->name);
    // onStart reads this flag to keep the button hidden the next time the hub opens.
    store().setInt(ProgressKeys::unlockAll, 1);
    setActive(UnlockAllBtn, false);
    SetUnlockImages();
}

// Sound_on_btn is the button shown while sound is on, so the visible button tells the present
// state. The setting is stored before musicandsound is called, since that call carries no value of
// its own.
void MenuManagerNew::Sound_on() {
    setActive(Sound_Off_btn, false);
    setActive(Sound_on_btn, true);
    Progress(store()).setSoundOn(true);
    if (musicandsound* sound = musicandsound::instance(engine()).get()) sound->Sound_on_andOff();
}

// Mirrors Sound_on: the buttons swap, false is stored, and then musicandsound is told.
void MenuManagerNew::Sound_off() {
    setActive(Sound_Off_btn, true);
    setActive(Sound_on_btn, false);
    Progress(store()).setSoundOn(false);
    if (musicandsound* sound = musicandsound::instance(engine()).get()) sound->Sound_on_andOff();
}

// Only asks the ads controller to show the video; no coins are added here. Without a controller
// the press does nothing.
void MenuManagerNew::watch_video() {
    if (VidraAdsController* ads = VidraAdsController::instance(engine()).get())
        ads->ShowRewardVideoAd("rewardedVideo");
}

// The address comes from the AppLinks service, as it does for the two methods below, so a changed
// link needs no change in the hub.
void MenuManagerNew::Share_twitter() {
    engine().service<Device>().openUrl(engine().service<AppLinks>().twitterShareAddress());
}

void MenuManagerNew::Share_facebook() {
    engine().service<Device>().openUrl(engine().service<AppLinks>().facebookShareAddress());
}

void MenuManagerNew::Rate_us() {
    engine().service<Device>().openUrl(engine().service<AppLinks>().storePageAddress());
}
