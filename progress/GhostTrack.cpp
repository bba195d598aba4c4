/*
 * Packs a run of vehicle poses into a short byte string, unpacks it again, and gives the pose at a
 * moment of the run. Encoding turns the poses into six whole numbers each, picks key poses among
 * them, and writes the mark, the step's bits, the pose count, the first pose whole, then a gap and
 * six differences for each later key. Decoding reads these in the same order, so a change to one
 * side needs the same change to the other. Differences are taken between whole numbers, which
 * keeps rounding errors from adding up from key to key.
 */
#include "progress/GhostTrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>

namespace {
// Four bytes with no closing zero, so sizeof magic is exactly the length written and compared.
constexpr char magic[4] = {'S', 'L', 'G', '2'};
constexpr float positionUnit = 0.01f;          // metres
constexpr float rotationUnit = 1.0f / 8192.0f; // of a quaternion component
constexpr int channels = 6;                    // x, y, z, and the rotation's x, y, z (w follows, >= 0)
/** How far a pose may lie off the straight line between two key poses, per channel: 2 cm, and about a
 * quarter of a degree. */
constexpr double tolerance[channels] = {2.0, 2.0, 2.0, 16.0, 16.0, 16.0};
/** Physics steps from one key pose to the next at most (a second at 50 steps a second). */
constexpr std::size_t maxGap = 50;

// Seven bits to a byte, lowest first; a set high bit says that more follow. 300 becomes 0xAC 0x02:
// its low seven bits are 0x2C, sent with the high bit set, and 300 >> 7 leaves 2.
void putVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Moves `at` past the bytes it reads, also when it fails. False means the input ended inside a
// number, or ten bytes went by without a clear high bit.
bool getVarint(const std::string& in, std::size_t& at, std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= in.size()) return false;
        const auto byte = static_cast<std::uint8_t>(in[at++]);
        v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

// Puts the sign in the lowest bit so that small negative differences stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. Cast directly, -1 would take ten bytes.
std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

std::int64_t quantise(float v, float unit) {
    if (!std::isfinite(v)) return 0;
    // 90000 m is 9000000 units, inside the 10000000 that decode accepts, so a pose far out is
    // pulled in and the track can still be read back.
    v = std::clamp(v, -90000.0f, 90000.0f);
    return static_cast<std::int64_t>(std::llround(static_cast<double>(v) / unit));
}

void quantisePose(const GhostPose& p, std::int64_t q[channels]) {
    glm::quat r = glm::normalize(p.rotation);
    // r and -r are the same rotation. As w is not stored and poseOf takes the positive root, a
    // pose left with w < 0 would come back as a different rotation.
    if (r.w < 0.0f) r = -r;
    q[0] = quantise(p.position.x, positionUnit);
    q[1] = quantise(p.position.y, positionUnit);
    q[2] = quantise(p.position.z, positionUnit);
    q[3] = quantise(r.x, rotationUnit);
    q[4] = quantise(r.y, rotationUnit);
    q[5] = quantise(r.z, rotationUnit);
}

GhostPose poseOf(const std::int64_t q[channels]) {
    GhostPose p;
    p.position = glm::vec3(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])) *
                 positionUnit;
    const float x = static_cast<float>(q[3]) * rotationUnit, y = static_cast<float>(q[4]) * rotationUnit,
                z = static_cast<float>(q[5]) * rotationUnit;
    // The squares can sum to more than 1, through rounding or because decode checks each component
    // by itself; without the max the root would be NaN.
    const float w = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y - z * z));
    p.rotation = glm::normalize(glm::quat(w, x, y, z));
    return p;
}
} // namespace

float GhostTrack::duration() const {
    // Poses span one step fewer than their number: 51 poses at 0.02 s last 1 s. On an empty track
    // size() - 1 would wrap around.
    return poses.empty() ? 0.0f : step * static_cast<float>(poses.size() - 1);
}

GhostPose GhostTrack::at(float seconds) const {
    if (poses.empty()) return {};
    // Written as negations so that NaN lands here too.
    if (!(seconds > 0.0f) || !(step > 0.0f)) return poses.front();
    const float f = seconds / step;
    const auto i = static_cast<std::size_t>(f);
    // Also catches the last pose itself, which has no successor to blend with. With a step of
    // 0.02, 0.05 s gives f = 2.5: halfway between poses 2 and 3.
    if (i + 1 >= poses.size()) return poses.back();
    const float t = f - static_cast<float>(i);
    GhostPose p;
    p.position = glm::mix(poses[i].position, poses[i + 1].position, t);
    p.rotation = glm::slerp(poses[i].rotation, poses[i + 1].rotation, t);
    return p;
}

std::string GhostTrack::encode() const {
    std::string out(magic, sizeof magic);
    std::uint32_t stepBits = 0;
    std::memcpy(&stepBits, &step, sizeof step);
    putVarint(out, stepBits);
    const std::size_t count = std::min(poses.size(), maxPoses);
    putVarint(out, count);
    if (count == 0) return out;
    std::vector<std::array<std::int64_t, channels>> q(count);
    for (std::size_t k = 0; k < count; ++k)
        quantisePose(poses[k], q[k].data());
    // Key poses: from each key, the next is the farthest pose (a second at most) up to which every pose
    // between lies within the tolerance of the straight line between the two.
    auto fits = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from + 1; k < to; ++k) {
            const double t = static_cast<double>(k - from) / static_cast<double>(to - from);
            for (int c = 0; c < channels; ++c) {
                const double line =
                    static_cast<double>(q[from][c]) + t * static_cast<double>(q[to][c] - q[from][c]);
                // With x at 0 on pose 0 and 100 on pose 10, the line is at 50 on pose 5; a pose
                // there at 53 is 3 units off, over the 2 allowed, and the span is refused.
                if (std::fabs(line - static_cast<double>(q[k][c])) > tolerance[c]) return false;
            }
        }
        return true;
    };
    for (int c = 0; c < channels; ++c)
        putVarint(out, zigzag(q[0][c]));
    std::size_t key = 0;
    while (key + 1 < count) {
        // The very next pose needs no check, as nothing lies between. So each round moves on by at
        // least one pose, and the last pose always ends up a key.
        std::size_t next = key + 1;
        // Grows one pose at a time and stops at the first span that does not fit; farther poses
        // are not tried.
        while (next + 1 < count && next + 1 - key <= maxGap && fits(key, next + 1))
            ++next;
        putVarint(out, next - key);
        for (int c = 0; c < channels; ++c)
            putVarint(out, zigzag(q[next][c] - q[key][c]));
        key = next;
    }
    return out;
}

bool GhostTrack::decode(const std::string& bytes, GhostTrack& out, std::string& error) {
    if (bytes.size() < sizeof magic || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        error = "not a ghost (no SLG2 mark)";
        return false;
    }
    std::size_t at = sizeof magic;
    std::uint64_t stepBits = 0, count = 0;
    // The step must fit 32 bits, or the cast below would silently drop the upper ones.
    if (!getVarint(bytes, at, stepBits) || stepBits > 0xffffffffull || !getVarint(bytes, at, count)) {
        error = "a ghost cut short";
        return false;
    }
    // Filled on the side and moved to `out` only at the end, so a failure halfway leaves the
    // caller's track as it was.
    GhostTrack t;
    const auto bits32 = static_cast<std::uint32_t>(stepBits);
    std::memcpy(&t.step, &bits32, sizeof t.step);
    if (!(t.step > 0.0f) || !(t.step <= 1.0f)) {
        error = "a ghost with a step that is not a time";
        return false;
    }
    // Checked before the reserve, so that a damaged count cannot ask for a huge block of memory.
    if (count > maxPoses) {
        error = fmt::format("a ghost of {} poses (at most {})", count, maxPoses);
        return false;
    }
    t.poses.reserve(static_cast<std::size_t>(count));
    std::int64_t last[channels] = {};
    // A pose more than 100 km out, or a rotation component above 1, is not a drive on the island.
    auto inWorld = [](const std::int64_t q[channels]) {
        for (int c = 0; c < channels; ++c) {
            const std::int64_t limit = c < 3 ? 10000000 : 8192;
            if (q[c] > limit || q[c] < -limit) return false;
        }
        return true;
    };
    auto read = [&](std::int64_t& v) {
        std::uint64_t u = 0;
        if (!getVarint(bytes, at, u)) return false;
        v = unzigzag(u);
        return true;
    };
    if (count > 0) {
        for (int c = 0; c < channels; ++c)
            if (!read(last[c])) {
                error = "a ghost cut short";
                return false;
            }
        if (!inWorld(last)) {
            error = "a ghost whose poses leave the world";
            return false;
        }
        t.poses.push_back(poseOf(last));
    }
    while (t.poses.size() < count) {
        std::uint64_t gap = 0;
        std::int64_t next[channels];
        if (!getVarint(bytes, at, gap)) {
            error = "a ghost cut short";
            return false;
        }
        // A gap of 0 would add no pose, and one beyond the remaining count would overrun it: with
        // 8 of 10 poses read, a gap of 3 is refused.
        if (gap == 0 || gap > maxGap || gap > count - t.poses.size()) {
            error = "a ghost whose poses do not add up";
            return false;
        }
        for (int c = 0; c < channels; ++c) {
            std::int64_t d = 0;
            // Two values inside the world differ by 20000000 at most, so no valid difference is
            // lost, and the sum below stays far from overflow.
            if (!read(d) || d > 20000000 || d < -20000000) {
                error = "a ghost cut short";
                return false;
            }
            next[c] = last[c] + d;
        }
        if (!inWorld(next)) {
            error = "a ghost whose poses leave the world";
            return false;
        }
        // From 100 to 110 over a gap of 4 the steps are 103, 105, 108 and 110. At k == gap the
        // value is exactly the next key, which therefore is not added separately.
        for (std::uint64_t k = 1; k <= gap; ++k) {
            std::int64_t q[channels];
            for (int c = 0; c < channels; ++c)
                q[c] = last[c] + static_cast<std::int64_t>(
                                     std::llround(static_cast<double>(next[c] - last[c]) *
                                                  static_cast<double>(k) / static_cast<double>(gap)));
            t.poses.push_back(poseOf(q));
        }
        std::copy(next, next + channels, last);
    }
    if (at != bytes.size()) {
        error = "a ghost with bytes left over";
        return false;
    }
    out = std::move(t);
    return true;
}
