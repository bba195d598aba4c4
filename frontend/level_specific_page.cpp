/*
 * Turns the stored settings into what a level page shows, and its button presses into purchases
 * and level starts. Ownership is looked up by the name of the hub's model object, so the display
 * and the purchase both need the hub and give up without it. A purchase or a level start goes
 * through Progress for the stored part and through the hub for sounds, menus and the coin text.
 */
#include "frontend/level_specific_page.h"

#include <fmt/format.h>

#include "frontend/MenuManagerNew.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/ui/Button.h"
#include "progress/Progress.h"

void level_specific_page::describe(Describer& d) {
    d.field("Drive_btns", Drive_btns);
    d.field("lock_btns", lock_btns);
    d.field("lock_img_price", lock_img_price);
    d.field("Drive_img_price", Drive_img_price);
    d.field("unlock_int", unlock_int);
    d.field("pref_Name", pref_Name);
    d.operation("Lock_Value_checking", &level_specific_page::Lock_Value_checking);
    d.operation("get_unlock_vehicle_input", &level_specific_page::get_unlock_vehicle_input);
    // checkContent compares button bindings with this name as text, so a change here has to be
    // made there too.
    d.operation("Get_drive_Btn_input", &level_specific_page::Get_drive_Btn_input);
}

void level_specific_page::checkContent(ContentCheck& check) {
    // The scroller tells the hub the child index, while this page asks the hub for model
    // unlock_int. Unless both are the same number, the page would show the state of another model
    // than the one in view.
    const int p = object().siblingIndex();
    if (unlock_int != p) check.report(*this, "unlock_int", fmt::format("{} on page {}", unlock_int, p));
    if (pref_Name != ProgressKeys::stageKey(p))
        check.report(*this, "pref_Name",
                     fmt::format("\"{}\" on page {}, not \"{}\"", pref_Name, p, ProgressKeys::stageKey(p)));
    if (Drive_btns.size() != lock_btns.size())
        check.report(
            *this, "lock_btns",
            fmt::format("{} locked faces for {} level buttons", lock_btns.size(), Drive_btns.size()));
    // Scene indices run on from page to page, starting at 1: with three levels per page, page 1
    // has first = 1 * 3 + 1 = 4 and last = 4 + 3 - 1 = 6.
    const int first = p * Progress::levelsPerPage + 1, last = first + Progress::levelsPerPage - 1;
    for (std::size_t i = 0; i < Drive_btns.size(); ++i) {
        const std::string where = fmt::format("Drive_btns[{}]", i);
        const Button* button = Drive_btns[i] ? Drive_btns[i]->get<Button>() : nullptr;
        if (!button) {
            check.report(*this, where, "no level button");
            continue;
        }
        // A button may have other click bindings as well; one that starts a level is enough, and
        // each that does is held to the page's range.
        bool starts = false;
        for (const ClickBinding& b : button->onClick.bindings) {
            if (b.operation != "Get_drive_Btn_input") continue;
            starts = true;
            if (b.intArgument < first || b.intArgument > last)
                check.report(*this, where,
                             fmt::format("starts scene {}, not one of page {}'s {} to {}", b.intArgument, p,
                                         first, last));
        }
        if (!starts) check.report(*this, where, "its button starts no level (Get_drive_Btn_input)");
    }
}

namespace {
void setActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
} // namespace

void level_specific_page::Lock_Value_checking() {
    MenuManagerNew* hub = MenuManagerNew::instance(engine()).get();
    const SceneObject* model = hub ? hub->model(unlock_int) : nullptr;
    // Without a hub or a model under this index the page keeps the faces it has.
    if (!model) return;
    const Progress progress(store());
    if (progress.owns(model->name)) {
        const int stage = store().getInt(pref_Name);
        for (std::size_t i = 0; i < Drive_btns.size(); ++i) {
            // Slots count from 0, so a stage of 1 opens slots 0 and 1 and leaves slot 2 with its
            // locked face.
            const bool open = static_cast<int>(i) <= stage;
            setActive(Drive_btns[i], open);
            if (i < lock_btns.size()) setActive(lock_btns[i], !open);
        }
        setActive(lock_img_price, false);
        setActive(Drive_img_price, true);
    } else {
        setActive(lock_img_price, true);
        setActive(Drive_img_price, false);
        for (std::size_t i = 0; i < lock_btns.size(); ++i) {
            setActive(lock_btns[i], true);
            if (i < Drive_btns.size()) setActive(Drive_btns[i], false);
        }
    }
}

void level_specific_page::get_unlock_vehicle_input() {
    MenuManagerNew* hub = MenuManagerNew::instance(engine()).get();
    const SceneObject* model = hub ? hub->model(unlock_int) : nullptr;
    if (!model) return;
    Progress progress(store());
    switch (progress.buyModel(model->name, hub->worthOf(unlock_int))) {
    case Progress::Purchase::AlreadyOwned:
        Lock_Value_checking();
        return;
    case Progress::Purchase::NotEnoughCoins:
        hub->play(hub->NotEnoughCoins_sound);
        hub->Open_menu("Store");
        logInfo("you don,t have enough Coins");
        return;
    case Progress::Purchase::Bought:
        break;
    }
    // Only a completed purchase gets this far, as the other two outcomes have returned; the text
    // therefore shows the coins left after paying.
    if (hub->total_Money_text) hub->total_Money_text->text = std::to_string(progress.coins());
    setActive(lock_img_price, false);
    setActive(Drive_img_price, true);
    hub->play(hub->Buy_Item_sound);
}

void level_specific_page::Get_drive_Btn_input(int Drive_int) {
    // The page is recorded before the hub is looked up, so the selection is stored even when no
    // hub is there to open the loading screen.
    Progress(store()).selectPage(unlock_int);
    MenuManagerNew* hub = MenuManagerNew::instance(engine()).get();
    if (!hub) return;
    // The level number is set first so that it is in place when the loading menu opens.
    hub->level_number = Drive_int;
    hub->Open_menu("Loading");
}
