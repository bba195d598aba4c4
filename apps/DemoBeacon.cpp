/*
 * Keeps a flash count in the stored settings. The lamp and the text follow it from onStart on, and
 * Flash raises it through a delayed Shine.
 */
#include "apps/DemoBeacon.h"

#include <fmt/format.h>

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StoredSettings.h"

void DemoBeacon::describe(Describer& d) {
    d.field("delay", delay);
    d.field("storeKey", storeKey);
    d.field("lamp", lamp);
    d.field("text", text);
    d.operation("Flash", &DemoBeacon::Flash);
    d.operation("Shine", &DemoBeacon::Shine);
    d.operation("Retire", &DemoBeacon::Retire);
}

void DemoBeacon::onStart() {
    if (lamp) lamp->setActive(store().getInt(storeKey) > 0);
    showCount();
    logInfo("Beacon ready");
}

void DemoBeacon::Flash() {
    logInfo("Flash asked");
    // A string names the call, so the compiler does not catch a rename of Shine.
    callLater("Shine", delay);
}

void DemoBeacon::Shine() {
    const int flashes = store().getInt(storeKey) + 1;
    // Stored before showCount, which reads the store again: 4 becomes 5 and the text reads
    // "Flashes: 5".
    store().setInt(storeKey, flashes);
    if (lamp) lamp->setActive(true);
    showCount();
    logInfo(fmt::format("Shine {}", flashes));
}

void DemoBeacon::Retire() {
    engine().destroy(object());
}

void DemoBeacon::showCount() {
    text = fmt::format("Flashes: {}", store().getInt(storeKey));
}
