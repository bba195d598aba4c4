// StarRow: a row of three star images that shows how many stars a level earned: the earned ones gold,
// the others dim. Used by the level-clear panel and by each level button of a level page.
//
//     row.show(2);                    // two gold stars, one dim
#pragma once

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

class StarRow : public Behaviour {
public:
    /** The three stars, first to third. */
    std::vector<Ref<Image>> stars;

    static constexpr glm::vec4 earned{1.0f, 0.8f, 0.15f, 1.0f};
    static constexpr glm::vec4 notEarned{0.5f, 0.53f, 0.6f, 0.75f};

    void describe(Describer& d) override;
    /** `count` stars gold (0 to 3), the rest dim. */
    void show(int count);
    /** Stars shown gold. */
    int shown() const { return shown_; }

private:
    int shown_ = 0;
};
