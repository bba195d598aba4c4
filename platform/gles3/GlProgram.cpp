/*
 * Turns a vertex and a fragment source into one linked GL program, or takes the driver's stored
 * binary in their place, and remembers its uniform locations. `build` tries the cache first, then
 * falls back to compiling both stages, linking them and storing the result. Both paths end in
 * `adopt`, where the held program is replaced, so a failed build leaves the earlier program and
 * its locations in use. A GL context must be current for building and for looking up a new name.
 */
#include "platform/gles3/GlProgram.h"

#include <cstring>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "platform/gles3/GlProgramCache.h"

namespace {
std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The driver's length counts the closing null and is 0 when there is no log; the buffer then
    // still gets one byte, which the trimming below removes.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

GLuint compile(GLenum kind, std::string_view source, std::string_view defines, std::string& log) {
    // The version line must come first; the defines go right after it.
    const std::size_t lineEnd = source.find('\n');
    // For "#version 300 es\n" lineEnd is 15, so the first 16 characters, newline included, go
    // before the defines.
    const std::string text = std::string(source.substr(0, lineEnd + 1)) + std::string(defines) +
                             std::string(source.substr(lineEnd + 1));
    const GLuint shader = glCreateShader(kind);
    const char* ptr = text.c_str();
    glShaderSource(shader, 1, &ptr, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log = infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(std::string_view name, std::string_view vertex, std::string_view fragment,
                      std::string_view defines, std::string& error, const GlProgramCache* cache) {
    const bool cached = cache && cache->enabled();
    const std::string key = cached ? cache->keyFor(vertex, fragment, defines) : std::string();
    if (cached) {
        const GLuint program = glCreateProgram();
        if (cache->load(key, program)) {
            adopt(program, true);
            return true;
        }
        glDeleteProgram(program); // what a refused binary left behind goes with it
    }
    std::string log;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, defines, log);
    if (!vs) {
        error = fmt::format("shader {}: the vertex shader does not compile: {}", name, log);
        return false;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, defines, log);
    if (!fs) {
        glDeleteShader(vs);
        error = fmt::format("shader {}: the fragment shader does not compile: {}", name, log);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
#ifndef __EMSCRIPTEN__
    // The hint takes effect at the next link, so it must be set before linking.
    if (cached) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
    glLinkProgram(program);
    // Detached, the shaders really go: an attached shader is only marked for deletion, and the driver
    // keeps its source and compiled form for as long as the program lives.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // The log belongs to the program, so it is read before the deletion.
        error = fmt::format("shader {}: the program does not link: {}", name, infoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    if (cached) cache->store(key, program); // a program not kept is compiled again next time, nothing worse
    adopt(program, false);
    return true;
}

// Takes ownership of a linked program. The remembered locations belong to the old one and may
// differ in the new, so they are dropped.
void GlProgram::adopt(unsigned program, bool fromCache) {
    if (id_) glDeleteProgram(id_);
    id_ = program;
    fromCache_ = fromCache;
    uniforms_.clear();
}

int GlProgram::uniform(const char* name) {
    for (const auto& [n, loc] : uniforms_)
        if (n == name || std::strcmp(n, name) == 0) return loc;
    const int loc = glGetUniformLocation(id_, name);
    // Only the pointer is kept, so `name` must stay valid until the next adopt, as a string
    // literal does. A -1 is remembered too.
    uniforms_.emplace_back(name, loc);
    return loc;
}
