/*
 * Flips the stored ghost key on a press and rewrites the label from the store, also whenever the
 * object is enabled or starts.
 */
#include "flow/GhostOption.h"

#include "platform/core/StoredSettings.h"
#include "progress/Progress.h"

void GhostOption::describe(Describer& d) {
    d.field("label", label);
    d.operation("Toggle", &GhostOption::Toggle);
}

void GhostOption::onEnable() {
    refresh();
}

void GhostOption::onStart() {
    refresh();
}

void GhostOption::Toggle() {
    // An unwritten key counts as on, so the first press stores 1.
    const bool shown = store().getInt(ProgressKeys::ghostOff) != 1;
    store().setInt(ProgressKeys::ghostOff, shown ? 1 : 0);
    refresh();
}

void GhostOption::refresh() {
    if (Text* t = label.get()) t->text = stateName(store().getInt(ProgressKeys::ghostOff) != 1);
}
