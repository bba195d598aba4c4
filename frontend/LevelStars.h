// LevelStars: the best stars of each level of a level page, on that level's button. It sits beside the
// page's level_specific_page and fills one star row per level slot from the stored best stars (page p holds
// the level scenes 3p + 1 to 3p + 3); a level never cleared shows no row.
#pragma once

#include <vector>

#include "flow/StarRow.h"
#include "platform/core/SceneObject.h"

class LevelStars : public Behaviour {
public:
    /** Per level slot (0-based), the row of stars on its button. */
    std::vector<Ref<StarRow>> rows;

    void describe(Describer& d) override;
    void onEnable() override;
    void onStart() override;
    /** Shows each slot's best stars as stored now. */
    void Refresh();
};
