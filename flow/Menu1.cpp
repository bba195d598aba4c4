#include "flow/Menu1.h"

void Menu1::describe(Describer& d) {
    d.field("_animator", _animator);
    d.field("_canvasGroup", _canvasGroup);
    // The property's setter, so that buttons and scripts can open and close the panel.
    d.operation("isOpen", &Menu1::setIsOpen);
}

void Menu1::onCreate() {
    _animator = object().get<Animator>();
    _canvasGroup = object().get<InputGroup>();
}

void Menu1::onFrame() {
    if (!_canvasGroup) return;
    const bool open = _animator && _animator->currentStateName() == "Open";
    _canvasGroup->interactable = open;
    _canvasGroup->blocksRaycasts = open;
}

bool Menu1::isOpen() const {
    return _animator && _animator->getBool("isOpen");
}

void Menu1::setIsOpen(bool open) {
    if (_animator) _animator->setBool("isOpen", open);
}
