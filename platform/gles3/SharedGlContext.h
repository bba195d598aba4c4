// SharedGlContext: a GL context of its own for another thread, sharing programs, buffers and textures with
// the window's (vertex arrays and framebuffers are never shared). Its default framebuffer has the window's
// formats. Made by the window on the main thread (Window::makeSharedContext) and destroyed there; in
// between one thread at a time makes it current.
//
//     if (context->makeCurrent()) { ... GL calls ...; glFinish(); context->release(); }
#pragma once

class SharedGlContext {
public:
    virtual ~SharedGlContext() = default;
    /** Makes the context current on the calling thread; false when the driver refuses. */
    virtual bool makeCurrent() = 0;
    /** Makes no context current on the calling thread. */
    virtual void release() = 0;
};
