/*
 * Describes the base renderer's fields first, then the quad's size.
 */
#include "platform/render/QuadRenderer.h"

void QuadRenderer::describe(Describer& d) {
    Renderer::describe(d);
    d.field("size", size);
}
