// Hostile content: numbers beyond their range, data nested without end, prefabs that explode, paths that
// leave the content folder, keys written twice. Each row is built here, loaded (or checked) in a child
// process, so that a crash or a hang fails that row alone, and must end in a clear refusal or a warning.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "tests/core/ChildProcess.h"
#include "tests/scene/SceneTestKit.h"

namespace fs = std::filesystem;

namespace {
/** A scene of one chain of objects `depth` deep, the innermost carrying `innermost` as extra keys. */
std::string deepObjects(int depth, const std::string& innermost = "") {
    // Opening parts are appended and closing parts are prepended, so the brackets mirror each
    // other. Depth 2 gives {"objects": [{"name": "o", "children": [{"name": "o"}]}]}. A chain of n
    // objects takes 2n + 1 JSON levels, because each object except the innermost also opens a
    // children list. The nesting rows rely on that sum to choose which limit they meet first.
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        // The extra keys follow the name directly, so a non-empty innermost must start with its
        // own comma.
        open += i + 1 == depth ? R"({"name": "o")" + innermost : R"({"name": "o", "children": [)";
        close = (i + 1 == depth ? "}" : "]}") + close;
    }
    return R"({"objects": [)" + open + close + "]}";
}

// Depth 3 around 1 gives [[[1]]]. With an empty inner the middle is an empty list, which still
// counts as one of the levels.
std::string nestedList(std::size_t depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string scene(const std::string& objects) {
    return R"({"objects": [)" + objects + "]}";
}

// Load takes the scene through loadSceneFile, where a key written twice is only a warning. Check
// takes it through checkAll, which turns that into a problem and also covers the build list, so
// the rows with a bad build.json use Check.
enum class Mode { Load, Check };

// One case of a table. A null more means that the scene and the standard build list are enough,
// and an empty expected leaves only the verdict to be compared.
struct Row {
    const char* name;
    std::string sceneText;                             // written as scenes/Test.json
    std::function<void(const SceneTestContent&)> more; // other files: prefabs, links
    Mode mode;
    bool accepted;                     // the scene loads, or checks without problems
    std::vector<std::string> expected; // in the problems or warnings, in any order
};

struct SceneHostileTest : SceneTest {
    /** Loads or checks the row in a child; the report holds "loaded" or "refused" and every line said. */
    ChildOutcome attempt(const Row& row) {
        return runInChild(
            [&](std::string& report) {
                content.write("scenes/Test.json", row.sceneText);
                // Index 0 has to be called MainMenu, or the list itself would be refused and hide
                // the result of the row.
                content.write(
                    "build.json",
                    R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/Test.json"}]})");
                // This runs after the standard list is written, so a row that writes its own
                // build.json replaces it. It must also come before the load, which needs the
                // prefabs and links in place.
                if (row.more) row.more(content);
                bool ok = false;
                if (row.mode == Mode::Load) {
                    // The error text is not copied to the report. Rows in Load mode find their
                    // message among the warnings below, so a refusal that was returned but not
                    // logged would fail its row.
                    std::string error;
                    ok = scenes.loadSceneFile("scenes/Test.json", "Test", -1, &error);
                } else {
                    std::vector<std::string> problems;
                    ok = scenes.checkAll(problems);
                    for (const std::string& p : problems)
                        report += p + "\n";
                }
                for (const std::string& w : warnings())
                    report += w + "\n";
                // The verdict goes in front of the messages, where runRows can test it as a
                // prefix. A message that happens to contain "refused" therefore cannot be taken
                // for the verdict.
                report = (ok ? "accepted\n" : "refused\n") + report;
                // A refused scene still ends the child with 0. Any other ending means that the
                // loader did not get as far as a verdict.
                return 0;
            },
            60.0);
    }

    void runRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const ChildOutcome run = attempt(row);
            // Without a normal exit the report cannot be relied on, so the ASSERT leaves runRows
            // here and the table stops at this row.
            ASSERT_TRUE(run.exitedWith(0)) << run.describe().substr(0, 2000);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for a prefix.
            EXPECT_EQ(run.report.rfind(row.accepted ? "accepted\n" : "refused\n", 0), 0u)
                << run.report.substr(0, 2000);
            // Each expected text is a substring, so rows may leave out parts that are long or not
            // worth fixing. Failure output is cut to 2000 characters because some inputs are very
            // large.
            for (const std::string& e : row.expected)
                EXPECT_NE(run.report.find(e), std::string::npos) << e << "\nin\n"
                                                                 << run.report.substr(0, 2000);
        }
    }
};
} // namespace

// A double ends near 1.8e308, so these numbers fail while the JSON is being parsed, before any
// field is known. The position is counted from 1 and points at the first character of the number:
// in the first row 36 characters come before 1e400, hence column 37. The long integer shows that a
// number needs no exponent to overflow, and its row leaves out the 401 digits from the expected
// text.
TEST_F(SceneHostileTest, NumbersBeyondADoubleAreBadJsonWithFileAndPosition) {
    runRows({
        {"in a scene, loaded",
         R"({"objects": [{"name": "A", "layer": 1e400}]})",
         nullptr,
         Mode::Load,
         false,
         {"content/scenes/Test.json:1:37: bad JSON: number overflow parsing '1e400'"}},
        {"in a scene, checked",
         "{\"objects\": [\n  {\"name\": \"A\", \"transform\": {\"position\": [0, -1e400, 0]}}]}",
         nullptr,
         Mode::Check,
         false,
         {"content/scenes/Test.json:2:47: bad JSON: number overflow parsing '-1e400'"}},
        {"a long integer",
         scene(R"({"name": "A", "layer": 1)" + std::string(400, '0') + "}"),
         nullptr,
         Mode::Check,
         false,
         {"content/scenes/Test.json:1:37: bad JSON: number overflow"}},
        {"in a prefab",
         scene(R"({"prefab": "prefabs/Big.json"})"),
         [](const SceneTestContent& c) {
             // The scene that includes this prefab is well formed, so the message has to name the
             // prefab's file and a position within it.
             c.write("prefabs/Big.json", R"({"objects": [{"name": "B", "layer": 2e308}]})");
         },
         Mode::Check,
         false,
         {"content/prefabs/Big.json:1:37: bad JSON: number overflow parsing '2e308'"}},
        {"in the build list",
         scene(R"({"name": "A"})"),
         [](const SceneTestContent& c) {
             // The bad index comes first in its entry, after 22 characters, which gives column 23.
             c.write("build.json",
                     R"({"scenes": [{"index": 1e999, "name": "MainMenu", "file": "scenes/Test.json"}]})");
         },
         Mode::Check,
         false,
         {"content/build.json:1:23: bad JSON: number overflow parsing '1e999'"}},
    });
}

// These numbers are valid JSON and fail only against the type of their field. A float ends near
// 3.4028e38, so 1e39 is refused and 3.4e38 passes. 18446744073709551000 fits 64 bits unsigned but
// not signed, and 9223372036854775808 is 2^63, one more than the signed maximum. 1e10 is whole but
// larger than 2147483647. The last row holds the edges that must stay accepted, so that a check
// that is too strict fails as well.
TEST_F(SceneHostileTest, NumbersThatDoNotFitTheirFieldAreRefused) {
    runRows({
        {"float field",
         scene(R"({"name": "A", "components": [{"type": "Mover", "fields": {"speed": 1e39}}]})"),
         nullptr,
         Mode::Load,
         false,
         {"/A: Mover.speed: 1e+39 does not fit a float"}},
        {"int field, beyond 64 bits signed",
         scene(
             R"({"name": "A", "components": [{"type": "Mover", "fields": {"count": 18446744073709551000}}]})"),
         nullptr,
         Mode::Load,
         false,
         {"/A: Mover.count: integer 18446744073709551000 is out of range"}},
        {"int field, a whole float beyond 32 bits",
         scene(R"({"name": "A", "components": [{"type": "Mover", "fields": {"count": 1e10}}]})"),
         nullptr,
         Mode::Load,
         false,
         {"/A: Mover.count: integer 10000000000.0 is out of range"}},
        {"vector field",
         scene(R"({"name": "A", "components": [{"type": "Mover", "fields": {"offset": [0, 4e38, 0]}}]})"),
         nullptr,
         Mode::Load,
         false,
         {"/A: Mover.offset: 4e+38 does not fit a float"}},
        {"colour field",
         scene(R"({"name": "A", "components": [{"type": "Image", "fields": {"color": [1, 1, 1, -1e300]}}]})"),
         nullptr,
         Mode::Load,
         false,
         {"/A: Image.color: -1e+300 does not fit a float"}},
        {"rotation",
         scene(R"({"name": "A", "transform": {"rotation": [0, 1e39, 0]}})"),
         nullptr,
         Mode::Load,
         false,
         {"/A: transform.rotation: 1e+39 does not fit a float"}},
        {"layer",
         scene(R"({"name": "A", "layer": 9223372036854775808})"),
         nullptr,
         Mode::Load,
         false,
         {"/A: layer: integer 9223372036854775808 is out of range"}},
        {"build list index",
         scene(R"({"name": "A"})"),
         [](const SceneTestContent& c) {
             // The first entry is valid, so the refusal must single out scenes[1] and not the list
             // as a whole.
             c.write("build.json",
                     R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/Test.json"},
                                                  {"index": 18446744073709551000, "name": "L", "file": "scenes/Test.json"}]})");
         },
         Mode::Check,
         false,
         {"scenes[1].index: expected a whole number from 0, got 18446744073709551000"}},
        {"largest float and int still fit",
         scene(
             R"({"name": "A", "layer": -2147483648, "components": [{"type": "Mover", "fields": {"speed": 3.4e38, "count": 2147483647}}]})"),
         nullptr,
         Mode::Load,
         true,
         {}},
    });
}

// Three limits are tested here: 1024 levels of JSON in the parser, 256 nested objects and 64
// levels in one value. 12000 objects make 24001 JSON levels and stop in the parser. 300 objects
// make only 601, so they pass the parser and meet the object limit, while 256 objects sit exactly
// on it and load.
TEST_F(SceneHostileTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    runRows({
        {"12000 objects deep",
         deepObjects(12000),
         nullptr,
         Mode::Check,
         false,
         {"content/scenes/Test.json:1:", "bad JSON: nested deeper than 1024 levels"}},
        {"300 objects deep",
         deepObjects(300),
         nullptr,
         Mode::Check,
         false,
         {"objects nested deeper than 256 levels"}},
        {"256 objects deep", deepObjects(256), nullptr, Mode::Load, true, {}},
        {"through prefabs",
         scene(R"({"prefab": "prefabs/D0.json"})"),
         [](const SceneTestContent& c) {
             // Each of 20 prefabs holds a chain 20 deep that includes the next one.
             for (int i = 0; i < 20; ++i) {
                 // The text starts with a comma because deepObjects puts it right after the name
                 // of the innermost object.
                 const std::string next =
                     R"(, "children": [{"prefab": "prefabs/D)" + std::to_string(i + 1) + R"(.json"}])";
                 // No file goes beyond 43 JSON levels, but together the chains are 20 * 20 = 400
                 // objects deep, so depth has to be counted across includes. D19 gets no include;
                 // otherwise the chain would end in a D20 that is not written here.
                 c.write("prefabs/D" + std::to_string(i) + ".json", deepObjects(20, i < 19 ? next : ""));
             }
         },
         Mode::Load,
         false,
         {"objects nested deeper than 256 levels"}},
        {"a field value 100000 lists deep",
         scene(R"({"name": "A", "components": [{"type": "Mover", "fields": {"stops": )" +
               nestedList(100000, "") + "}}]}"),
         nullptr,
         Mode::Check,
         false,
         {"bad JSON: nested deeper than 1024 levels"}},
        {"a field value 65 lists deep",
         scene(R"({"name": "A", "components": [{"type": "Mover", "fields": {"stops": )" + nestedList(65, "") +
               "}}]}"),
         nullptr,
         Mode::Load,
         false,
         {"/A: Mover.stops: the value nests deeper than 64 levels"}},
        {"an override value 65 lists deep",
         scene(R"({"prefab": "prefabs/P.json", "overrides": {".": {"components": {"Mover": {"speed": )" +
               nestedList(65, "1") + "}}}}}"),
         [](const SceneTestContent& c) {
             // The Mover has no fields of its own, so the deep value can come only from the
             // override. The key "." addresses the root of the prefab, which is why the message
             // names /P. The row after this one stays at 64 levels, passes the depth check and is
             // refused for its type instead.
             c.write("prefabs/P.json", scene(R"({"name": "P", "components": [{"type": "Mover"}]})"));
         },
         Mode::Load,
         false,
         {"/P: Mover.speed: the value nests deeper than 64 levels"}},
        {"a field value 64 lists deep",
         scene(R"({"name": "A", "components": [{"type": "Mover", "fields": {"speed": )" +
               nestedList(64, "1") + "}}]}"),
         nullptr,
         Mode::Load,
         false,
         {"/A: Mover.speed: expected a number, got [[[["}},
    });
}

// The nesting here is only 23 objects deep, far below the limit of 256, so nothing but a count of
// all objects can stop it. Each file is small as well; the size appears only when the includes are
// expanded.
TEST_F(SceneHostileTest, ExplodingPrefabsAreRefusedWhilePlanningNamingTheIncludeChain) {
    auto doubling = [](const SceneTestContent& c) {
        // P0 includes P1 twice, P1 includes P2 twice, ... 22 files deep: 4 million objects.
        for (int i = 0; i < 22; ++i) {
            // P21 names P22, the leaf written after the loop, so the includes end and do not form
            // a cycle.
            const std::string next = "prefabs/P" + std::to_string(i + 1) + ".json";
            // The name beside each prefab replaces that of the included root, which gives paths
            // such as /p/a/a. P6 alone expands to 2^17 - 1 = 131071 objects, so the limit is met
            // while the path still begins with a run of a.
            c.write("prefabs/P" + std::to_string(i) + ".json",
                    scene(R"({"name": "p", "children": [{"prefab": ")" + next +
                          R"(", "name": "a"}, {"prefab": ")" + next + R"(", "name": "b"}]})"));
        }
        c.write("prefabs/P22.json", scene(R"({"name": "leaf"})"));
    };
    // In the second row the scene has a single object and the prefab is only the value of a field.
    // Templates must therefore be expanded and counted too, and the report needs both the limit
    // and the template that failed.
    runRows({
        {"doubling 22 deep",
         scene(R"({"prefab": "prefabs/P0.json"})"),
         doubling,
         Mode::Load,
         false,
         {"content/scenes/Test.json: /p/a/a/a/",
          "expands to more than 100000 objects; prefabs being included: "
          "prefabs/P0.json -> prefabs/P1.json -> prefabs/P2.json"}},
        {"doubling, as a template",
         scene(
             R"({"name": "S", "components": [{"type": "Spawner", "fields": {"carTemplate": {"prefab": "prefabs/P0.json"}}}]})"),
         doubling,
         Mode::Check,
         false,
         {"expands to more than 100000 objects", "the template content/prefabs/P0.json did not load"}},
    });
}

TEST_F(SceneHostileTest, PathsThatLeaveTheContentFolderAreRefused) {
    // The prefab exists, so cutting the path at the NUL would find a real file. The refusal must
    // come from the check of the path, not from a file that is absent.
    auto jetty = [](const SceneTestContent& c) {
        c.write("prefabs/Jetty.json", scene(R"({"name": "Jetty"})"));
    };
    runRows({
        {"a NUL in a prefab path",
         scene(R"({"prefab": "prefabs/Jetty.json\u0000.png"})"),
         jetty,
         Mode::Load,
         false,
         {"prefab: expected a path inside the content folder"}},
        {"a NUL in a template path",
         scene(
             R"({"name": "S", "components": [{"type": "Spawner", "fields": {"carTemplate": {"prefab": "prefabs/Jetty.json\u0000"}}}]})"),
         jetty,
         Mode::Load,
         false,
         {"Spawner.carTemplate: expected {\"prefab\": \"a path inside the content folder\"}"}},
        {"a link that leads out",
         scene(R"({"prefab": "prefabs/Out.json"})"),
         [](const SceneTestContent& c) {
             // The target lies beside the content folder and holds a valid scene, so the only
             // reason left to refuse it is where the link leads.
             const fs::path outside = fs::path(c.path()).parent_path() / "outside.json";
             std::ofstream(outside) << scene(R"({"name": "Outside"})");
             // create_symlink does not make missing folders, so prefabs has to exist first.
             fs::create_directories(fs::path(c.path()) / "prefabs");
             fs::create_symlink(outside, fs::path(c.path()) / "prefabs/Out.json");
         },
         Mode::Load,
         false,
         {"content/prefabs/Out.json: leads outside the content folder through a link"}},
        {"a folder link that leads out",
         scene(R"({"prefab": "shared/Jetty.json"})"),
         [](const SceneTestContent& c) {
             // Here the file itself is ordinary and a folder above it is the link. Looking only at
             // the last part of the path would miss it.
             const fs::path outside = fs::path(c.path()).parent_path() / "shared";
             fs::create_directories(outside);
             std::ofstream(outside / "Jetty.json") << scene(R"({"name": "Jetty"})");
             fs::create_symlink(outside, fs::path(c.path()) / "shared");
         },
         Mode::Load,
         false,
         {"content/shared/Jetty.json: leads outside the content folder through a link"}},
        {"a link inside the folder",
         scene(R"({"prefab": "prefabs/Alias.json"})"),
         [jetty](const SceneTestContent& c) {
             // This comes first because it provides both the prefabs folder and the file that the
             // link points to.
             jetty(c);
             // A relative target is resolved from the folder of the link, so this leads to
             // prefabs/Jetty.json and stays inside the content folder.
             fs::create_symlink("Jetty.json", fs::path(c.path()) / "prefabs/Alias.json");
         },
         Mode::Load,
         true,
         {}},
    });
}

TEST_F(SceneHostileTest, KeysWrittenTwiceWarnOnLoadAndAreProblemsForCheck) {
    const std::string twice =
        R"({"objects": [{"name": "A", "components": [{"type": "Mover", "fields": {"speed": 1, "speed": 2}}],)"
        "\n"
        R"(  "name": "B"}]})";
    runRows({
        {"loaded",
         twice,
         nullptr,
         Mode::Load,
         true,
         {"content/scenes/Test.json:1:84: duplicate key \"speed\" (the last one counts)",
          "content/scenes/Test.json:2:3: duplicate key \"name\" (the last one counts)"}},
        {"checked",
         twice,
         nullptr,
         Mode::Check,
         false,
         {"content/scenes/Test.json:1:84: duplicate key \"speed\"",
          "content/scenes/Test.json:2:3: duplicate key \"name\""}},
        {"written with an escape",
         scene(R"({"name": "A", "n\u0061me": "B"})"),
         nullptr,
         Mode::Check,
         false,
         {"content/scenes/Test.json:1:28: duplicate key \"name\""}},
        {"in the build list, checked",
         scene(R"({"name": "A"})"),
         [](const SceneTestContent& c) {
             // Both values are the same, and the repeated key is still a problem.
             c.write(
                 "build.json",
                 R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/Test.json", "file": "scenes/Test.json"}]})");
         },
         Mode::Check,
         false,
         {"content/build.json:1:74: duplicate key \"file\""}},
        {"same key in different objects",
         scene(R"({"name": "A"}, {"name": "B", "children": [{"name": "C"}]})"),
         nullptr,
         Mode::Check,
         true,
         {}},
    });
    // The last value counts when the scene loads.
    Scene& loaded = loadText(twice);
    // This load runs in the test process, because objects built in a child cannot be examined from
    // here.
    ASSERT_EQ(loaded.roots().size(), 1u);
    EXPECT_EQ(loaded.roots()[0]->name, "B");
    EXPECT_EQ(loaded.roots()[0]->get<SceneTestMover>()->speed, 2.0f);
}
