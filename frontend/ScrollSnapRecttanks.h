// ScrollSnapRecttanks: the level scroller of the hub's level selection screen, one level page per vehicle
// model. Its pages lie in a container n pages wide, each half a page further on than the vehicle
// scroller's; its page refresh puts the current page's model into the hub's vehicle view and refreshes the
// level page it rests on. It keeps itself in the process-wide slot `instance_of_level_Selection`. At set-up
// it writes "start" and, once its buttons work, sends a pointer-enter to the next button.
#pragma once

#include "frontend/PageScroller.h"

class ScrollSnapRecttanks : public PageScroller {
public:
    /** The process-wide slot of the level scroller (the engine's slot store). */
    static Ref<ScrollSnapRecttanks>& instance_of_level_Selection(Engine& engine);

    void describe(Describer& d) override;
    void onCreate() override;

    /** Eases to page `selec`; for scene buttons. */
    void Get_selectedPage(int selec) { LerpToPage(selec); }

protected:
    int containerWidth(int pages, int width) const override { return pages * width; }
    int pageX(int i, int width, int containerWidth) const override {
        return (i + 1) * width - containerWidth / 2;
    }
    void refreshPage(int k) override;
    void beforeSetUp() override;
    void afterSetUp() override;
};
