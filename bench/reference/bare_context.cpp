// bare_context: the memory reference for the game's figures at the menu. A process with nothing but an SDL2
// window and its GLES 3 context (the libraries the game's window uses, and no others), drawing 30 frames at
// 1280 x 720, then printing its resident memory:
//
//   bare_context              clears each frame and draws nothing
//   bare_context --programs N also draws a full-window rectangle with each of N small programs per frame,
//                             each sampling one 64 x 64 picture: what a software driver charges for drawing
//                             with N programs at all (their compiled code, its compiler's code paged in)
//   ... --binaries DIR        loads each program from its binary in DIR (glProgramBinary), as the game's
//                             later starts do; a program without one there is compiled and its binary kept
//
// It prints "bare context: N programs drawn, resident memory M MB (RENDERER)" and exits with 0, or says why
// there is no context and exits with 1. The drawing benchmark (render_bench) starts it beside the game.
#include <SDL.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <string>
#include <vector>

namespace {

double residentMegabytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb / 1024.0;
}

GLuint shader(GLenum kind, const std::string& source) {
    const GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.5, 1.0);
}
)";

/** Loads program `p` from `path`, a format word and the driver's binary; false when there is none. */
bool loadBinary(GLuint p, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::uint32_t format = 0;
    std::vector<char> bytes;
    if (std::fread(&format, sizeof format, 1, f) == 1) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(f);
    if (bytes.empty()) return false;
    glProgramBinary(p, format, bytes.data(), static_cast<GLsizei>(bytes.size()));
    GLint linked = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

void saveBinary(GLuint p, const std::string& path) {
    GLint length = 0;
    glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::vector<char> bytes(static_cast<std::size_t>(length));
    GLenum format = 0;
    glGetProgramBinary(p, length, &length, &format, bytes.data());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    const std::uint32_t word = format;
    std::fwrite(&word, sizeof word, 1, f);
    std::fwrite(bytes.data(), 1, static_cast<std::size_t>(length), f);
    std::fclose(f);
}

/** A program that samples a picture; `n` makes each one's code its own. With `binaries`, it comes from its
 * binary there, or is compiled and its binary kept there. */
GLuint smallProgram(int n, const std::string& binaries) {
    const GLuint p = glCreateProgram();
    const std::string path = binaries.empty() ? "" : binaries + "/program-" + std::to_string(n) + ".bin";
    if (!path.empty()) {
        glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        if (loadBinary(p, path)) return p;
    }
    const GLuint vs = shader(GL_VERTEX_SHADER, kVertex);
    const GLuint fs = shader(GL_FRAGMENT_SHADER, R"(#version 300 es
precision mediump float;
uniform sampler2D uPicture;
in vec2 vUv;
out vec4 colour;
void main() {
    vec4 c = texture(uPicture, vUv);
    colour = vec4(c.rgb * )" + std::to_string(n + 1) +
                                                     R"(.0 * 0.1 + c.r * c.r, 1.0);
}
)");
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDetachShader(p, vs);
    glDetachShader(p, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!path.empty()) saveBinary(p, path);
    return p;
}

int run(int programs, const std::string& binaries) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_context: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare context", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bare_context: no GLES 3 context: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    std::vector<GLuint> drawn;
    for (int i = 0; i < programs; ++i)
        drawn.push_back(smallProgram(i, binaries));
    GLuint vao = 0, vbo = 0, picture = 0;
    if (programs > 0) {
        const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        std::vector<unsigned char> pixels(64 * 64 * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(i * 7);
        glGenTextures(1, &picture);
        glBindTexture(GL_TEXTURE_2D, picture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glEnable(GL_DEPTH_TEST);
    }
    for (int frame = 0; frame < 30; ++frame) {
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (GLuint p : drawn) {
            glUseProgram(p);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        SDL_GL_SwapWindow(window);
    }
    glFinish();
    std::printf("bare context: %d programs drawn, resident memory %.1f MB (%s)\n", programs,
                residentMegabytes(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    for (GLuint p : drawn)
        glDeleteProgram(p);
    if (picture) glDeleteTextures(1, &picture);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int programs = 0;
    std::string binaries;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        if (std::strcmp(argv[i], "--programs") == 0 && i + 1 < argc &&
            (programs = static_cast<int>(std::strtol(argv[i + 1], &end, 10)), *end == '\0') &&
            programs >= 0 && programs <= 64) {
            ++i;
        } else if (std::strcmp(argv[i], "--binaries") == 0 && i + 1 < argc && *argv[i + 1]) {
            binaries = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bare_context [--programs N] [--binaries DIR]   (N from 0 to 64)\n");
            return 2;
        }
    }
    return run(programs, binaries);
}
