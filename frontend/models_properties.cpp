/*
 * Makes the model's price a described field and has the content check report a negative one; 0
 * passes.
 */
#include "frontend/models_properties.h"

#include <string>

#include "platform/core/ContentCheck.h"

void models_properties::describe(Describer& d) {
    d.field("Worth", Worth);
}

void models_properties::checkContent(ContentCheck& check) {
    if (Worth < 0) check.report(*this, "Worth", "a price below 0 (" + std::to_string(Worth) + ")");
}
