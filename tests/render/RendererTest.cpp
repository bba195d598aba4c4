/*
 * Exercises renderers and the material library against a TestEngine, with no picture drawn or
 * compared. The tests turn on the difference between the material a renderer shares and the copy
 * it makes for itself: sharedMaterial() gives the library's asset, while material() makes a
 * private copy on first use. Scene fields go through readFields(), which feeds parsed JSON to a
 * behaviour's own describe(), and unusable values come back as a FieldError. The last test loads
 * bad text into the library, which empties it, so its lookups of real materials come first.
 */
#include "platform/core/Engine.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
// Reads field values as a scene file would; these fields hold no references.
class PlainReader : public FieldReader {
public:
    explicit PlainReader(Engine& e) : engine_(e) {}
    void deferRef(const Json&, const char*, std::function<bool(SceneObject*, Behaviour*)>) override {}
    Engine& engine() override { return engine_; }

private:
    Engine& engine_;
};

void readFields(Engine& engine, Behaviour& b, const char* json) {
    PlainReader reader(engine);
    // The lambda hands the Describer to b.describe(), so a test reads the fields the component
    // itself declares and keeps no list of its own.
    readDescribedFields([&b](Describer& d) { b.describe(d); }, Json::parse(json), reader);
}

struct RendererTest : ::testing::Test {
    TestEngine engine;
    // The returned reference points at a component held by the new object, so it must not be used
    // once that object is destroyed.
    MeshRenderer& renderer(const char* name) { return engine.createObject(name).add<MeshRenderer>(); }
};
} // namespace

TEST_F(RendererTest, EachRendererChangesOnlyItsOwnCopyOfASharedMaterial) {
    MaterialHandle red = engine.service<MaterialLibrary>().find("RedMarker");
    ASSERT_TRUE(red);
    // Taken by value. Read through the handle later, a colour changed by mistake would be compared
    // with itself and the test would pass.
    const glm::vec4 redColour = red->colour;
    MeshRenderer& a = renderer("A");
    MeshRenderer& b = renderer("B");
    a.setSharedMaterial(red);
    b.setSharedMaterial(red);

    // This first call makes a's copy. Writing 2002 into it must leave the asset's 3000 alone,
    // which the checks on red and b below confirm.
    const MaterialHandle own = a.material();
    own->renderQueue = 2002;
    own->colour = {0, 0, 1, 1};
    EXPECT_NE(own, red);
    EXPECT_EQ(a.material(), own) << "the copy is made once";
    EXPECT_EQ(own->name, "RedMarker");
    EXPECT_EQ(red->renderQueue, 3000);
    EXPECT_EQ(red->colour, redColour);
    EXPECT_EQ(b.sharedMaterial(), red);
    // Asked after sharedMaterial(), because this call gives b a copy too; that copy starts from
    // the asset's 3000, not from a's 2002.
    EXPECT_EQ(b.material()->renderQueue, 3000);

    // An adopted material is the renderer's own as it is; a shared one is copied again on next use.
    MaterialHandle green = engine.service<MaterialLibrary>().find("GreenMarker");
    a.setMaterial(green);
    EXPECT_EQ(a.material(), green);
    a.setSharedMaterial(green);
    EXPECT_NE(a.material(), green);
}

TEST_F(RendererTest, CopyOfAnObjectGetsAMaterialOfItsOwn) {
    MeshRenderer& original = renderer("Marker");
    original.setSharedMaterial(engine.service<MaterialLibrary>().find("GreenMarker"));
    original.material()->renderQueue = 2500;

    SceneObject& copy = engine.instantiate(original.object());
    auto* copied = copy.get<MeshRenderer>();
    ASSERT_NE(copied, nullptr);
    // 2500 was set on the original's private material, not on the asset, so finding it here shows
    // that instantiate() carries private changes over.
    EXPECT_EQ(copied->material()->renderQueue, 2500);
    copied->material()->renderQueue = 2002;
    EXPECT_EQ(original.material()->renderQueue, 2500);
}

TEST_F(RendererTest, SceneFieldsNameLibraryMaterialsInlineMaterialsAndMeshKinds) {
    MeshRenderer& a = renderer("A");
    readFields(engine, a,
               R"({"mesh": "heightfield", "meshName": "tile7", "size": [4, 1, 4], "castShadows": false,
                              "material": "Sand"})");
    EXPECT_EQ(a.mesh, MeshKind::Heightfield);
    EXPECT_EQ(a.meshName, "tile7");
    EXPECT_FALSE(a.castShadows);
    EXPECT_EQ(a.sharedMaterial(), engine.service<MaterialLibrary>().find("Sand")) << "names share the asset";

    SkinnedMeshRenderer& s = engine.createObject("Guard").add<SkinnedMeshRenderer>();
    readFields(engine, s,
               R"({"meshName": "lifeguard", "material": {"colour": [1, 0, 0, 1], "renderQueue": 2002}})");
    ASSERT_TRUE(s.sharedMaterial());
    EXPECT_EQ(s.sharedMaterial()->renderQueue, 2002);
    EXPECT_EQ(s.sharedMaterial()->colour, glm::vec4(1, 0, 0, 1));

    const struct {
        const char* json;
        // A piece of text the error message must contain, so that the scene's author can find the
        // faulty value.
        const char* mentions;
    } bad[] = {
        {R"({"material": "NoSuchMaterial"})", "NoSuchMaterial"},
        {R"({"material": {"colour": [1, 0, 0, 1], "shine": 3}})", "shine"},
        {R"({"material": 7})", "material name"},
        {R"({"mesh": "teapot"})", "teapot"},
    };
    for (const auto& c : bad) {
        try {
            // Must throw. ADD_FAILURE does not throw, so a value accepted by mistake is noted and
            // the remaining cases still run.
            readFields(engine, a, c.json);
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    for (const char* type : {"MeshRenderer", "SkinnedMeshRenderer", "Camera"})
        EXPECT_NE(engine.registry.find(type), nullptr) << type;
}

TEST_F(RendererTest, MaterialLibraryFileIsValidAndBadTextIsReported) {
    MaterialLibrary& library = engine.service<MaterialLibrary>();
    EXPECT_EQ(library.problem(), "");
    for (const char* name : {"Default", "GreenMarker", "RedMarker", "Sand", "Sea"})
        EXPECT_TRUE(library.find(name)) << name;

    EXPECT_FALSE(library.loadFromText(R"({"Bad": {"renderQueue": "late"}})", "test.json"));
    EXPECT_NE(library.problem().find("Bad"), std::string::npos) << library.problem();
    EXPECT_FALSE(library.find("Sand")) << "a bad library replaces the old one with nothing";
    // Valid JSON, but a list where the library needs an object keyed by material name.
    EXPECT_FALSE(library.loadFromText("[1, 2]", "test.json"));
}
