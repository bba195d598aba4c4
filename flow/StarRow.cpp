/*
 * Colours star i as earned while i < count, so a count of 2 lights indexes 0 and 1.
 */
#include "flow/StarRow.h"

void StarRow::describe(Describer& d) {
    d.field("stars", stars);
}

void StarRow::show(int count) {
    shown_ = count;
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (stars[i]) stars[i]->color = static_cast<int>(i) < count ? earned : notEarned;
}
