/*
 * Builds the ad screen once from plain UI objects and afterwards just mirrors the panel. Data runs
 * from panel to widgets in refresh, and the one way back is the button, whose click marks the
 * panel as skipped. The view decides nothing about when an ad ends.
 */
#include "platform/adservices/AdPanelView.h"

#include "platform/adservices/AdPanel.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <fmt/format.h>

namespace {
RectTransform& area(Engine& engine, const char* name, SceneObject& parent, glm::vec2 min, glm::vec2 max) {
    RectTransform& r = engine.createObject(name, &parent).add<RectTransform>();
    r.setAnchors(min, max);
    // With no extra size the rectangle spans exactly its anchors, so min and max are fractions of
    // the parent: 0.1 to 0.9 covers the middle 80 percent.
    r.setSizeDelta({0.0f, 0.0f});
    return r;
}

Text& label(Engine& engine, const char* name, SceneObject& parent, glm::vec2 min, glm::vec2 max, int size) {
    Text& t = area(engine, name, parent, min, max).object().add<Text>();
    t.fontSize = size;
    t.alignment = Text::Alignment::MiddleCenter;
    t.color = {1.0f, 1.0f, 1.0f, 1.0f};
    // Labels let taps through, so the one on the button does not block it.
    t.raycastTarget = false;
    return t;
}
} // namespace

AdPanelView& AdPanelView::build(Engine& engine, AdPanel& panel) {
    SceneObject& root = engine.createObject("AdPanel");
    engine.keepAcrossScenes(root);
    root.setActive(false);
    root.add<Canvas>().sortingOrder = sortingOrder;
    AdPanelView& view = root.add<AdPanelView>();
    // The view keeps a bare pointer and the click listener below a reference, so the panel must
    // outlive both.
    view.panel_ = &panel;

    Image& backdrop = area(engine, "Backdrop", root, {0.0f, 0.0f}, {1.0f, 1.0f}).object().add<Image>();
    backdrop.color = {0.04f, 0.05f, 0.08f, 1.0f};
    view.title = label(engine, "Title", root, {0.1f, 0.55f}, {0.9f, 0.75f}, 40);
    view.countdown = label(engine, "Countdown", root, {0.1f, 0.4f}, {0.9f, 0.55f}, 28);

    RectTransform& skipArea = engine.createObject("Close", &root).add<RectTransform>();
    // Both anchors are the parent's top right corner, so here the size delta is the full size: 180
    // by 72, hung by its own top right corner and moved 24 units inward on both axes.
    skipArea.setAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    skipArea.setPivot({1.0f, 1.0f});
    skipArea.setSizeDelta({180.0f, 72.0f});
    skipArea.setAnchoredPosition({-24.0f, -24.0f});
    skipArea.object().add<Image>().color = {0.9f, 0.9f, 0.9f, 0.25f};
    Button& skip = skipArea.object().add<Button>();
    skip.onClick.addListener([&panel] { panel.skip(); });
    view.skipButton = skip;
    label(engine, "Label", skipArea.object(), {0.0f, 0.0f}, {1.0f, 1.0f}, 28).text = "Close";
    return view;
}

void AdPanelView::refresh(double now) {
    const bool showing = panel_ && panel_->showing();
    if (showing) {
        const bool video = panel_->kind() == AdPanel::Kind::RewardedVideo;
        if (Text* t = title.get())
            t->text = fmt::format("{}: {}", video ? "Video ad" : "Ad", panel_->label());
        // A video pays only when it runs to its end: the player is told how long that is.
        const int left = static_cast<int>(std::ceil(panel_->secondsLeft(now)));
        // Seconds are rounded up: 2.3 left shows 3, and 0 appears just when the time is out.
        if (Text* c = countdown.get())
            c->text = video ? fmt::format("Reward in {} s", left) : fmt::format("{} s", left);
    }
    // Comparing first means setActive is called on a change and not on every refresh.
    if (object().activeSelf() != showing) object().setActive(showing);
}
