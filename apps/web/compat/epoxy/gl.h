// <epoxy/gl.h> for the browser build: there the GL functions are WebGL2's, declared by emscripten's
// OpenGL ES 3.0 headers and linked directly, so no loader is needed. The two questions the window asks of
// the loader have fixed answers in a browser.
#pragma once

#include <GLES3/gl3.h>

/** WebGL2 is OpenGL ES, never desktop GL. */
static inline bool epoxy_is_desktop_gl(void) {
    return false;
}
/** WebGL2 is OpenGL ES 3.0. */
static inline int epoxy_gl_version(void) {
    return 30;
}
