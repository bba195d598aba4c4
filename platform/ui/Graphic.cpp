/*
 * Gives drawing widgets their described fields, announces their type to the Ui on creation, and
 * works out whether they show.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

void Graphic::describe(Describer& d) {
    d.field("color", color);
    d.field("raycastTarget", raycastTarget);
}

void Graphic::onCreate() {
    engine().service<Ui>().noteWidgetType(typeInfo(), Ui::WidgetRole::graphic);
}

RectTransform* Graphic::rectTransform() const {
    return object().get<RectTransform>();
}

float Graphic::drawnAlpha() const {
    // The factors multiply, so 0.5 under groups at 0.5 gives 0.25, and a zero in either hides the
    // widget.
    return color.a * InputGroup::stateFor(object()).alpha;
}

bool Graphic::visible() const {
    return isActiveAndEnabled() && drawnAlpha() > 0.0f;
}
