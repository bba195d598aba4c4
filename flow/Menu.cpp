/*
 * Shows and hides a panel in one of two ways, chosen by direct; Enable and Disable mirror each
 * other in both.
 */
#include "flow/Menu.h"

void Menu::describe(Describer& d) {
    d.field("thisCanvas", thisCanvas);
    d.field("anim", anim);
    d.field("direct", direct);
    d.operation("Enable", &Menu::Enable);
    d.operation("Disable", &Menu::Disable);
}

void Menu::onCreate() {
    // Whatever the scene put into these two is replaced by the panel's own components.
    thisCanvas = object().get<InputGroup>();
    anim = object().get<Animator>();
}

void Menu::Enable() {
    if (direct) {
        object().setActive(true);
        return;
    }
    if (anim) anim->setBool("On", true);
    if (thisCanvas) {
        thisCanvas->interactable = true;
        thisCanvas->blocksRaycasts = true;
    }
}

void Menu::Disable() {
    if (direct) {
        object().setActive(false);
        return;
    }
    if (anim) anim->setBool("On", false);
    // The object stays active in this mode, so without these two switches a hidden panel would
    // still take or block input.
    if (thisCanvas) {
        thisCanvas->interactable = false;
        thisCanvas->blocksRaycasts = false;
    }
}
