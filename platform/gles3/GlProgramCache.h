// GlProgramCache: keeps the driver's binaries of linked programs in a folder between runs, so that a start
// after the first loads its programs instead of compiling them (glGetProgramBinary / glProgramBinary).
//
//     GlProgramCache cache(folder);            // "" (tests, the browser): nothing is kept
//     cache.init();                            // a GLES 3 context must be current: reads the driver's name
//     GlProgram sky;
//     sky.build("sky", vertex, fragment, "", why, &cache);   // loaded when it can be, else compiled and kept
//
// A program's file is named after its key: a hash of its sources and defines with the GL_RENDERER and
// GL_VERSION strings, so a new driver or a changed shader never loads an old binary. The file holds the key
// itself too, and a file whose key, size or binary does not fit (truncated, foreign, refused by the driver)
// is ignored and the program compiled from its sources; it is then written again. Files are written to a
// temporary name and renamed into place, and none above `maxFileBytes` is read. Without program binary
// formats in the driver (WebGL has none) or without a folder the cache does nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class GlProgramCache {
public:
    static constexpr std::size_t maxFileBytes = 16u << 20;

    explicit GlProgramCache(std::string folder = {}) : folder_(std::move(folder)) {}
    GlProgramCache(GlProgramCache&& other) noexcept { *this = std::move(other); }
    GlProgramCache& operator=(GlProgramCache&& other) noexcept {
        folder_ = std::move(other.folder_);
        driver_ = std::move(other.driver_);
        enabled_ = other.enabled_;
        loaded_ = other.loaded_.load();
        stored_ = other.stored_.load();
        return *this;
    }

    /** Reads the driver's strings and binary formats; the cache is on when it has a folder and formats. */
    void init();
    bool enabled() const { return enabled_; }
    const std::string& folder() const { return folder_; }

    /** The key of a program: its sources and defines, and the driver's name and version. */
    std::string keyFor(std::string_view vertex, std::string_view fragment, std::string_view defines) const;
    /** The file that keeps the program of `key`. */
    std::string pathFor(const std::string& key) const;

    /** Whether a binary is kept under `key` (its file is there; whether it fits is found out by load). */
    bool has(const std::string& key) const;
    /** Makes `program` from the kept binary of `key`; false (nothing logged) when none fits or it fails to
     * link. The program is then as created, to be built from its sources. */
    bool load(const std::string& key, unsigned program) const;
    /** Keeps the binary of a linked `program` under `key`; false when it could not be written. */
    bool store(const std::string& key, unsigned program) const;

    /** Programs loaded from the cache and programs written to it (for tests and the start's log). */
    int loaded() const { return loaded_; }
    int stored() const { return stored_; }

private:
    std::string folder_;
    std::string driver_; // GL_RENDERER and GL_VERSION
    bool enabled_ = false;
    // Counted from the warm-up threads too (GlWarmup): programs are built on several at once.
    mutable std::atomic<int> loaded_{0};
    mutable std::atomic<int> stored_{0};
};
