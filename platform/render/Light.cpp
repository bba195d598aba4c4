#include "platform/render/Light.h"

#include "platform/core/Describer.h"

void Light::describe(Describer& d) {
    d.field("colour", colour);
    d.field("intensity", intensity);
    d.field("shadows", shadows);
}
