/*
 * Looks up the text once at start and polls the store from then on, so code that changes the
 * balance need not notify it.
 */
#include "flow/total_money.h"

#include "platform/core/StoredSettings.h"

#include "progress/Progress.h"
#include <string>

void total_money::describe(Describer& d) {
    d.field("mytext", mytext);
}

void total_money::onStart() {
    mytext = object().get<Text>();
}

void total_money::onFrame() {
    if (mytext) mytext->text = std::to_string(Progress(store()).coins());
}
