/*
 * Registers a text widget's fields by name, after those of its Graphic base.
 */
#include "platform/ui/Text.h"

#include "platform/core/Describer.h"

void Text::describe(Describer& d) {
    Graphic::describe(d);
    d.field("text", text);
    d.field("fontSize", fontSize);
    d.field("font", font);
    d.field("alignment", alignment);
}
