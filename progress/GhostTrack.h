// GhostTrack: the course of the player's vehicle in one run, a pose per physics step, and its compact form.
//
// Positions are kept to the centimetre and rotations to about a fiftieth of a degree. The compact form keeps
// key poses only: from each key the next is the farthest pose, a second away at most, up to which every
// pose between lies within 2 cm and about a quarter of a degree of the straight line between the two
// (where the vehicle keeps its course and speed the keys are far apart); a key is stored as the steps since
// the last key and its difference from it, in variable-length numbers. Decoding puts every step's pose
// back on those lines. A half-minute drive takes a few kilobytes.
//
//     GhostTrack track;
//     track.step = 0.02f;
//     track.poses.push_back({position, rotation});        // at every physics step
//     std::string bytes = track.encode();
//     GhostTrack back;
//     std::string error;
//     if (GhostTrack::decode(bytes, back, error)) pose = back.at(3.5f);
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

struct GhostPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class GhostTrack {
public:
    /** The most poses a track may hold (an hour at 50 steps a second); longer runs keep their first hour. */
    static constexpr std::size_t maxPoses = 180000;

    /** Seconds of game time from one pose to the next. */
    float step = 0.02f;
    std::vector<GhostPose> poses;

    /** Game seconds the track covers. */
    float duration() const;
    /** The pose `seconds` after the first, between the two nearest poses; the last one after the end. */
    GhostPose at(float seconds) const;

    std::string encode() const;
    /** Reads what `encode` wrote; false (with the reason, `out` untouched) for anything else. */
    static bool decode(const std::string& bytes, GhostTrack& out, std::string& error);
};
