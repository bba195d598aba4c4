/*
 * Feeds small JSON scenes to the scene reader and compares the objects, field values and
 * references that come out with what the text asked for. Valid scenes mostly go through loadText
 * and are then looked up by path in the active scene, while broken ones go through problemsOf,
 * which returns the problem lines. Prefab files have to be written with content.write before the
 * load that names them. Templates are kept in a scene of their own, engine.templates(), so a test
 * can tell them from the objects of the active scene and from copies made of them.
 */
#include "tests/scene/SceneTestKit.h"

#include <glm/gtc/epsilon.hpp>

namespace {
// Each axis may differ by less than 1e-4. Positions that went through a rotation carry rounding
// errors, so an exact comparison of, say, the Hut's (3, 2, 3) could fail.
bool near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

using SceneFileTest = SceneTest;
} // namespace

// Keys that are left out matter as much as those given: Sea has no tag, Door has no active flag
// and the Mover has no enabled flag, and each must end up with its default.
TEST_F(SceneFileTest, BuildsHierarchyTransformsTagsAndFieldValues) {
    loadText(R"({"objects": [
        {"name": "Beach", "tag": "Ground", "layer": 3,
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"type": "Mover", "fields": {"speed": 2.5, "count": 4, "flag": true, "label": "sand",
                                                     "offset": [0, 1, 0]}},
                        {"type": "Marker", "enabled": false}],
         "children": [{"name": "Hut", "transform": {"position": [0, 0, 1]}},
                      {"name": "Shed", "active": false, "children": [{"name": "Door"}]}]},
        {"name": "Sea"}
    ]})");

    Scene& scene = engine.activeScene();
    // The JSON holds neither a name nor an index. Both are supplied by loadText, which loads the
    // text as the scene "Test" with build index 7.
    EXPECT_EQ(scene.name(), "Test");
    EXPECT_EQ(scene.buildIndex(), 7);
    ASSERT_EQ(scene.roots().size(), 2u);
    SceneObject& beach = object("/Beach");
    EXPECT_EQ(beach.tag, "Ground");
    EXPECT_EQ(beach.layer, 3);
    EXPECT_EQ(beach.childCount(), 2u);
    EXPECT_EQ(beach.child(0)->name, "Hut");
    EXPECT_TRUE(near(beach.transform.localScale(), {2, 2, 2}));
    // Heading 90 turns forward onto +X, so the hut one unit ahead sits two units (scale 2) along +X.
    EXPECT_TRUE(near(object("/Beach/Hut").transform.position(), {3, 2, 3}));
    EXPECT_FALSE(object("/Beach/Shed").activeSelf());
    // Door isn't switched off itself. It is inactive in the hierarchy because its parent Shed is.
    EXPECT_FALSE(scene.findByPath("/Beach/Shed/Door")->activeInHierarchy());
    EXPECT_EQ(object("/Sea").tag, "Untagged");

    auto* mover = beach.get<SceneTestMover>();
    // The checks below go through this pointer, so the test has to stop here if the component is
    // missing.
    ASSERT_TRUE(mover);
    EXPECT_FLOAT_EQ(mover->speed, 2.5f);
    EXPECT_EQ(mover->count, 4);
    EXPECT_TRUE(mover->flag);
    EXPECT_EQ(mover->label, "sand");
    EXPECT_TRUE(near(mover->offset, {0, 1, 0}));
    // The flag belongs to one component: the Marker is disabled while the Mover on the same object
    // stays enabled.
    EXPECT_FALSE(beach.get<SceneTestMarker>()->enabled());
    EXPECT_TRUE(mover->enabled());
}

// Covers the forms a reference can take. "/Dock/Post" starts at the scene's roots, "#dock" names
// an id and "#dock/Post/Ring" goes down from it, "./Skiff" and "." start at the object that holds
// the component, and ".." is its parent. The object form also says which component is meant.
TEST_F(SceneFileTest, ResolvesReferencesByPathIdRelativePathAndExplicitComponent) {
    loadText(R"({"objects": [
        {"name": "Dock", "id": "dock", "components": [{"type": "Marker"}],
         "children": [{"name": "Post", "children": [{"name": "Ring"}]}]},
        {"name": "Boat",
         "components": [{"type": "Mover", "fields": {
             "target": "/Dock/Post", "buddy": {"object": "./Skiff", "component": "Mover"}, "marker": "#dock",
             "stops": ["#dock/Post/Ring", null, "./Skiff", "../Dock", "."]}}],
         "children": [{"name": "Skiff", "components": [{"type": "Mover", "fields": {"buddy": ".."}}]}]}
    ]})");

    SceneObject& boat = object("/Boat");
    auto* mover = boat.get<SceneTestMover>();
    EXPECT_EQ(mover->target.get(), &object("/Dock/Post"));
    EXPECT_EQ(mover->buddy.get(), object("/Boat/Skiff").get<SceneTestMover>());
    // The id names the object Dock, but the field takes a Marker, so the reference ends at Dock's
    // Marker component.
    EXPECT_EQ(mover->marker.get(), object("/Dock").get<SceneTestMarker>());
    ASSERT_EQ(mover->stops.size(), 5u);
    EXPECT_EQ(mover->stops[0].get(), &object("/Dock/Post/Ring"));
    // A null in a list is an empty reference that keeps its slot, so "./Skiff" after it is still
    // at index 2.
    EXPECT_FALSE(mover->stops[1]);
    EXPECT_EQ(mover->stops[2].get(), &object("/Boat/Skiff"));
    // Boat is a root, so ".." leads to the level of the roots, where Dock is found by name.
    EXPECT_EQ(mover->stops[3].get(), &object("/Dock"));
    EXPECT_EQ(mover->stops[4].get(), &boat);
    // A reference to a behaviour picks the component of that kind on the object named.
    EXPECT_EQ(object("/Boat/Skiff").get<SceneTestMover>()->buddy.get(), mover);
}

TEST_F(SceneFileTest, PrefabIncludesKeepTheirOwnPathsAndIdsAndTakeOverrides) {
    // The panel's references use its own root path and its own ids, so each copy points into itself.
    content.write("prefabs/Panel.json", R"({"objects": [
        {"name": "Panel", "components": [{"type": "Mover", "fields": {"speed": 1, "target": "/Panel/Button",
                                                                       "buddy": "#label", "label": "panel"}}],
         "children": [{"name": "Button", "tag": "Ui"},
                      {"name": "Label", "id": "label", "components": [{"type": "Mover", "fields": {"count": 1}}]}]}
    ]})");
    // A HUD made of two panels; it overrides the second one's label count, and the level overrides it again.
    content.write("prefabs/Hud.json", R"({"objects": [
        {"name": "Hud", "children": [
            {"prefab": "prefabs/Panel.json", "name": "Pause"},
            {"prefab": "prefabs/Panel.json", "name": "Clear", "id": "clear",
             "overrides": {"Label": {"components": {"Mover": {"count": 2, "label": "from hud"}}}}}]}
    ]})");
    // Canvas has the id "clear", and so does the second panel in Hud.json. That is no duplicate,
    // since ids count per file. Override keys are paths below the included root, so "Clear/Label"
    // is the Label in the Hud's second panel.
    loadText(R"({"objects": [
        {"name": "Canvas", "id": "clear", "children": [
            {"prefab": "prefabs/Hud.json", "transform": {"position": [0, 5, 0]},
             "overrides": {
                 "Pause": {"active": false},
                 "Clear/Button": {"tag": "Accept", "transform": {"position": [1, 0, 0]}},
                 "Clear/Label": {"components": {"Mover": {"count": 3, "target": "#clear"}}},
                 "Clear": {"components": {"Mover": {"speed": 9}}}},
             "children": [{"name": "Extra", "components": [{"type": "Mover", "fields": {"target": "#clear"}}]}]}
        ]}
    ]})");

    SceneObject& hud = object("/Canvas/Hud");
    EXPECT_TRUE(near(hud.transform.localPosition(), {0, 5, 0}));
    // Pause and Clear come from the prefab, and the include's own children are added after them,
    // which puts Extra at index 2.
    ASSERT_EQ(hud.childCount(), 3u);
    EXPECT_EQ(hud.child(2)->name, "Extra");
    EXPECT_FALSE(hud.scene().findByPath("/Canvas/Hud/Pause")->activeSelf());

    // Both panels come from one file, so a reference that resolved to the first match in the scene
    // would be right for one panel and wrong for the other.
    for (const char* name : {"Pause", "Clear"}) {
        SceneObject* panel = hud.findChild(name);
        auto* m = panel->get<SceneTestMover>();
        EXPECT_EQ(m->target.get(), panel->findChild("Button")) << name;
        EXPECT_EQ(m->buddy.get(), panel->findChild("Label")->get<SceneTestMover>()) << name;
        // The Hud's "from hud" is meant for the Label child's Mover. The panel's own Mover has a
        // field of the same name and must keep "panel".
        EXPECT_EQ(m->label, "panel") << name;
    }
    // The key "Clear" is applied as well as the deeper "Clear/Button" and "Clear/Label"; none of
    // them replaces another.
    EXPECT_FLOAT_EQ(object("/Canvas/Hud/Clear").get<SceneTestMover>()->speed, 9.0f);
    EXPECT_EQ(object("/Canvas/Hud/Clear/Button").tag, "Accept");
    EXPECT_TRUE(near(object("/Canvas/Hud/Clear/Button").transform.localPosition(), {1, 0, 0}));

    // The outermost override wins per field; fields it doesn't name keep the inner override.
    auto* label = object("/Canvas/Hud/Clear/Label").get<SceneTestMover>();
    // The count is 1 in Panel.json, 2 in the Hud's override and 3 in the level's, so 3 must be
    // left.
    EXPECT_EQ(label->count, 3);
    EXPECT_EQ(label->label, "from hud");
    // Ids in an override and in extra children are the including file's own: "#clear" is the Canvas here.
    EXPECT_EQ(label->target.get(), &object("/Canvas"));
    EXPECT_EQ(object("/Canvas/Hud/Extra").get<SceneTestMover>()->target.get(), &object("/Canvas"));
    // Overrides touch one copy only: the Label under Pause still has the count 1 from Panel.json.
    EXPECT_EQ(object("/Canvas/Hud/Pause/Label").get<SceneTestMover>()->count, 1);
}

TEST_F(SceneFileTest, IncludesAndOverridesCanAddComponents) {
    content.write("prefabs/Car.json", R"({"objects": [
        {"name": "Car", "components": [{"type": "Marker"}], "children": [{"name": "Body"}]}]})");
    // "./Body" in the added Mover starts at the included root, Car, although the component is
    // written in the scene and Body in the prefab.
    loadText(R"({"objects": [
        {"prefab": "prefabs/Car.json", "addComponents": [{"type": "Mover", "fields": {"target": "./Body"}}],
         "overrides": {"Body": {"addComponents": [{"type": "Mover", "fields": {"speed": 2}}]}}}]})");
    SceneObject& car = object("/Car");
    // One behaviour is the prefab's Marker and the other the added Mover. Adding must not replace
    // what the prefab has.
    ASSERT_EQ(car.behaviours().size(), 2u);
    EXPECT_NE(car.get<SceneTestMarker>(), nullptr);
    EXPECT_EQ(car.get<SceneTestMover>()->target.get(), car.findChild("Body"));
    EXPECT_FLOAT_EQ(object("/Car/Body").get<SceneTestMover>()->speed, 2.0f);
}

TEST_F(SceneFileTest, TemplateReferenceIsLoadedOnceAndCopiesPointIntoThemselves) {
    content.write("prefabs/Car.json", R"({"objects": [
        {"name": "Car", "tag": "Player", "components": [{"type": "Mover", "fields": {
             "target": "./Body", "buddy": "/Car/Body/Wheel", "stops": ["/Car"]}}],
         "children": [{"name": "Body", "children": [{"name": "Wheel", "components": [{"type": "Mover"}]}]}]}
    ]})");
    // Here the prefab is the value of a field, not an include among the objects, so Car becomes a
    // template and not a child of Garage.
    loadText(R"({"objects": [
        {"name": "Road"},
        {"name": "Garage", "components": [{"type": "Spawner", "fields": {
             "carTemplate": {"prefab": "prefabs/Car.json"}, "moverTemplate": {"prefab": "prefabs/Car.json"}}}]}
    ]})");

    auto* spawner = object("/Garage").get<SceneTestSpawner>();
    SceneObject* car = spawner->carTemplate.get();
    ASSERT_TRUE(car);
    // The template belongs to the template scene and not to the active one.
    EXPECT_EQ(&car->scene(), &engine.templates());
    // The second field takes a Mover, so the same prefab file gives it the component on the
    // template's root instead of the object.
    EXPECT_EQ(spawner->moverTemplate.get(), car->get<SceneTestMover>()) << "one template for both fields";
    EXPECT_EQ(engine.templates().roots().size(), 1u);
    // In a prefab "/Car" is its own root, wherever it ends up.
    EXPECT_EQ(car->get<SceneTestMover>()->stops.at(0).get(), car);

    // The quaternion takes w first, so (1, 0, 0, 0) is no rotation.
    SceneObject& copy = engine.instantiate(*car, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(&copy.scene(), &engine.activeScene());
    EXPECT_EQ(copy.tag, "Player");
    auto* m = copy.get<SceneTestMover>();
    // The template's references to its own objects must have moved to the matching objects of the
    // copy, for a child, a component deeper down and, in stops, the root itself.
    EXPECT_EQ(m->target.get(), copy.findChild("Body"));
    EXPECT_EQ(m->buddy.get(), copy.findChild("Body/Wheel")->get<SceneTestMover>());
    EXPECT_EQ(m->stops.at(0).get(), &copy);
    EXPECT_TRUE(near(copy.transform.position(), {5, 0, 0}));
}

// Each kind of bad data, with the line it must produce: the file, the object path and the field.
TEST_F(SceneFileTest, BadDataIsRefusedWithALineNamingFileObjectAndField) {
    // One case: a scene, the prefab it may need, and the start of the line it must produce. A new
    // row needs no other code.
    struct Row {
        const char* what;
        const char* prefab; // written to prefabs/P.json when set
        const char* scene;
        const char* line; // a problem line that must appear (a prefix for bad JSON)
    };
    // A problem names the file that holds the bad text but the object's path in the built scene,
    // so the bad count in P.json is reported at /Root/P. A bad override belongs to the including
    // file. An object without a name is given by its place, as in objects[0]. For bad JSON, line
    // and column count from 1: in "2:16" the column is the brace after the stray comma, and in
    // "2:11" it is the closing quote of "P", where the unexpected string ends.
    const Row rows[] = {
        {"unknown type", nullptr, R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "content/scenes/Test.json: /A: Nope: unknown component type"},
        {"unknown field", nullptr,
         R"({"objects": [{"name": "A", "components": [{"type": "Mover", "fields": {"sped": 1}}]}]})",
         "content/scenes/Test.json: /A: Mover.sped: no such field"},
        {"wrong value type", nullptr,
         R"({"objects": [{"name": "A", "components": [{"type": "Mover", "fields": {"speed": "abc"}}]}]})",
         R"(content/scenes/Test.json: /A: Mover.speed: expected a number, got "abc")"},
        {"not a reference", nullptr,
         R"({"objects": [{"name": "A", "components": [{"type": "Mover", "fields": {"stops": ["/A", 5]}}]}]})",
         "content/scenes/Test.json: /A: Mover.stops[1]: expected a reference"},
        {"dangling path", nullptr,
         R"({"objects": [{"name": "A", "components": [{"type": "Mover", "fields": {"target": "/A/Gone"}}]}]})",
         R"(content/scenes/Test.json: /A: Mover.target: no object at "/A/Gone")"},
        {"dangling id in a list", nullptr,
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Mover",
             "fields": {"stops": ["/A", "#nobody"]}}]}]}]})",
         R"(content/scenes/Test.json: /A/B: Mover.stops[1]: no object has the id "nobody" in this file)"},
        {"dangling relative path", nullptr,
         R"({"objects": [{"name": "A", "components": [{"type": "Mover", "fields": {"target": "../../X"}}]}]})",
         R"(content/scenes/Test.json: /A: Mover.target: no object at "../../X" from /A)"},
        {"object without the component", nullptr,
         R"({"objects": [{"name": "A", "components": [{"type": "Mover", "fields": {"marker": "/A"}}]}]})",
         "content/scenes/Test.json: /A: Mover.marker: /A has no component of the kind this field takes"},
        {"explicit component missing", nullptr,
         R"({"objects": [{"name": "A", "components": [{"type": "Mover",
             "fields": {"buddy": {"object": ".", "component": "Marker"}}}]}]})",
         "content/scenes/Test.json: /A: Mover.buddy: /A has no Marker"},
        {"explicit component of another kind", nullptr,
         R"({"objects": [{"name": "B", "components": [{"type": "Marker"}]},
             {"name": "A", "components": [{"type": "Mover", "fields": {"buddy": {"object": "/B", "component": "Marker"}}}]}]})",
         "content/scenes/Test.json: /A: Mover.buddy: the Marker on /B is not of the kind this field takes"},
        {"duplicate id", nullptr, R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         R"(content/scenes/Test.json: /B: id: "x" is also used by /A)"},
        {"unknown object key", nullptr, R"({"objects": [{"name": "A", "colour": 1}]})",
         "content/scenes/Test.json: /A: colour: unknown key"},
        {"bad transform", nullptr, R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
         "content/scenes/Test.json: /A: transform.position: expected [x, y, z], got [1,2]"},
        {"bad JSON", nullptr, "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
         "content/scenes/Test.json:2:16: bad JSON: "},
        {"missing prefab", nullptr, R"({"objects": [{"prefab": "prefabs/Gone.json", "name": "G"}]})",
         "content/scenes/Test.json: /G: prefab: content/prefabs/Gone.json: no such file"},
        {"prefab outside the content folder", nullptr, R"({"objects": [{"prefab": "../secret.json"}]})",
         "content/scenes/Test.json: objects[0]: prefab: expected a path inside the content folder"},
        {"bad value inside a prefab",
         R"({"objects": [{"name": "P", "components": [{"type": "Mover", "fields": {"count": "x"}}]}]})",
         R"({"objects": [{"name": "Root", "children": [{"prefab": "prefabs/P.json"}]}]})",
         R"(content/prefabs/P.json: /Root/P: Mover.count: expected an integer, got "x")"},
        {"prefab path outside its root",
         R"({"objects": [{"name": "P", "components": [{"type": "Mover", "fields": {"target": "/Canvas"}}]}]})",
         R"({"objects": [{"name": "Canvas", "children": [{"prefab": "prefabs/P.json"}]}]})",
         R"(content/prefabs/P.json: /Canvas/P: Mover.target: no object at "/Canvas" (paths in this prefab start at its root, "/P"))"},
        {"prefab cycle", R"({"objects": [{"name": "P", "children": [{"prefab": "prefabs/P.json"}]}]})",
         R"({"objects": [{"prefab": "prefabs/P.json"}]})",
         R"(content/prefabs/P.json: /P/children[0]: prefab: "prefabs/P.json" includes itself: prefabs/P.json -> prefabs/P.json)"},
        {"prefab with two roots", R"({"objects": [{"name": "P"}, {"name": "Q"}]})",
         R"({"objects": [{"prefab": "prefabs/P.json"}]})",
         R"(content/prefabs/P.json: a prefab holds exactly one root object)"},
        {"bad JSON in a prefab", "{\"objects\": [\n{\"name\" \"P\"}]}",
         R"({"objects": [{"prefab": "prefabs/P.json"}]})", "content/prefabs/P.json:2:11: bad JSON: "},
        {"override of a missing object", R"({"objects": [{"name": "P"}]})",
         R"({"objects": [{"prefab": "prefabs/P.json", "overrides": {"Nope": {"active": false}}}]})",
         R"(content/scenes/Test.json: /P: overrides: "Nope": no such object in the prefab)"},
        {"override of a missing component", R"({"objects": [{"name": "P"}]})",
         R"({"objects": [{"prefab": "prefabs/P.json", "overrides": {".": {"components": {"Marker": {}}}}}]})",
         "content/scenes/Test.json: /P: Marker: the object has no such component to override"},
        {"bad value in an override", R"({"objects": [{"name": "P", "components": [{"type": "Mover"}]}]})",
         R"({"objects": [{"prefab": "prefabs/P.json", "name": "Q", "overrides": {".": {"components": {"Mover": {"flag": 1}}}}}]})",
         "content/scenes/Test.json: /Q: Mover.flag: expected true or false, got 1"},
        {"template that does not load", R"({"objects": [{"name": "P", "components": [{"type": "Nope"}]}]})",
         R"({"objects": [{"name": "A", "components": [{"type": "Spawner", "fields": {"carTemplate": {"prefab": "prefabs/P.json"}}}]}]})",
         "content/scenes/Test.json: /A: Spawner.carTemplate: the template content/prefabs/P.json did not "
         "load"},
    };
    for (const Row& row : rows) {
        // The rows share one check below, so the trace is what tells which row failed.
        SCOPED_TRACE(row.what);
        // Rows write to the same path, so each one with a prefab relies on the reader taking the
        // new text and not what an earlier row left there.
        if (row.prefab) content.write("prefabs/P.json", row.prefab);
        const std::vector<std::string> problems = problemsOf(row.scene);
        const std::string expected = row.line;
        bool found = false;
        // Any line may match, and only its start has to. The rows for bad JSON leave out the
        // parser's own wording that follows, and a row may cause further problems without failing.
        for (const std::string& p : problems)
            found = found || p.rfind(expected, 0) == 0;
        // Collected for the failure message, so that a changed wording can be seen beside the
        // expected one.
        std::string all;
        for (const std::string& p : problems)
            all += "\n  " + p;
        EXPECT_TRUE(found) << "expected a line starting " << expected << "\ngot:" << all;
    }
    // The last row asks for a template whose component type is unknown. A root left here would be
    // that half-made template.
    EXPECT_TRUE(engine.templates().roots().empty()) << "a template that failed is not kept";
}

// Types are checked before anything else is reported: with the unknown type in C there is one
// problem, although A and B have bad fields too. Without C, those fields are reported together.
TEST_F(SceneFileTest, EveryProblemOfAFileIsReportedAndNothingComesToLife) {
    const std::vector<std::string> problems = problemsOf(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe"}, {"type": "Mover", "fields": {"speed": "fast", "target": "/Z"}}]},
        {"name": "B", "components": [{"type": "Mover", "fields": {"count": 1.5, "marker": "/A"}}]},
        {"name": "C", "components": [{"type": "Nope"}]}
    ]})");
    EXPECT_EQ(problems.size(), 1u) << "an unknown type stops the file before anything is made";

    const std::vector<std::string> fieldProblems = problemsOf(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe"}, {"type": "Mover", "fields": {"speed": "fast", "target": "/Z"}}]},
        {"name": "B", "components": [{"type": "Mover", "fields": {"count": 1.5, "marker": "/A"}}]}
    ]})");
    // The four are the text in speed, the missing object "/Z", the fraction 1.5 for an integer
    // count, and "/A", which has no Marker.
    EXPECT_EQ(fieldProblems.size(), 4u);
    // A's Probe has nothing wrong with it, so it would have been created if the objects before a
    // problem were brought to life.
    EXPECT_FALSE(anyProbeCreated());
    EXPECT_EQ(engine.activeScene().objectCount(), 0u);
}

// A prefab that includes itself as a child is refused, since it would nest without end. A template
// field only points at the template, so naming its own file is allowed.
TEST_F(SceneFileTest, TemplateMayNameItselfAsWhatItSpawns) {
    content.write("prefabs/Crab.json", R"({"objects": [
        {"name": "Crab", "components": [{"type": "Spawner", "fields": {"carTemplate": {"prefab": "prefabs/Crab.json"}}}]}
    ]})");
    std::string error;
    SceneObject* crab = scenes.loadTemplate("prefabs/Crab.json", &error);
    ASSERT_TRUE(crab) << error;
    // The file names itself while it is being loaded, and that reference must end at this same
    // object, not at a second copy.
    EXPECT_EQ(crab->get<SceneTestSpawner>()->carTemplate.get(), crab);
    // Loading the same path again returns the same pointer.
    EXPECT_EQ(scenes.loadTemplate("prefabs/Crab.json", &error), crab) << "cached";
}
