#include "platform/gles3/GlProgramCache.h"

#include <cstdio>
#include <cstring>
#include <epoxy/gl.h>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
std::uint64_t fnv1a(std::string_view text, std::uint64_t h = 14695981039346656037ull) {
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// The file helpers serve only where programs have binaries (a browser's WebGL has none).
#ifndef __EMSCRIPTEN__
// A file: the magic, the key's length and the key, the binary's format and length, the binary.
constexpr char kMagic[8] = {'S', 'L', 'P', 'B', 'I', 'N', '0', '1'};

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

bool getU32(const std::string& in, std::size_t& at, std::uint32_t& v) {
    if (in.size() < at + 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 4;
    return true;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

/** The whole file, or false when it is missing, unreadable or above `limit` bytes. */
bool readAtMost(const std::string& path, std::size_t limit, std::string& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > limit) return false;
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    out.resize(static_cast<std::size_t>(size));
    if (!out.empty() && std::fread(out.data(), 1, out.size(), f.get()) != out.size()) return false;
    return true;
}
#endif
} // namespace

void GlProgramCache::init() {
    const auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "");
    };
    driver_ = text(GL_RENDERER) + "\n" + text(GL_VERSION);
    GLint formats = 0;
#ifndef __EMSCRIPTEN__
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
#endif
    enabled_ = !folder_.empty() && formats > 0;
}

std::string GlProgramCache::keyFor(std::string_view vertex, std::string_view fragment,
                                   std::string_view defines) const {
    // Each part's length goes in too, so that text moved from one part to the next changes the hash.
    std::uint64_t h = fnv1a(fmt::format("{}:{}:{}:", vertex.size(), fragment.size(), defines.size()));
    h = fnv1a(vertex, h);
    h = fnv1a(fragment, h);
    h = fnv1a(defines, h);
    return fmt::format("{:016x}\n{}", h, driver_);
}

std::string GlProgramCache::pathFor(const std::string& key) const {
    return (std::filesystem::path(folder_) / fmt::format("{:016x}.bin", fnv1a(key))).string();
}

bool GlProgramCache::has(const std::string& key) const {
    std::error_code ec;
    return enabled_ && std::filesystem::is_regular_file(pathFor(key), ec);
}

#ifdef __EMSCRIPTEN__
// WebGL keeps no program binaries: the cache is never on in the browser.
bool GlProgramCache::load(const std::string&, unsigned) const {
    return false;
}

bool GlProgramCache::store(const std::string&, unsigned) const {
    return false;
}
#else
bool GlProgramCache::load(const std::string& key, unsigned program) const {
    if (!enabled_) return false;
    std::string bytes;
    if (!readAtMost(pathFor(key), maxFileBytes, bytes)) return false;
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    std::size_t at = sizeof kMagic;
    std::uint32_t keyLength = 0, format = 0, length = 0;
    if (!getU32(bytes, at, keyLength) || bytes.size() - at < keyLength) return false;
    if (std::string_view(bytes).substr(at, keyLength) != key) return false;
    at += keyLength;
    if (!getU32(bytes, at, format) || !getU32(bytes, at, length)) return false;
    if (length == 0 || bytes.size() - at != length) return false;
    glProgramBinary(program, format, bytes.data() + at, static_cast<GLsizei>(length));
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    while (glGetError() != GL_NO_ERROR) {
    } // a refused binary (GL_INVALID_ENUM for a foreign format) is not an error of what is drawn next
    if (!ok) return false;
    ++loaded_;
    return true;
}

bool GlProgramCache::store(const std::string& key, unsigned program) const {
    if (!enabled_) return false;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<std::size_t>(length) > maxFileBytes - key.size() - 64) return false;
    std::vector<char> binary(static_cast<std::size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (glGetError() != GL_NO_ERROR || written <= 0) return false;
    std::string bytes(kMagic, sizeof kMagic);
    putU32(bytes, static_cast<std::uint32_t>(key.size()));
    bytes += key;
    putU32(bytes, format);
    putU32(bytes, static_cast<std::uint32_t>(written));
    bytes.append(binary.data(), static_cast<std::size_t>(written));

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::string path = pathFor(key);
    // A temporary name of this process and thread (programs are built on several threads at start),
    // renamed over the old file: a reader sees a whole file or none.
    const std::string temp = fmt::format("{}.{}.{}.tmp", path, static_cast<long>(::getpid()),
                                         std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        File f(std::fopen(temp.c_str(), "wb"));
        if (!f) return false;
        const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
        const bool closed = std::fclose(f.release()) == 0;
        if (!whole || !closed) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    ++stored_;
    return true;
}
#endif
