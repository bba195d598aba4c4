/*
 * Passes the two button presses on to the Device service and mirrors its answer into a text. The
 * answer is noticed by polling: each frame compares the device's message count with the last one
 * seen, so the text is rewritten only when that count has changed.
 */
#include "flow/SaveOption.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"

void SaveOption::describe(Describer& d) {
    d.field("row", row);
    d.field("message", message);
    d.operation("Export", &SaveOption::Export);
    d.operation("Import", &SaveOption::Import);
}

void SaveOption::onEnable() {
    const Device& device = engine().service<Device>();
    if (SceneObject* r = row.get()) r->setActive(device.offersSaveFiles());
    // A message of an earlier visit to the screen is not shown again.
    messagesSeen_ = device.saveMessages();
    if (Text* t = message.get()) t->text.clear();
}

void SaveOption::onFrame() {
    const Device& device = engine().service<Device>();
    if (device.saveMessages() == messagesSeen_) return;
    messagesSeen_ = device.saveMessages();
    if (Text* t = message.get()) t->text = device.saveMessage();
}

void SaveOption::Export() {
    engine().service<Device>().exportSave();
}

void SaveOption::Import() {
    engine().service<Device>().importSave();
}
