/*
 * Turns each row's position into a level scene number, using the page number of the
 * level_specific_page on the same object, and shows that scene's best stars. Without that
 * component the rows stay as they are.
 */
#include "frontend/LevelStars.h"

#include "frontend/level_specific_page.h"
#include "platform/core/StoredSettings.h"
#include "progress/BestTimes.h"
#include "progress/Progress.h"

void LevelStars::describe(Describer& d) {
    d.field("rows", rows);
    d.operation("Refresh", &LevelStars::Refresh);
}

void LevelStars::onEnable() {
    Refresh();
}

void LevelStars::onStart() {
    Refresh();
}

void LevelStars::Refresh() {
    const level_specific_page* page = object().get<level_specific_page>();
    if (!page) return;
    const BestTimes best(store());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        StarRow* row = rows[i].get();
        if (!row) continue;
        // Scene numbers run on across pages from 1: with 3 levels a page, slot 0 of page 1 is
        // scene 1 * 3 + 0 + 1 = 4.
        const int scene = page->unlock_int * Progress::levelsPerPage + static_cast<int>(i) + 1;
        const int stars = best.bestStars(scene);
        row->show(stars);
        row->object().setActive(stars > 0);
    }
}
