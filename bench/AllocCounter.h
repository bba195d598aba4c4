// Counts the heap allocations of a benchmark program: replaces the global allocation functions with ones
// that count calls and bytes. Include it in exactly one source file of a benchmark program (each program of
// bench/ is built from one file), never in the engine or the game.
//
//     const AllocCount before = allocCount();
//     engine.runFrame(1.0f / 60);
//     const AllocCount made = allocCount() - before;    // made.calls, made.bytes
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

struct AllocCount {
    long calls = 0;
    long bytes = 0;
    AllocCount operator-(const AllocCount& o) const { return {calls - o.calls, bytes - o.bytes}; }
};

namespace {
std::atomic<long> allocCalls{0};
std::atomic<long> allocBytes{0};
} // namespace

inline AllocCount allocCount() {
    return {allocCalls.load(std::memory_order_relaxed), allocBytes.load(std::memory_order_relaxed)};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocCalls.fetch_add(1, std::memory_order_relaxed);

    allocBytes.fetch_add(static_cast<long>(n), std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    allocCalls.fetch_add(1, std::memory_order_relaxed);
    allocBytes.fetch_add(static_cast<long>(n), std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
