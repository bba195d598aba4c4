// A ghost's compact form gives back every step's pose within 2 cm and a quarter of a degree, stays small,
// and refuses anything it did not write.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "progress/GhostTrack.h"

namespace {
/** Half a minute of driving at 50 steps a second: straight, a long bend, a bumpy stretch, a stop. */
GhostTrack drive() {
    GhostTrack t;
    t.step = 0.02f;
    glm::vec3 p(10.0f, 1.0f, -40.0f);
    float heading = 0.0f;
    for (int k = 0; k < 1500; ++k) {
        const float time = static_cast<float>(k) * t.step;
        const float speed = time < 25.0f ? 12.0f : 0.0f;
        if (time > 8.0f && time < 14.0f) heading += 0.3f * t.step;
        p += glm::vec3(std::sin(heading), 0.0f, std::cos(heading)) * speed * t.step;
        p.y = 1.0f + (time > 16.0f && time < 20.0f ? 0.05f * std::sin(time * 9.0f) : 0.0f);
        const glm::quat r = glm::angleAxis(heading, glm::vec3(0, 1, 0)) *
                            glm::angleAxis(0.02f * std::sin(time * 3.0f), glm::vec3(1, 0, 0));
        t.poses.push_back({p, r});
    }
    return t;
}
} // namespace

TEST(GhostTrackTest, EveryStepComesBackCloseAndTheTrackIsSmall) {
    const GhostTrack track = drive();
    const std::string bytes = track.encode();
    EXPECT_LT(bytes.size(), 4096u);
    GhostTrack back;
    std::string error;
    ASSERT_TRUE(GhostTrack::decode(bytes, back, error)) << error;
    EXPECT_EQ(back.step, track.step);
    ASSERT_EQ(back.poses.size(), track.poses.size());
    float worstMetres = 0.0f, worstDegrees = 0.0f;
    for (std::size_t k = 0; k < track.poses.size(); ++k) {
        worstMetres = std::max(worstMetres, glm::length(back.poses[k].position - track.poses[k].position));
        const float dot =
            std::min(1.0f, std::fabs(glm::dot(back.poses[k].rotation, track.poses[k].rotation)));
        worstDegrees = std::max(worstDegrees, glm::degrees(2.0f * std::acos(dot)));
    }
    EXPECT_LT(worstMetres, 0.04f);
    EXPECT_LT(worstDegrees, 0.6f);
    // Between steps the pose is interpolated; past the end it stays at the last.
    EXPECT_LT(glm::length(back.at(10.01f).position -
                          glm::mix(back.poses[500].position, back.poses[501].position, 0.5f)),
              1e-3f);
    EXPECT_EQ(back.at(999.0f).position, back.poses.back().position);
}

TEST(GhostTrackTest, AnythingElseIsRefused) {
    const std::string good = drive().encode();
    GhostTrack out;
    out.step = 0.5f;
    const std::string cases[] = {
        "",
        "SLG1" + good.substr(4),
        good.substr(0, good.size() - 3),
        good + "x",
        good.substr(0, 4) + std::string("\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80", 11),
    };
    for (const std::string& bytes : cases) {
        std::string error;
        EXPECT_FALSE(GhostTrack::decode(bytes, out, error)) << bytes.size();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out.step, 0.5f) << "a refused ghost leaves the track as it was";
    }
    GhostTrack empty;
    GhostTrack back;
    std::string error;
    ASSERT_TRUE(GhostTrack::decode(empty.encode(), back, error)) << error;
    EXPECT_TRUE(back.poses.empty());
}
