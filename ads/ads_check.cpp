/*
 * Turns button texts into stored integers that act as one-shot marks. A network's flag is true
 * while its press is still open; the first press writes a 1 and sets the flag to false, so repeats
 * write nothing. Starting and "Reset" share reset(), which opens the three flags and zeroes the
 * stored keys.
 */
#include "ads/ads_check.h"

#include "platform/core/StoredSettings.h"

void ads_check::describe(Describer& d) {
    d.field("vidra_bool", vidra_bool);
    d.field("heyzap_bool", heyzap_bool);
    d.field("chartboost_bool", chartboost_bool);
    d.operation("On_Button", &ads_check::On_Button);
}

void ads_check::onStart() {
    reset();
}

void ads_check::reset() {
    vidra_bool = true;
    heyzap_bool = true;
    chartboost_bool = true;
    store().setInt("adss_gameover", 0);
    store().setInt("adss_clear", 0);
    store().setInt("adss_pause", 0);
}

void ads_check::On_Button(const std::string& Button) {
    if (Button == "Vidra") {
        if (vidra_bool) {
            store().setInt("adss_gameover", 1);
            vidra_bool = false;
        }
    } else if (Button == "Vungle") {
        if (heyzap_bool) {
            store().setInt("adss_gameover", 1);
            heyzap_bool = false;
        }
    } else if (Button == "Chartboost") {
        if (chartboost_bool) {
            store().setInt("adss_pause", 1);
            chartboost_bool = false;
        }
    } else if (Button == "Reset") {
        reset();
    }
}
