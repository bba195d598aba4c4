#include "platform/render/Sky.h"

#include "platform/core/Describer.h"

void Sky::describe(Describer& d) {
    d.field("zenith", zenith);
    d.field("horizon", horizon);
    d.field("ambient", ambient);
    d.field("fogStart", fogStart);
    d.field("fogEnd", fogEnd);
}
