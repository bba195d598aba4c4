// A recording keeps its inputs exactly, and a damaged or foreign file is refused whole.
#include <gtest/gtest.h>

#include <string>

#include "platform/replay/RunRecording.h"

namespace {
// Fills the parts of a recording with values that a careless writer would lose: an unsigned seed,
// a negative stored number, fractions with no exact binary form and a negative throttle. The
// damaged-file test edits the text written from this sample, so changing a value here can mean
// changing a search string there.
RunRecording sample() {
    RunRecording r;
    // Larger than 2147483647, the top of a signed 32-bit integer, so a reader that goes through a
    // signed int would lose it.
    r.seed = 4000000000u;
    r.scene = "7";
    r.store = {{"Car", 1}, {"level_selected", 2}, {"Money", -5}};
    // Three frames, so the events below may name frames 0 to 2.
    r.frames = {1.0f / 60.0f, 1.0f / 30.0f, 0.1f};
    Input::Event tap{Input::Event::Kind::KeyTap, Key::Escape, 0, {0.0f, 0.0f, 0.0f}};
    Input::Event touch{Input::Event::Kind::TouchDown, Key::A, 3, {100.25f, 17.125f, 0.0f}};
    r.input = {{0, tap}, {2, touch}};
    r.loads = {{1, "MainMenu"}};
    VehicleInput in;
    in.steer = 0.1f; // not exact in binary: must come back bit for bit
    in.throttle = -0.7f;
    in.brake = 1.0f / 3.0f;
    in.handbrake = true;
    r.car = {in, VehicleInput{}};
    r.craft = {{-0.3f, 1}, {0.0f, -1}};
    r.hash = "0123456789abcdef";
    r.end = {"scene Level7 (7)", "levelClear true, gameOver false"};
    return r;
}
} // namespace

TEST(RunRecordingTest, WrittenAndReadBackExactly) {
    const RunRecording r = sample();
    RunRecording back;
    std::string error;
    // Fatal on failure, because the checks below would otherwise look into an empty recording.
    ASSERT_TRUE(RunRecording::read(r.write(), back, error)) << error;
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.scene, r.scene);
    EXPECT_EQ(back.store.size(), 3u);
    EXPECT_EQ(back.frames, r.frames);
    ASSERT_EQ(back.input.size(), 2u);
    EXPECT_EQ(back.input[1].frame, 2);
    EXPECT_EQ(back.input[1].event.kind, Input::Event::Kind::TouchDown);
    EXPECT_EQ(back.input[1].event.id, 3);
    EXPECT_EQ(back.input[1].event.value.x, 100.25f);
    EXPECT_EQ(back.input[0].event.key, Key::Escape);
    ASSERT_EQ(back.loads.size(), 1u);
    EXPECT_EQ(back.loads[0].scene, "MainMenu");
    ASSERT_EQ(back.car.size(), 2u);
    // Compared with EXPECT_EQ rather than a tolerance, since a replay that starts from slightly
    // different input can drift away from the recorded run.
    EXPECT_EQ(back.car[0].steer, r.car[0].steer);
    EXPECT_EQ(back.car[0].throttle, r.car[0].throttle);
    EXPECT_EQ(back.car[0].brake, r.car[0].brake);
    EXPECT_TRUE(back.car[0].handbrake);
    ASSERT_EQ(back.craft.size(), 2u);
    EXPECT_EQ(back.craft[0].stick, -0.3f);
    EXPECT_EQ(back.craft[1].throttle, -1);
    EXPECT_EQ(back.hash, r.hash);
    EXPECT_EQ(back.end, r.end);
}

TEST(RunRecordingTest, DamagedOrForeignFilesAreRefusedWithTheReason) {
    const std::string good = sample().write();
    // Returns the good text with the first match of `from` exchanged, so a case differs from a
    // readable file in one place. The search strings depend on the writer's exact spacing and
    // number format. If one no longer matches, the failure names it, and the unchanged text is
    // returned.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    struct Case {
        std::string text;
        std::string reason;
    };
    // The numbers sit just past what the sample allows. 4294967296 is 2 to the power 32, too big
    // for a 32-bit value; the extra 0.5 makes five numbers in a drive input that takes four; frame
    // 99 lies beyond the three recorded frames; and a throttle of 2 is outside the -1 and 1 that
    // the sample uses.
    const Case cases[] = {
        {"", "not a replay file"},
        {"[1, 2]", "not a replay file"},
        {replaced("shoreline-replay", "something-else"), "not a replay file"},
        {replaced("\"version\":1", "\"version\":2"), "recorded by version 2"},
        {replaced("\"version\":1", "\"version\":\"1\""), "says no version"},
        {replaced("\"seed\":4000000000", "\"seed\":-1"), "the seed is out of range"},
        {replaced("\"scene\":\"7\"", "\"scene\":7"), "\"scene\" is missing"},
        {replaced("\"Money\":-5", "\"Money\":4294967296"), "a stored value is out of range"},
        {replaced("\"frames\":[", "\"frames\":[-1.0,"), "a frame time is out of range"},
        {replaced("\"car\":[[", "\"car\":[[0.5,"), "a drive input is not 4 numbers"},
        {replaced("\"craft\":[[-0.30000001192092896,1]", "\"craft\":[[0.0,2]"), "a throttle is out of range"},
        {replaced("\"input\":[[0,", "\"input\":[[99,"), "an input event's frame is out of range"},
        {replaced("\"input\":[[0,2,", "\"input\":[[0,80,"), "an input event's kind is out of range"},
        {replaced("\"hash\":\"0123456789abcdef\"", "\"hash\":5"), "\"hash\" is missing"},
    };
    for (const Case& c : cases) {
        RunRecording out;
        // A marker that must survive: a refused file may not leave a half-filled recording in the
        // caller's hands.
        out.scene = "untouched";
        std::string error;
        EXPECT_FALSE(RunRecording::read(c.text, out, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "got: " << error;
        EXPECT_EQ(out.scene, "untouched");
    }
}
