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
// `defines` is put right after the version line (for variants of one source, "#define SEA 1\n").
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /** Compiles and links; false with "shader NAME: ...: <driver log>" in `error`. */
    bool build(std::string_view name, std::string_view vertex, std::string_view fragment,
               std::string_view defines, std::string& error);
    unsigned id() const { return id_; }
    /** The location of a uniform (looked up once, then cached; -1 when the program has none by that name). */
    int uniform(const char* name);

private:
    unsigned id_ = 0;
    std::vector<std::pair<const char*, int>> uniforms_;
};
