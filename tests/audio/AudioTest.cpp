/*
 * Checks sources, clips and volumes through the silent backend, which records plays and keeps
 * track of running voices. The fixture builds an engine and takes the audio service and its
 * recorder from it; tests register silent clips, start them on sources and run frames to let time
 * pass. Assertions then read the recorder or ask the source whether its voice still runs. A
 * source's own volume is combined with the music or effects volume, while the listener volume is
 * recorded beside it.
 */
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
// Drops object references, since deferRef() does nothing; that is enough here because the JSON in
// these tests sets just clip, loop and pitch.
class PlainReader : public FieldReader {
public:
    explicit PlainReader(Engine& e) : engine_(e) {}
    void deferRef(const Json&, const char*, std::function<bool(SceneObject*, Behaviour*)>) override {}
    Engine& engine() override { return engine_; }

private:
    Engine& engine_;
};

struct AudioTest : ::testing::Test {
    // Must stay first: members are initialised in order of declaration, and the two references
    // below are taken from it.
    TestEngine engine;
    Audio& audio = engine.service<Audio>();
    SilentAudioBackend& silent = *audio.recorder();

    // A clip of `seconds` of silence at 1000 frames per second, registered under `name`.
    AudioClipHandle makeClip(const std::string& name, double seconds) {
        auto clip = std::make_shared<AudioClip>(
            name, 1000, 1, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000)));
        audio.addClip(clip);
        return clip;
    }
    AudioSource& source(const char* path, SceneObject* parent = nullptr) {
        AudioSource& s = engine.createObject(path, parent).add<AudioSource>();
        // Off, so that enabling or activating the source starts no voice until a test asks for it.
        s.playOnAwake = false;
        return s;
    }
    void frames(int n, float seconds = 0.1f) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(seconds);
    }
};
} // namespace

TEST_F(AudioTest, SilentBackendRecordsClipSourcePitchAndListenerVolume) {
    SceneObject& jetski = engine.createObject("JetSki");
    AudioSource& effects = source("Effects", &jetski);
    AudioClipHandle jump = makeClip("jump", 0.3);
    effects.pitch = 1.5f;
    effects.volume = 0.8f;
    effects.playOneShot(jump, 0.5f);
    audio.setListenerVolume(0.0f);
    effects.playOneShot(jump);

    ASSERT_EQ(silent.plays().size(), 2u);
    const AudioPlayRecord& first = silent.plays()[0];
    EXPECT_EQ(first.clip, "jump");
    EXPECT_EQ(first.sourcePath, "/JetSki/Effects");
    EXPECT_FLOAT_EQ(first.pitch, 1.5f);
    // 0.8 of the source times 0.5 of the call; the listener volume is not multiplied in.
    EXPECT_FLOAT_EQ(first.volume, 0.4f);
    EXPECT_TRUE(first.oneShot);
    EXPECT_FLOAT_EQ(first.listenerVolume, 1.0f);
    EXPECT_FLOAT_EQ(silent.plays()[1].listenerVolume, 0.0f) << "the listener volume at the time of the play";
    EXPECT_EQ(silent.countPlays("jump"), 2);
    EXPECT_FALSE(effects.isPlaying()) << "one-shots are not the source's voice";
}

TEST_F(AudioTest, OnlyEnabledSourcesOnActiveObjectsPlay) {
    AudioClipHandle hum = makeClip("enginehum", 1.0);
    AudioSource& motor = source("Motor");
    motor.clip = hum;
    motor.loop = true;

    // None of the three calls made while disabled may leave a record, so the count of 2 at the end
    // comes from the later play() and the restart on activation.
    motor.setEnabled(false);
    motor.play();
    motor.playOneShot(hum);
    motor.playOneShot(nullptr);
    EXPECT_TRUE(silent.plays().empty());

    motor.setEnabled(true);
    motor.play();
    EXPECT_TRUE(motor.isPlaying());
    motor.object().setActive(false);
    EXPECT_FALSE(motor.isPlaying()) << "deactivating the object stops the voice";

    // With playOnAwake the source starts whenever it becomes enabled.
    motor.playOnAwake = true;
    motor.object().setActive(true);
    EXPECT_TRUE(motor.isPlaying());
    EXPECT_EQ(silent.countPlays("enginehum"), 2);
}

TEST_F(AudioTest, VoicesRunOnRealTimeAndFollowPitchChanges) {
    AudioSource& s = source("Chime");
    s.clip = makeClip("chime", 0.8);
    engine.clock.setTimeScale(1e-7f); // a frozen game still hears its sounds end
    s.play();
    // Each frame is 0.1 s, so 0.7 s of the 0.8 s clip has run here, and two more frames make 0.9
    // s. The checks keep away from the exact end, where float rounding could decide the result.
    frames(7);
    EXPECT_TRUE(s.isPlaying());
    frames(2);
    EXPECT_FALSE(s.isPlaying());

    // A pitch assigned while playing reaches the voice at the end of the frame: twice as fast, half as long.
    s.play();
    s.pitch = 2.0f;
    frames(1); // 0.1 s at pitch 1, then the new pitch
    frames(3); // 0.6 s of clip time
    // 0.1 + 3 x 0.2 = 0.7 s of the clip has run; the next frame takes it to 0.9 s, past the end.
    EXPECT_TRUE(s.isPlaying());
    frames(1);
    EXPECT_FALSE(s.isPlaying());

    s.loop = true;
    s.play();
    // 3 s at pitch 2 would run well past the end of the 0.8 s clip if it did not loop.
    frames(30);
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, ListenerVolumeIsClampedAndNonNumbersAreRefused) {
    const struct {
        float set;
        float expected;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {3.0f, 1.0f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        audio.setListenerVolume(c.set);
        EXPECT_FLOAT_EQ(audio.listenerVolume(), c.expected) << c.set;
        EXPECT_FLOAT_EQ(silent.listenerVolume(), c.expected) << "the backend hears it too";
    }
    audio.setListenerVolume(0.5f);
    // NaN compares false with both bounds, so it needs a rule of its own: the old 0.5 stays and a
    // warning is logged.
    audio.setListenerVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.5f);
    ASSERT_FALSE(engine.log.lines().empty());
    EXPECT_EQ(engine.log.lines().back().level, LogLine::Level::Warning);
}

TEST_F(AudioTest, BuiltInClipsLoadByNameAndNothingElseDoes) {
    AudioClipHandle chime = audio.clip("checkpointclip");
    ASSERT_TRUE(chime);
    EXPECT_EQ(chime->name(), "checkpointclip");
    EXPECT_EQ(chime->sampleRate(), 22050);
    EXPECT_EQ(chime->channels(), 1);
    EXPECT_GT(chime->duration(), 0.2);
    EXPECT_EQ(audio.clip("checkpointclip"), chime) << "loaded once and shared";

    // A name is not a path: folder parts and a file extension are refused even when the rest names
    // a real clip.
    for (const char* name :
         {"nosuchclip", "", "../audio/checkpointclip", "/etc/passwd", "checkpointclip.wav"})
        EXPECT_FALSE(audio.clip(name)) << name;
}

TEST_F(AudioTest, ClipFieldsNameBuiltInClips) {
    AudioSource& s = source("Hub");
    PlainReader reader(engine);
    // Feeds the JSON through the source's own describe(), so the test covers the fields as the
    // component declares them.
    const auto read = [&](const char* json) {
        readDescribedFields([&s](Describer& d) { s.describe(d); }, Json::parse(json), reader);
    };
    read(R"({"clip": "buy", "loop": true, "pitch": 0.5})");
    ASSERT_TRUE(s.clip);
    EXPECT_EQ(s.clip, audio.clip("buy"));
    EXPECT_TRUE(s.loop);
    // An explicit null clears the clip set by the read before, whereas an unknown name or a number
    // throws.
    read(R"({"clip": null})");
    EXPECT_FALSE(s.clip);
    EXPECT_THROW(read(R"({"clip": "fanfare"})"), FieldError);
    EXPECT_THROW(read(R"({"clip": 3})"), FieldError);
    EXPECT_NE(engine.registry.find("AudioSource"), nullptr);
}

TEST_F(AudioTest, DestroyedSourceFallsSilent) {
    AudioSource& s = source("Splash");
    s.clip = makeClip("splash", 5.0);
    s.play();
    // Taken before the destroy, so the check needs nothing from the source afterwards. The 5 s
    // clip could not have ended by itself in one 0.1 s frame.
    const std::uint32_t id = s.audioId();
    engine.destroy(s.object());
    engine.runFrame(0.1f);
    EXPECT_FALSE(silent.isPlaying(id));
}

TEST_F(AudioTest, MusicAndEffectsPlayAtTheirOwnVolumeUnderTheListener) {
    AudioSource& tune = source("Tune");
    tune.music = true;
    tune.volume = 0.5f;
    tune.clip = makeClip("tune", 5.0);
    AudioSource& horn = source("Horn");
    horn.clip = makeClip("horn", 5.0);
    audio.setMusicVolume(0.4f);
    audio.setEffectsVolume(0.8f);
    audio.setListenerVolume(0.0f); // the sound switch: off, whatever the two volumes
    tune.play();
    horn.play();
    horn.playOneShot(horn.clip, 0.5f);
    ASSERT_EQ(silent.plays().size(), 3u);
    EXPECT_FLOAT_EQ(silent.plays()[0].volume, 0.2f); // 0.5 of the music volume
    EXPECT_FLOAT_EQ(silent.plays()[1].volume, 0.8f);
    EXPECT_FLOAT_EQ(silent.plays()[2].volume, 0.4f);
    EXPECT_FLOAT_EQ(silent.plays()[0].listenerVolume, 0.0f);

    // A change reaches the playing voices; out-of-range values are clamped, non-numbers refused.
    audio.setMusicVolume(2.0f);
    // 2.0 is clamped to 1, so the running voice gets 0.5 x 1 without a new play().
    EXPECT_FLOAT_EQ(tune.voiceParams().volume, 0.5f);
    audio.setEffectsVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.8f);
    audio.setEffectsVolume(-1.0f);
    EXPECT_FLOAT_EQ(horn.voiceParams().volume, 0.0f);
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.0f);
}
