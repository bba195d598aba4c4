// ScrollSnapRect: the vehicle scroller of the hub's main screen, one page per vehicle model. Its pages lie
// in a container (n - 1) pages wide; its page refresh puts the current page's model into the hub's vehicle
// view and tints the current page grey, the others white. It keeps itself in the process-wide slot
// `instance_of_MainScreen_Selection`, through which the hub reaches it.
#pragma once

#include "frontend/PageScroller.h"

class ScrollSnapRect : public PageScroller {
public:
    /** The process-wide slot of the vehicle scroller (the engine's slot store). */
    static Ref<ScrollSnapRect>& instance_of_MainScreen_Selection(Engine& engine);

    static constexpr glm::vec4 currentTint{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr glm::vec4 otherTint{1.0f, 1.0f, 1.0f, 1.0f};

    void onCreate() override;

protected:
    int containerWidth(int pages, int width) const override { return (pages - 1) * width; }
    int pageX(int i, int width, int containerWidth) const override { return i * width - containerWidth / 2; }
    void refreshPage(int k) override;
    void indicatorChanging(int previous) override;
};
