#include "platform/ui/UiTypes.h"

#include "platform/anim/AnimationTypes.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

void registerUiTypes(Registry& registry) {
    registry.add<RectTransform>("RectTransform");
    registry.add<Canvas>("Canvas");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<InputGroup>("InputGroup");
    registry.add<Mask>("Mask");
    registry.add<ScrollView>("ScrollView");
    // Cameras are render data; registered here too (the same name twice is harmless) so that a world-space
    // canvas can name its camera in a scene file whichever module registers first.
    registry.add<Camera>("Camera");

    // Clips that key a widget's place or size go through the setters, so the widget (and what lies below
    // it) is laid out in the same frame, before it is drawn.
    AnimationTypes& animated = animationTypes(registry);
    animated.addProperty(
        {"anchoredPosition", AnimatedKind::Vec2, [](SceneObject& target, AnimatedBinding& out) {
             RectTransform* r = target.get<RectTransform>();
             if (!r) return false;
             out = AnimatedBinding::to(*r, r, [](void* t, const float* v) {
                 static_cast<RectTransform*>(t)->setAnchoredPosition({v[0], v[1]});
             });
             return true;
         }});
    animated.addProperty({"sizeDelta", AnimatedKind::Vec2, [](SceneObject& target, AnimatedBinding& out) {
                              RectTransform* r = target.get<RectTransform>();
                              if (!r) return false;
                              out = AnimatedBinding::to(*r, r, [](void* t, const float* v) {
                                  static_cast<RectTransform*>(t)->setSizeDelta({v[0], v[1]});
                              });
                              return true;
                          }});
}
