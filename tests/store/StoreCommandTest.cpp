/*
 * Tests the store's text commands by calling runStoreCommand directly and checking its exit code,
 * output and error text. The first test works on a database file, so that a second connection can
 * confirm what was committed; the others use a new in-memory store for each case, so that no case
 * sees another's keys. Accepted commands are expected to return 0, refused ones 2 with a message
 * and no output. The last test also passes listed keys through ScenarioRunner::tokenize, tying the
 * list format to the script syntax.
 */
#include "platform/store/StoreCommand.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scenario/ScenarioRunner.h"
#include "platform/store/SqliteSettings.h"
#include "tests/store/StoreTestFolder.h"

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

// Captures both streams separately, so a test can tell a result from a complaint.
static CommandRun run(StoredSettings& store, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = runStoreCommand(store, args, out, err);
    return {code, out.str(), err.str()};
}

TEST(StoreCommandTest, ListGetAndSet) {
    StoreTestFolder folder;
    const std::string path = folder.file("settings.db");
    auto store = SqliteSettings::open(path);
    ASSERT_TRUE(store);

    // The values cover both ends of the 32-bit range and the accepted signs: "+12" is stored as 12
    // and "-0" as 0, as the listing below shows.
    const std::vector<std::vector<std::string>> sets = {
        {"set", "stage1", "3"},           {"set", "Zamda CX-5", "1"},      {"set", "Money", "-2147483648"},
        {"set", "level_selected", "+12"}, {"set", "number", "2147483647"}, {"set", "Load", "-0"},
    };
    for (const auto& args : sets) {
        const CommandRun result = run(*store, args);
        EXPECT_EQ(result.code, 0) << args[1] << ": " << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
    }
    // Each set is committed: another connection sees it while this one is still open.
    auto other = SqliteSettings::open(path);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->getInt("level_selected"), 12);
    EXPECT_EQ(other->getInt("Money"), -2147483648);

    // The listing is sorted by key with capitals before small letters, so "Zamda CX-5" comes
    // before "level_selected" whatever the order of the sets. Only the key with a space is quoted.
    const CommandRun list = run(*store, {"list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(
        list.out,
        "Load 0\nMoney -2147483648\n\"Zamda CX-5\" 1\nlevel_selected 12\nnumber 2147483647\nstage1 3\n");

    // A key that was never written prints 0 and still succeeds. "STAGE1" also prints 0 although
    // "stage1" holds 3, so keys are case-sensitive.
    const std::vector<std::pair<std::string, std::string>> gets = {
        {"stage1", "3\n"}, {"Zamda CX-5", "1\n"}, {"never written", "0\n"}, {"STAGE1", "0\n"}};
    for (const auto& [key, printed] : gets) {
        const CommandRun result = run(*store, {"get", key});
        EXPECT_EQ(result.code, 0) << key;
        EXPECT_EQ(result.out, printed) << key;
    }
}

TEST(StoreCommandTest, RefusesMalformedCommandsAndValues) {
    struct Case {
        std::vector<std::string> args;
        std::string inMessage;
    };
    // Each message fragment pins the reason for the refusal, not just the refusal. 2147483648 and
    // -2147483649 are one step past either end of the range, while spaces, hex, exponents and
    // fractions fail as not being decimal integers.
    const Case cases[] = {
        {{"set", "Money", "12x"}, "\"12x\""},
        {{"set", "Money", "99999999999"}, "outside -2147483648 to 2147483647"},
        {{"set", "Money", "2147483648"}, "outside"},
        {{"set", "Money", "-2147483649"}, "outside"},
        {{"set", "Money", ""}, "not a decimal integer"},
        {{"set", "Money", " 5"}, "not a decimal integer"},
        {{"set", "Money", "5 "}, "not a decimal integer"},
        {{"set", "Money", "0x10"}, "not a decimal integer"},
        {{"set", "Money", "1e3"}, "not a decimal integer"},
        {{"set", "Money", "+-5"}, "not a decimal integer"},
        {{"set", "Money", "-"}, "not a decimal integer"},
        {{"set", "Money", "4.0"}, "not a decimal integer"},
        {{"set", "Money"}, "wrong number of arguments"},
        {{"set", "Money", "1", "2"}, "wrong number of arguments"},
        {{"get"}, "wrong number of arguments"},
        {{"list", "Money"}, "wrong number of arguments"},
        {{"delete", "Money"}, "unknown command \"delete\""},
        {{}, "usage"},
    };
    for (const Case& c : cases) {
        auto store = SqliteSettings::open(":memory:");
        ASSERT_TRUE(store);
        // This write stays queued on purpose. If a refused command changed the value, queued
        // another key or committed, the checks on the value 7 and the pending count of 1 would
        // show it.
        store->setInt("Money", 7);
        const CommandRun result = run(*store, c.args);
        // back() on an empty vector is undefined, so the case without arguments needs its own
        // label.
        const std::string shown = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(result.code, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_NE(result.err.find(c.inMessage), std::string::npos) << shown << ": " << result.err;
        EXPECT_EQ(store->getInt("Money"), 7) << shown;
        EXPECT_EQ(store->pendingCount(), 1u) << shown; // nothing written, nothing committed
    }
}

TEST(StoreCommandTest, ListQuotesKeysAsScriptsDoSoThatEachLineReadsOneWay) {
    // Each pair is a raw key and its expected printed form. Whitespace, control characters, an
    // empty key, or a leading '#' or quote call for quoting; inside the quotes, backslashes and
    // quotes are escaped. The key with a null byte is given its length of 5, since a plain literal
    // would end at "nul".
    const std::pair<std::string, std::string> cases[] = {
        {"Money", "Money"},
        {"Key#1", "Key#1"},             // '#' begins a comment only at the start of a token
        {"a\"b", "a\"b"},               // quotes inside a word are plain
        {"back\\slash", "back\\slash"}, // so are backslashes
        {"Zamda CX-5", "\"Zamda CX-5\""},
        {"tab\there", "\"tab\\there\""},
        {"two\nlines", "\"two\\nlines\""},
        {"cr\rx", "\"cr\\rx\""},
        {std::string("nul\0x", 5), "\"nul\\x00x\""},
        {"", "\"\""},
        {"#tag", "\"#tag\""},
        {"\"quoted\"", "\"\\\"quoted\\\"\""},
        {"x \\ \"", "\"x \\\\ \\\"\""},
    };
    for (const auto& [key, printed] : cases) {
        auto store = SqliteSettings::open(":memory:");
        ASSERT_TRUE(store);
        // There is no commit before the listing, so this also shows that list includes queued
        // writes.
        store->setInt(key, 7);
        const CommandRun list = run(*store, {"list"});
        EXPECT_EQ(list.code, 0);
        EXPECT_EQ(list.out, printed + " 7\n") << printed;
        // A key without control characters reads back as itself in a script line.
        if (std::none_of(key.begin(), key.end(),
                         [](char c) { return static_cast<unsigned char>(c) < ' '; })) {
            // The printed key must come back as exactly one token: "Zamda CX-5" in quotes gives
            // store, Zamda CX-5 and 7, whereas unquoted it would split at the space. Keys with
            // control characters are checked only in their printed form.
            EXPECT_EQ(ScenarioRunner::tokenize("store " + printed + " 7"),
                      (ScenarioRunner::Args{"store", key, "7"}));
        }
    }
}
