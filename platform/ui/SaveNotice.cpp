#include "platform/ui/SaveNotice.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <limits>

void SaveNotice::update() {
    const bool saving = engine_.savesProgress();
    const double now = engine_.clock.unscaledTime();
    if (!saving && (saving_ || sceneStarted_)) shownUntil_ = now + showSeconds;
    saving_ = saving;
    sceneStarted_ = false;
    const bool wanted = !saving && now < shownUntil_;
    if (wanted && !notice_) make();
    if (notice_ && notice_->activeSelf() != wanted) notice_->setActive(wanted);
}

bool SaveNotice::shown() const {
    return notice_ && notice_->activeInHierarchy();
}

void SaveNotice::make() {
    SceneObject& root = engine_.createObject(objectName);
    Canvas& canvas = root.add<Canvas>();
    canvas.sortingOrder = std::numeric_limits<short>::max(); // above every canvas of the game
    engine_.keepAcrossScenes(root);

    // A dark strip at the bottom middle of the screen, between the driving controls and clear of the
    // countdown and the briefing at the top, and the line of text on it.
    SceneObject& strip = engine_.createObject("Strip", &root);
    RectTransform& band = strip.add<RectTransform>();
    band.anchorMin = band.anchorMax = band.pivot = {0.5f, 0.0f};
    band.sizeDelta = {300.0f, 30.0f};
    band.setAnchoredPosition({0.0f, 6.0f});
    Image& shade = strip.add<Image>();
    shade.color = {0.08f, 0.08f, 0.1f, 0.8f};
    shade.raycastTarget = false; // the notice never takes a tap meant for the game

    SceneObject& line = engine_.createObject("Text", &strip);
    RectTransform& words = line.add<RectTransform>();
    words.anchorMin = {0.0f, 0.0f};
    words.anchorMax = {1.0f, 1.0f};
    words.sizeDelta = {0.0f, 0.0f};
    Text& label = line.add<Text>();
    label.text = text;
    label.fontSize = 18;
    label.alignment = Text::Alignment::MiddleCenter;
    label.color = {1.0f, 0.85f, 0.4f, 1.0f};
    label.raycastTarget = false;
    notice_ = Ref<SceneObject>(root);
}
