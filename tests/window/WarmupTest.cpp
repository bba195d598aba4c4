// Start-up GL work on worker threads: every job runs once, on a thread of its own context when one can be
// made current and on the calling thread otherwise; programs built there draw on the main thread; and the
// game's first frames look the same whether the renderer's programs were warmed up on threads or not; and a
// font's atlas is the same kind of texture as a sprite's picture, so that one widget program draws both.
#include "game/GameCommands.h"
#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/gles3/FontAtlas.h"
#include "platform/gles3/GlProgram.h"
#include "platform/gles3/GlWarmup.h"
#include "platform/gles3/GlesRenderer.h"
#include "platform/gles3/TextureCache.h"
#include "platform/render/RenderWorld.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/window/Window.h"
#include "platform/window/WindowPresenter.h"
#include "tests/support/TestEngine.h"
#include <atomic>
#include <cstdlib>
#include <epoxy/gl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {
// A context that exists but can't be used, which is a different failure from a factory that
// returns null.
struct RefusedContext : SharedGlContext {
    bool makeCurrent() override { return false; }
    void release() override {}
};

// What the jobs leave behind. They may push from several threads at once, so the vectors are
// filled under the lock; the tests read them without it once the jobs are done.
struct Ran {
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};

// The jobs keep a reference to ran, which therefore has to outlive them, while each has its own
// copy of its number i.
std::vector<std::function<void()>> recordingJobs(Ran& ran, int count) {
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < count; ++i)
        jobs.emplace_back([&ran, i] {
            const std::lock_guard<std::mutex> held(ran.lock);
            ran.order.push_back(i);
            ran.threads.push_back(std::this_thread::get_id());
        });
    return jobs;
}

std::unique_ptr<Window> offscreenWindow() {
    // The final 0 leaves a driver already chosen in the environment in place.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string why;
    WindowOptions options;
    options.width = 64;
    options.height = 64;
    // Null when no window or context can be had; the reason is dropped, and the callers skip their
    // test.
    return Window::open(options, why);
}
} // namespace

TEST(GlWarmupTest, WithoutAContextMadeCurrentTheJobsRunOnTheCallingThreadInOrder) {
    struct Case {
        const char* what;
        int refused; // contexts given that cannot be made current
    };
    for (const Case c : {Case{"no contexts", 0}, Case{"every context refused", 3}}) {
        Ran ran;
        int made = 0;
        // Hands out the case's number of unusable contexts and then null. Four threads are asked
        // for below, so the second case meets both failures: three refusals, then no context at
        // all.
        const auto refusing = [&]() -> std::unique_ptr<SharedGlContext> {
            if (made == c.refused) return nullptr;
            ++made;
            return std::make_unique<RefusedContext>();
        };
        GlWarmup warmup;
        warmup.start(refusing, 4, recordingJobs(ran, 5));
        warmup.waitFor(3); // no thread will take it: it runs here (with the rest), rather than never
        // All five have run, although only job 3 was waited for: the calling thread works through
        // the list in order and doesn't stop at the wanted job.
        EXPECT_EQ(ran.order.size(), 5u) << c.what;
        warmup.wait();
        EXPECT_FALSE(warmup.running()) << c.what;
        EXPECT_EQ(ran.order, (std::vector<int>{0, 1, 2, 3, 4})) << c.what;
        for (std::thread::id t : ran.threads)
            EXPECT_EQ(t, std::this_thread::get_id()) << c.what;
    }
}

TEST(GlWarmupTest, ProgramsBuiltOnSharedContextsDrawOnTheWindowsThread) {
    // Declared before the window, so it is destroyed after it and also covers what the driver does
    // while the window closes.
    const DriverAllocations ignoredByLeakChecks;
    std::unique_ptr<Window> window = offscreenWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context here";
    // A trial run: this context is dropped at once, and its success shows that the workers can
    // expect theirs.
    if (!window->makeSharedContext()) GTEST_SKIP() << "the driver shares no context";

    // Each job builds a program that fills with its own colour; the window's thread draws with each.
    constexpr int count = 6;
    // Each job writes just the program and error text at its own index, so these arrays need no
    // lock. They are declared before the GlWarmup and so outlive it.
    GlProgram programs[count];
    std::string errors[count];
    std::atomic<int> runs[count] = {};
    Ran ran;
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < count; ++i)
        jobs.emplace_back([&, i] {
            ++runs[i];
            // Red is i / 8, which makes each job's picture its own, and blue is full in all of
            // them.
            const std::string fragment =
                "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = "
                "vec4(" +
                std::to_string(i) + ".0 / 8.0, 0.0, 1.0, 1.0); }\n";
            // One triangle with corners (-1, -1), (3, -1) and (-1, 3) covers the whole viewport.
            // The corners come from gl_VertexID, so drawing needs no vertex buffer.
            programs[i].build("fill",
                              "#version 300 es\nvoid main() { gl_Position = vec4(vec2[3](vec2(-1.0), "
                              "vec2(3.0, -1.0), vec2(-1.0, 3.0))[gl_VertexID], 0.0, 1.0); }\n",
                              fragment, "", errors[i]);
            const std::lock_guard<std::mutex> held(ran.lock);
            ran.threads.push_back(std::this_thread::get_id());
        });
    GlWarmup warmup;
    warmup.start([&] { return window->makeSharedContext(); }, 3, std::move(jobs));
    EXPECT_TRUE(warmup.running());
    // Until this returns, the workers may still be writing programs and errors; they are read only
    // below it.
    warmup.wait();
    EXPECT_FALSE(warmup.running());

    // Vertex arrays, unlike programs, aren't shared between contexts, so this one is made on the
    // thread that draws.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glViewport(0, 0, 64, 64);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(runs[i], 1) << "job " << i;
        ASSERT_TRUE(errors[i].empty()) << errors[i];
        ASSERT_TRUE(glIsProgram(programs[i].id())) << "job " << i;
        glUseProgram(programs[i].id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        unsigned char pixel[4] = {};
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // For job 3 the integer division gives 765 / 8 = 95, while the colour 95.6 may be stored
        // as 96: hence the tolerance of 1.
        EXPECT_NEAR(pixel[0], i * 255 / 8, 1) << "job " << i;
        // Job 0 has no red, so its blue is what tells a drawn pixel from the zeros the buffer
        // began with.
        EXPECT_EQ(pixel[2], 255) << "job " << i;
    }
    glDeleteVertexArrays(1, &vao);
    for (std::thread::id t : ran.threads)
        EXPECT_NE(t, std::this_thread::get_id()) << "a context was made current, so no job ran here";
}

namespace {
// What one start of the game leaves to compare: the pixels of two frames and the texts of the
// logged warnings.
struct Frames {
    std::vector<std::uint8_t> first, third;
    std::vector<std::string> warnings;
};

// Starts the whole game in a new engine, with the given number of warm-up threads (0 for none),
// and takes pictures of the menu. The order matters: the types are registered before a scene is
// loaded, and thread count and quality are set before the window opens, since opening it starts
// the warm-up.
Frames startWith(int warmupThreads, const char* quality) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The first frame is drawn by readPixels here, outside the window's draw step: what the driver keeps of
    // its first compile in the process is its own.
    const DriverAllocations ignoredByLeakChecks;
    Frames f;
    TestEngine engine;
    registerGame(engine.registry);
    WindowPresenter& screen = engine.service<WindowPresenter>();
    screen.setWarmupThreads(warmupThreads);
    ScenarioRunner runner(engine);
    registerGameCommands(runner);
    std::ostringstream err;
    // The quality is the Device's before the window opens: the renderer warms up the programs it draws.
    engine.service<Device>().setLowQuality(std::string(quality) == "low");
    std::string why;
    EXPECT_TRUE(screen.open(WindowOptions{}, why)) << why;
    // EXPECT_TRUE records the failure but goes on, so the function has to leave by itself. The
    // empty picture it returns then stops the caller at its ASSERT_FALSE.
    if (!screen.isOpen()) return f;
    EXPECT_EQ(runner.runText("load 0\n", "warm.scn", err), ScenarioRunner::passed) << err.str();
    EXPECT_TRUE(screen.renderer()->readPixels(780, 360, f.first));
    // Two more frames after the first picture make this the third.
    EXPECT_EQ(runner.runText("frame 2\n", "warm.scn", err), ScenarioRunner::passed) << err.str();
    EXPECT_TRUE(screen.renderer()->readPixels(780, 360, f.third));
    for (const LogLine& l : engine.log.lines())
        if (l.level == LogLine::Level::Warning) f.warnings.push_back(l.text);
    screen.close();
    return f;
}
} // namespace

TEST(WarmStartTest, TheMenuLooksTheSameWhetherItsProgramsWereWarmedUpOnThreadsOrNot) {
    for (const char* quality : {"high", "low"}) {
        const Frames plain = startWith(0, quality);
        const Frames warm = startWith(4, quality);
        // Two empty pictures would compare as equal, so a failed start must end the test before
        // the comparisons.
        ASSERT_FALSE(plain.first.empty()) << quality;
        EXPECT_TRUE(warm.first == plain.first) << quality << ": the first frame";
        EXPECT_TRUE(warm.third == plain.third) << quality << ": the third frame";
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(warm.warnings.empty()) << warm.warnings.front();
    }
}

TEST(GlWarmupTest, AJobDoneIsUsableWhileAnotherIsStillOut) {
    const DriverAllocations ignoredByLeakChecks;
    std::unique_ptr<Window> window = offscreenWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context here";
    if (!window->makeSharedContext()) GTEST_SKIP() << "the driver shares no context";
    std::mutex gate;
    // Locked before the jobs start, so job 0 cannot slip through early whatever the timing of the
    // threads.
    std::unique_lock<std::mutex> closed(gate); // job 0 waits here until the test lets it go
    std::atomic<bool> firstDone{false}, secondDone{false};
    std::vector<std::function<void()>> jobs;
    jobs.emplace_back([&] {
        const std::lock_guard<std::mutex> through(gate);
        firstDone = true;
    });
    jobs.emplace_back([&] { secondDone = true; });
    GlWarmup warmup;
    // Two threads, as job 0 occupies one of them for as long as the gate is shut.
    warmup.start([&] { return window->makeSharedContext(); }, 2, std::move(jobs));
    // Has to return with job 0 still blocked. If it waited for all jobs it would hang, because
    // this thread is the one keeping the gate shut.
    warmup.waitFor(1);
    EXPECT_TRUE(secondDone);
    EXPECT_FALSE(firstDone) << "job 0 is still held at the gate";
    EXPECT_TRUE(warmup.running());
    // The gate must open before job 0 is waited for, or the two would wait for each other.
    closed.unlock();
    warmup.waitFor(0);
    EXPECT_TRUE(firstDone);
    warmup.wait();
    EXPECT_FALSE(warmup.running());
}

TEST(WarmStartTest, AStartThatFindsItsProgramsKeptTakesNoThreads) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const DriverAllocations ignoredByLeakChecks;
    std::unique_ptr<Window> window = offscreenWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context here";
    // The process id keeps test processes running side by side out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("shoreline_warm_start-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so that the first start
    // really finds no programs.
    std::filesystem::remove_all(dir);
    TestEngine engine;
    registerGame(engine.registry);
    // One start of a renderer, returning how many contexts it asked for and whether its program
    // cache works. Each call makes a new GlesRenderer on the same window, so the folder is what
    // carries programs from the first start to the second.
    const auto start = [&] {
        int made = 0;
        GlesRenderer renderer(engine);
        renderer.setProgramCacheFolder(dir.string());
        renderer.setWarmup(
            [&] {
                ++made;
                return window->makeSharedContext();
            },
            4);
        std::string why;
        EXPECT_TRUE(renderer.init(why)) << why;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(renderer.readPixels(64, 64, rgba)); // draws with what the threads built
        return std::pair<int, bool>(made, renderer.programCache().enabled());
    };
    const auto [first, cached] = start();
    if (!cached) GTEST_SKIP() << "the driver offers no program binary formats";
    EXPECT_GT(first, 0) << "an empty program cache: the programs are built on threads";
    EXPECT_EQ(start().first, 0) << "every program kept: no thread, no context";
    std::filesystem::remove_all(dir);
}

namespace {
// The properties of a texture that are compared here; the defaulted == checks all five together.
struct Sampling {
    GLint format = 0, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    bool operator==(const Sampling&) const = default;
};
// Reads the properties from the driver rather than from what the uploading code meant to set. The
// texture stays bound afterwards.
Sampling samplingOf(GLuint texture) {
    Sampling s;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &s.format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &s.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &s.magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &s.wrapT);
    return s;
}
} // namespace

// The widgets draw pictures and text with one program, which the software driver compiles once per kind of
// texture it samples: a font's coverage must go up as a sprite's picture does, as the alpha of white.
TEST(GlWarmupTest, AFontsCoverageGoesUpAsASpritesPictureDoes) {
    const DriverAllocations ignoredByLeakChecks;
    std::unique_ptr<Window> window = offscreenWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context here";
    if (epoxy_gl_version() < 31) GTEST_SKIP() << "no texture level queries before GLES 3.1";
    // The second row is the first one mirrored, so swapped rows or mirrored columns would both
    // show in the comparison at the end.
    const unsigned char coverage[4 * 2] = {0, 64, 128, 255, 255, 128, 64, 0};
    TextureSource bitmap;
    bitmap.kind = TextureSource::Kind::Bitmap;
    bitmap.pixels = coverage;
    bitmap.width = 4;
    bitmap.height = 2;
    bitmap.channels = 1;
    bitmap.generation = 1;
    FontAtlas atlas;
    atlas.upload(bitmap);
    // Any colour would do, as the picture is compared by format and sampling and not by its
    // pixels.
    const std::vector<unsigned char> rgba(4 * 2 * 4, 200);
    const GLuint picture = TextureCache::upload(rgba.data(), 4, 2, TextureUse::Screen);
    EXPECT_EQ(samplingOf(atlas.texture()), samplingOf(picture));
    // Equality alone would also hold if both had some other format, so the format itself is
    // checked as well.
    EXPECT_EQ(samplingOf(atlas.texture()).format, GL_RGBA8);

    // GLES has no call that reads a texture back directly, so the atlas is attached to a
    // framebuffer and read from there.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas.texture(), 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    unsigned char read[4 * 2 * 4] = {};
    // Rows of 4 * 4 = 16 bytes suit the default pack alignment of 4, so no padding falls between
    // them and texel i starts at byte i * 4.
    glReadPixels(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, read);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "texel " << i);
        EXPECT_EQ(read[i * 4 + 0], 255);
        EXPECT_EQ(read[i * 4 + 1], 255);
        EXPECT_EQ(read[i * 4 + 2], 255);
        EXPECT_EQ(read[i * 4 + 3], coverage[i]) << "the coverage is the alpha";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    // upload() returned a bare texture name, so the test deletes it itself.
    glDeleteTextures(1, &picture);
}
