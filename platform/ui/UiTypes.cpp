#include "platform/ui/UiTypes.h"

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PressBindings.h"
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
    registry.add<PressBindings>("PressBindings");
    // Cameras are render data; registered here too (the same name twice is harmless) so that a world-space
    // canvas can name its camera in a scene file whichever module registers first.
    registry.add<Camera>("Camera");
}
