/*
 * Describes the mask's one field and makes its type known to Ui under the mask role.
 */
#include "platform/ui/Mask.h"

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

void Mask::onCreate() {
    engine().service<Ui>().noteWidgetType(typeInfo(), Ui::WidgetRole::mask);
}

void Mask::describe(Describer& d) {
    d.field("showMaskGraphic", showMaskGraphic);
}
