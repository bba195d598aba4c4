// The widget painter keeps each text's layout and vertices from frame to frame: whatever changes on the
// screen — a briefing typing out, a text moved, recoloured, hidden or shown, a panel faded or switched off,
// the camera of a world-space canvas moving — the packet's widget list is what a painter that keeps nothing
// draws from the same widgets.
#include <functional>
#include <string>

#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetPainter.h"
#include "tests/ui/UiFixture.h"

namespace {
struct WidgetPainterTest : UiFixture {
    Camera& camera = engine.createObject("Camera").add<Camera>();

    Text& text(const std::string& name, SceneObject* parent, glm::vec2 at, const std::string& line) {
        RectTransform& r = widget(name, parent, at, {300, 60});
        Text& t = r.object().add<Text>();
        t.text = line;
        t.fontSize = 24;
        return t;
    }

    const UiDrawList& packetList() {
        frame(); // lays out what the change wrote
        return engine.service<RenderWorld>().buildPacket({1280, 720}, {}).ui;
    }

    /** The list a painter that has kept nothing draws now. */
    UiDrawList freshList() {
        const FramePacket& p = engine.service<RenderWorld>().packet();
        WidgetPainter fresh(engine, ui);
        UiDrawList list;
        fresh.paintOverlay(p.views.back(), p.ui.screen, list);
        return list;
    }
};

/** The list as lines: what differs shows in the failure. */
std::vector<std::string> lines(const UiDrawList& list) {
    std::vector<std::string> out;
    for (const UiVertex& v : list.vertices)
        out.push_back(fmt::format("vertex {} {} uv {} {} colour {} {} {} {}", v.position.x, v.position.y,
                                  v.uv.x, v.uv.y, v.colour[0], v.colour[1], v.colour[2], v.colour[3]));
    std::string indices = "indices";
    for (std::uint32_t i : list.indices)
        indices += fmt::format(" {}", i);
    out.push_back(indices);
    for (const UiCommand& c : list.commands)
        out.push_back(fmt::format("command texture {} coverage {} clip {} {} {} {} {} indices {} +{}",
                                  c.texture, c.coverage, c.clip.on, c.clip.min.x, c.clip.min.y, c.clip.max.x,
                                  c.clip.max.y, c.first, c.count));
    return out;
}
} // namespace

TEST_F(WidgetPainterTest, KeptLayoutsDrawWhatAPainterThatKeepsNothingDraws) {
    // A masked panel in an input group, with a score, a briefing and a timer ring; a sign on a world-space
    // board in front of the camera.
    RectTransform& panel = widget("Panel", nullptr, {0, 100}, {700, 400});
    panel.object().add<Image>().color = {0, 0, 0.4f, 0.8f};
    panel.object().add<Mask>();
    InputGroup& group = panel.object().add<InputGroup>();
    Text& score = text("Score", &panel.object(), {0, 120}, "Score 12");
    Text& briefing = text("Briefing", &panel.object(), {0, 0}, "Reach the");
    Image& ring = widget("Ring", &panel.object(), {200, -120}, {80, 80}).object().add<Image>();
    ring.type = Image::Type::Filled;
    ring.fillMethod = Image::FillMethod::Radial;
    ring.fillAmount = 0.5f;
    SceneObject& board = engine.createObject("Board");
    Canvas& boardCanvas = board.add<Canvas>();
    boardCanvas.worldSpace = true;
    boardCanvas.camera = camera;
    board.transform.setPosition({0, 0, 10});
    board.transform.setLocalScale({0.01f, 0.01f, 0.01f});
    board.get<RectTransform>()->setSizeDelta({400, 200});
    board.get<RectTransform>()->setPivot({0.5f, 0.5f});
    text("Sign", &board, {0, 0}, "Harbour");

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"the briefing types out a letter", [&] { briefing.text += " b"; }},
        {"and another", [&] { briefing.text += "u"; }},
        {"the score changes to as many letters", [&] { score.text = "Score 13"; }},
        {"the score moves",
         [&] {
             score.object().get<RectTransform>()->setAnchoredPosition({10, 130});
         }},
        {"the briefing's box narrows: its words wrap",
         [&] {
             briefing.object().get<RectTransform>()->sizeDelta = {90, 200};
         }},
        {"the score turns red",
         [&] {
             score.color = {1, 0, 0, 1};
         }},
        {"the score grows", [&] { score.fontSize = 30; }},
        {"the briefing is centred", [&] { briefing.alignment = Text::Alignment::MiddleCenter; }},
        {"the score is hidden: the briefing is the first text", [&] { score.setEnabled(false); }},
        {"the score shows again", [&] { score.setEnabled(true); }},
        {"the score's object is switched off", [&] { score.object().setActive(false); }},
        {"and on", [&] { score.object().setActive(true); }},
        {"the score takes a font the content lacks", [&] { score.font = "NoSuchFont"; }},
        {"the group fades", [&] { group.alpha = 0.5f; }},
        {"the ring runs down", [&] { ring.fillAmount = 0.25f; }},
        {"the panel moves, and all in it",
         [&] {
             panel.setAnchoredPosition({40, 80});
         }},
        {"the panel's mask is switched off", [&] { panel.object().get<Mask>()->setEnabled(false); }},
        {"the camera moves: the sign moves on the screen",
         [&] {
             camera.transform().setPosition({1, 0.5f, 0});
         }},
        {"the canvas is switched off", [&] { canvas.setActive(false); }},
        {"and on again", [&] { canvas.setActive(true); }},
    };
    std::vector<std::string> before = lines(packetList());
    EXPECT_EQ(before, lines(freshList()));
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::vector<std::string> now = lines(packetList());
        EXPECT_EQ(now, lines(freshList()));
        EXPECT_NE(now, before) << "the change shows";
        before = now;
        // A steady frame after it draws the same again.
        EXPECT_EQ(lines(packetList()), now);
    }
}
