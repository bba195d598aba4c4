// level_specific_page: one page of the hub's level selection screen, belonging to the vehicle model
// `unlock_int` of the hub. It holds the model's three levels: while the model is owned, slots 0 up to the
// page's stage (stored under `pref_Name`) are open and the rest show their locked faces; while it is not,
// every slot is locked and the price tag offers the model for coins. An open level button records the page
// ("level_selected") and starts the level through the hub's loading screen.
//
// A purchase of a model that is already owned writes nothing and takes no coins; it refreshes the page.
#pragma once

#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

class level_specific_page : public Behaviour {
public:
    std::vector<Ref<SceneObject>> Drive_btns;
    std::vector<Ref<SceneObject>> lock_btns;
    Ref<SceneObject> lock_img_price;
    Ref<SceneObject> Drive_img_price;
    /** The page index: the index of this page's model in the hub's Models. */
    int unlock_int = 0;
    /** The page's stage key: "stage" followed by unlock_int + 1. */
    std::string pref_Name;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;

    /** Shows the page as the stored settings say. */
    void Lock_Value_checking();
    /** Buys the page's model with coins. */
    void get_unlock_vehicle_input();
    /** Starts the level of scene index `Drive_int`. */
    void Get_drive_Btn_input(int Drive_int);
};
