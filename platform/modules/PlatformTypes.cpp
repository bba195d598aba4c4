#include "platform/modules/PlatformTypes.h"

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Registry.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"
#include "platform/vehicle/VehicleTypes.h"

namespace {
// Properties of one module that another module's clips key: registered here, above both, so neither
// includes the other.
void registerAnimatedWidgetProperties(Registry& registry) {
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
} // namespace

// One line per engine module that has components; the engine's whole list of types lives here.
void registerPlatformTypes(Registry& registry) {
    registerAnimTypes(registry);
    registerRenderTypes(registry);
    registerAudioTypes(registry);
    registerUiTypes(registry);
    registerPhysicsTypes(registry);
    registerVehicleTypes(registry);
    registerAnimatedWidgetProperties(registry);
}
