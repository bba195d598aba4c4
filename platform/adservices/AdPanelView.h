// AdPanelView: the widgets that show the AdPanel to the player: a canvas above every other layer with a
// backdrop over the whole screen (it takes every tap, so the game under it gets none), the kind of ad and its
// placement, the seconds left (for a video: until its reward), and a Close button that presses the panel's
// skip button (a video closed early pays nothing).
//
// AdServices makes the view the first time an ad shows, on an object of the scene kept across scene
// changes, and keeps it inactive while no ad shows, so lookups of the game's own objects never meet it.
//
//     AdPanelView& view = AdPanelView::build(engine, ads.panel());
//     view.refresh(ads.now());                        // shown exactly while an ad shows
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class AdPanel;
class Button;
class Engine;
class Text;

class AdPanelView : public Behaviour {
public:
    /** The sorting order of the view's canvas: above any layer a scene has. */
    static constexpr int sortingOrder = 32000;

    /** Makes the view's objects (inactive) in the kept scene; the view presses `panel`'s skip button. */
    static AdPanelView& build(Engine& engine, AdPanel& panel);

    /** Shows or hides the view to match the panel, and updates its texts. */
    void refresh(double now);

    Ref<Text> title;
    Ref<Text> countdown;
    Ref<Button> skipButton;

private:
    AdPanel* panel_ = nullptr;
};
