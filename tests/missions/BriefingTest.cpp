#include "missions/MissionObjectiveText.h"
#include "missions/TypeWriter.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct BriefingTest : ::testing::Test {
    TestEngine engine;
    Text* text = nullptr;
    TypeWriter* writer = nullptr;
    MissionObjectiveText* mission = nullptr;

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(1.0f / 60.0f);
    }

    /**
     * A briefing in a running scene of build index `index`: a Text with `sceneText`, a TypeWriter when
     * asked, and a MissionObjectiveText whose `myscript` is set when asked; all come to life together.
     */
    void briefing(int index, const std::string& sceneText, bool withWriter, bool setMyscript) {
        engine.replaceScene(engine.makeScene("Level", index));
        SceneObject& holder = engine.createObject("Hud");
        holder.setActive(false);
        SceneObject& o = engine.createObject("Briefing", &holder);
        text = &o.add<Text>();
        text->text = sceneText;
        if (withWriter) writer = &o.add<TypeWriter>();
        mission = &o.add<MissionObjectiveText>();
        // Any TypeWriter will do in the scene: the one on the object itself is taken at creation.
        if (setMyscript)
            mission->myscript = withWriter ? writer : &engine.createObject("Other").add<TypeWriter>();
        holder.setActive(true);
    }

    /** The widget's text after each of `frames` frames. */
    std::vector<std::string> typeOut(int frames) {
        std::vector<std::string> shown;
        for (int i = 0; i < frames; ++i) {
            frame();
            shown.push_back(text->text);
        }
        return shown;
    }

    bool warned(const std::string& fragment) const {
        for (const LogLine& l : engine.log.lines())
            if (l.level == LogLine::Level::Warning && l.text.find(fragment) != std::string::npos) return true;
        return false;
    }
};

TEST(MissionTexts, TableCoversTheLevelScenesOnly) {
    EXPECT_EQ(MissionObjectiveText::missionText(0), nullptr);
    EXPECT_EQ(MissionObjectiveText::missionText(43), nullptr);
    EXPECT_EQ(MissionObjectiveText::missionText(-1), nullptr);
    EXPECT_STREQ(MissionObjectiveText::missionText(13), "Training course on JetSki !!");
    EXPECT_STREQ(MissionObjectiveText::missionText(42),
                 "That's it for the day. We need to take we need to take your car at mechanical workshop");
    for (int i = 1; i <= 42; ++i)
        EXPECT_NE(MissionObjectiveText::missionText(i), nullptr) << i;
}

TEST_F(BriefingTest, LevelTextsAreTypedCharacterByCharacterBlanksIncluded) {
    struct Case {
        int index;
        std::string full;
    };
    const Case cases[] = {
        {13, "Training course on JetSki !!"},
        {35, " A fire On Tower. Go quickly and extinguish the fire ASAP"},
        {38, "Drive throughout beach and park your boat at sea shore  "},
        {0, "Scene's own text"}, // outside the table: the scene's text is typed unchanged
        {44, "Scene's own text"},
    };
    for (const Case& c : cases) {
        briefing(c.index, "Scene's own text", true, true);
        EXPECT_FALSE(writer->enabled()); // held back until the text is in place
        // Frame k (from 1) shows the first (k + 1) / 2 characters: one frame plus the pause per character.
        for (std::size_t k = 1; k <= 2 * c.full.size() + 3; ++k) {
            frame();
            const std::size_t count = std::min(c.full.size(), (k + 1) / 2);
            ASSERT_EQ(text->text, c.full.substr(0, count)) << c.index << " frame " << k;
        }
        EXPECT_EQ(writer->message, c.full);
    }
}

TEST_F(BriefingTest, WithoutMyscriptTheTextAppearsWhole) {
    briefing(13, "", false, false);
    frame();
    EXPECT_EQ(text->text, "Training course on JetSki !!");
    EXPECT_FALSE(warned("TypeWriter"));
}

TEST_F(BriefingTest, MyscriptWithoutATypeWriterOnTheObjectWarnsAndShowsTheTextWhole) {
    briefing(5, "", false, true);
    EXPECT_TRUE(warned("no TypeWriter"));
    frame();
    EXPECT_EQ(text->text, "you are mechanic , someone,s needs your help, kindly go and fix his car");
    frame(3);
    EXPECT_EQ(text->text, "you are mechanic , someone,s needs your help, kindly go and fix his car");
}

TEST_F(BriefingTest, AnEmptyMessageLeavesTheWidgetEmpty) {
    briefing(0, "", true, true);
    frame(4);
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(engine.clock.routineCount(), 0u);
}

TEST_F(BriefingTest, TextSetDuringTypingStaysAndTheRestFollowsIt) {
    briefing(0, "abc", true, true);
    frame();                          // "a"
    text->text = std::string(1, 'X'); // someone else writes the widget
    frame(4);
    EXPECT_EQ(text->text, "Xbc");
}

TEST_F(BriefingTest, AccentedTextIsTypedByCodePoint) {
    const std::string full = "Plage d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC!";
    briefing(0, full, true, true);
    const std::vector<std::string> shown = typeOut(30);
    // Every frame shows a whole number of characters: never the first byte of an accented letter alone.
    const std::vector<std::string> characters = TypeWriter::splitCharacters(full);
    ASSERT_EQ(characters.size(), 13u);
    std::vector<std::string> prefixes{""};
    for (const std::string& c : characters)
        prefixes.push_back(prefixes.back() + c);
    for (std::size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(shown[k], prefixes[std::min(characters.size(), k / 2 + 1)]) << "frame " << k + 1;
    EXPECT_EQ(shown[2 * 7], "Plage d\xC3\xA9");
    EXPECT_EQ(shown.back(), full);
}

TEST(TypeWriterCharacters, SplitsByCodePointAndKeepsStrayBytesApart) {
    using V = std::vector<std::string>;
    EXPECT_EQ(TypeWriter::splitCharacters("ab "), (V{"a", "b", " "}));
    EXPECT_EQ(TypeWriter::splitCharacters("\xC3\xA9\xF0\x9F\x8C\x8A"), (V{"\xC3\xA9", "\xF0\x9F\x8C\x8A"}));
    // A cut-short sequence and a lone continuation byte each go on their own; nothing is lost.
    EXPECT_EQ(TypeWriter::splitCharacters("\xE2\x82"), (V{"\xE2", "\x82"}));
    EXPECT_EQ(TypeWriter::splitCharacters("\x80z"), (V{"\x80", "z"}));
    EXPECT_EQ(TypeWriter::splitCharacters("\xC3z"), (V{"\xC3", "z"}));
    EXPECT_TRUE(TypeWriter::splitCharacters("").empty());
}

TEST_F(BriefingTest, HiddenMidwayItResumesAndEndsWithTheSameText) {
    briefing(13, "", true, true);
    frame(5); // "Tra"
    ASSERT_EQ(text->text, "Tra");
    SceneObject& o = text->object();
    o.setActive(false);
    frame(20);
    EXPECT_EQ(text->text, "Tra");
    o.setActive(true);
    EXPECT_EQ(text->text, "Trai"); // the next character comes at once
    // Disabling the typewriter alone pauses it the same way.
    frame(2);
    writer->setEnabled(false);
    frame(10);
    EXPECT_EQ(text->text, "Train");
    writer->setEnabled(true);
    frame(100);
    EXPECT_EQ(text->text, "Training course on JetSki !!");
}

} // namespace
