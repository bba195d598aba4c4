// GlProgram: one linked GLES 3 shader program, compiled from `#version 300 es` sources, with its uniform
// locations looked up once.
//
//     GlProgram sky;
//     std::string why;
//     if (!sky.build("sky", vertexSource, fragmentSource, "", why))
//         throw std::runtime_error(why);                      // the driver's message
//     glUseProgram(sky.id());
//     glUniformMatrix4fv(sky.uniform("uInvViewProj"), 1, GL_FALSE, &m[0][0]);
//
// `defines` is put right after the version line (for variants of one source, "#define SEA 1\n"). With a
// program cache (GlProgramCache) the program is loaded from the driver's binary kept by an earlier run when
// one fits, and a program compiled from its sources is kept for the next.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GlProgramCache;

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /** Compiles and links (or loads from `cache`); false with "shader NAME: ...: <driver log>" in `error`. */
    bool build(std::string_view name, std::string_view vertex, std::string_view fragment,
               std::string_view defines, std::string& error, const GlProgramCache* cache = nullptr);
    /** Whether the last build loaded the program from the cache. */
    bool fromCache() const { return fromCache_; }
    unsigned id() const { return id_; }
    /** The location of a uniform (looked up once, then cached; -1 when the program has none by that name). */
    int uniform(const char* name);

private:
    void adopt(unsigned program, bool fromCache);

    unsigned id_ = 0;
    bool fromCache_ = false;
    std::vector<std::pair<const char*, int>> uniforms_;
};
