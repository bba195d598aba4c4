// SimpleMiniMap: a plain minimap on a fixed map image: it places and turns the player's icon and each
// target's icon at the map position of what they track (the projection of MiniMapRadar), and never moves
// the map. Entries whose tracked object or icon is absent are skipped.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/SceneObject.h"

class Image;
class RectTransform;

class SimpleMiniMap : public Behaviour {
public:
    struct targetObjects {
        Ref<SceneObject> transform;
        Ref<Image> icon;
        void describe(Describer& d);
    };

    Ref<RectTransform> miniMapRect;
    Ref<Image> playerIcon;
    Ref<SceneObject> player;
    std::vector<targetObjects> targets;
    glm::vec2 terrainScale{1000.0f, 1000.0f};

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onCreate() override;
    void onFrame() override;

private:
    void place(const SceneObject& tracked, Image& icon);
};
