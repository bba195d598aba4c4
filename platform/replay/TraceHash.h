// TraceHash: one number for the course of a run, so that two runs can be compared in a line.
//
// Each frame adds the frame's time scale and the world position and rotation of every active rigid body of
// the running scene, in scene order, bit for bit (FNV-1a, 64 bits). Two runs with the same hash moved every
// body the same way at every frame.
//
//     TraceHash trace;
//     for (...) { engine.runFrame(dt); trace.addFrame(engine); }
//     std::string h = trace.hex();
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Engine;
class RigidBody;

class TraceHash {
public:
    void addFrame(Engine& engine);
    void addBytes(const void* data, std::size_t size);
    std::uint64_t value() const { return value_; }
    std::string hex() const;

private:
    std::uint64_t value_ = 1469598103934665603ull;
    std::vector<RigidBody*> bodies_; // this frame's bodies, kept so that a frame allocates nothing
};
