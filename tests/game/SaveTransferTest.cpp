// A save moves whole: an export brought into another device's store restores its coins, owned models and
// ghosts; a file that does not validate changes nothing there; a file of the first version migrates.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/SaveTransfer.h"
#include "platform/store/SqliteSettings.h"
#include "progress/GhostStore.h"
#include "progress/GhostTrack.h"
#include "tests/store/StoreTestFolder.h"

namespace {
// Encodes a track of 50 poses, 0.4 apart along x from the given start. Different starts tell the
// ghosts of two devices apart, and the same start must give the same bytes again, since the tests
// compare an imported ghost with a fresh encoding.
std::string ghostBytes(float x) {
    GhostTrack t;
    for (int i = 0; i < 50; ++i)
        t.poses.push_back(
            {{x + 0.4f * static_cast<float>(i), 1.0f, 2.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
    return t.encode();
}

/** One device: a store file and its ghosts, in a folder of its own. */
struct Device {
    // The folder is made first, because SQLite creates a missing database file but not the folders
    // above it. Settings and ghosts are opened from the same path.
    explicit Device(const std::string& folder) : path(folder + "/settings.db") {
        std::filesystem::create_directories(folder);
        store = SqliteSettings::open(path);
        ghosts = std::make_unique<GhostStore>(path);
    }
    /** Closes and opens again, as a restart of the game would. */
    void reopen() {
        // The old store is closed before the new one opens; a plain assignment would open the
        // second while the first still held the file.
        store.reset();
        store = SqliteSettings::open(path);
        ghosts = std::make_unique<GhostStore>(path);
    }
    std::string path;
    std::unique_ptr<StoredSettings> store;
    std::unique_ptr<GhostStore> ghosts;
};
} // namespace

TEST(SaveTransferTest, AnExportRestoresCoinsModelsAndGhostsOnAnotherDevice) {
    StoreTestFolder folder;
    Device from(folder.file("from"));
    from.store->setInt("Money", 12500);
    from.store->setInt("Zamda CX-5", 1);
    from.store->setInt("Vehicle04", 1);
    from.store->setInt("stage2", 3);
    ASSERT_TRUE(from.store->commit());
    std::string error;
    ASSERT_TRUE(from.ghosts->write(7, ghostBytes(5.0f), error)) << error;
    const std::string save = SaveTransfer::exportSave(*from.store, *from.ghosts);

    // The second device starts with other coins, a model and a ghost that the save doesn't have.
    // They show that an import replaces what is there and doesn't merge into it.
    Device to(folder.file("to"));
    to.store->setInt("Money", 3);
    to.store->setInt("Vehicle09", 1); // owned only on this device: the save says otherwise
    ASSERT_TRUE(to.store->commit());
    ASSERT_TRUE(to.ghosts->write(12, ghostBytes(-3.0f), error)) << error;
    ASSERT_TRUE(SaveTransfer::importSave(save, *to.store, *to.ghosts, error)) << error;

    // The test doesn't commit after the import, so the values read from here on must have been
    // written to disk by importSave itself.
    to.reopen();
    EXPECT_EQ(to.store->getInt("Money"), 12500);
    EXPECT_EQ(to.store->getInt("Zamda CX-5"), 1);
    EXPECT_EQ(to.store->getInt("Vehicle04"), 1);
    EXPECT_EQ(to.store->getInt("stage2"), 3);
    // A setting that the import removed reads as 0, the same as one that was never set.
    EXPECT_EQ(to.store->getInt("Vehicle09"), 0);
    EXPECT_EQ(to.ghosts->levels(), std::vector<int>{7});
    std::string bytes;
    ASSERT_TRUE(to.ghosts->read(7, bytes));
    EXPECT_EQ(bytes, ghostBytes(5.0f));
}

TEST(SaveTransferTest, AFileThatDoesNotValidateChangesNothing) {
    StoreTestFolder folder;
    Device from(folder.file("from"));
    from.store->setInt("Money", 900);
    std::string error;
    ASSERT_TRUE(from.ghosts->write(3, ghostBytes(1.0f), error));
    // Money was set but not committed, yet the cases below look for "Money": 900 in this text, so
    // the export has to include values still waiting for a commit.
    const std::string good = SaveTransfer::exportSave(*from.store, *from.ghosts);
    // Gives a copy of the good save with the first match replaced. The EXPECT matters: if the
    // export's format changed and the text was no longer found, the case would otherwise try an
    // intact file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    // The first 12 characters of level 3's encoded ghost; the 6 skips the key, the colon, the
    // blank and the opening quote.
    const std::string ghost = good.substr(good.find("\"3\": \"") + 6, 12);
    struct Case {
        std::string text;
        std::string reason;
    };
    // Each text breaks one thing in a good save. 2147483648 is one more than a 32-bit int holds.
    // "!!!!" lies outside the base64 alphabet, while "AAAA" decodes without trouble to three zero
    // bytes, so that ghost has to be refused for its contents.
    const Case cases[] = {
        {good.substr(0, good.size() / 2), "not a save file"},
        {replaced("shoreline-save", "shoreline-replay"), "not a save file"},
        {replaced("\"version\": 2", "\"version\": 3"), "version 3"},
        {replaced("\"Money\": 900", "\"Money\": 2147483648"), "not a 32-bit whole number"},
        {replaced("\"Money\": 900", "\"Money\": 1.5"), "not a 32-bit whole number"},
        {replaced("\"settings\": {", "\"settings\": {\"\": 1,"), "without a name"},
        {replaced("\"3\": ", "\"../3\": "), "not a level"},
        {replaced("\"3\": ", "\"0\": "), "not a level"},
        {replaced(ghost, "!!!!" + ghost.substr(4)), "not base64"},
        {replaced(ghost, "AAAA" + ghost.substr(4)), "damaged"},
        {replaced("\"ghosts\": {", "\"ghosts\": {\"4\": \"U0xHMQ==\","), "damaged"},
    };
    Device to(folder.file("to"));
    to.store->setInt("Money", 42);
    to.store->setInt("Vehicle02", 1);
    ASSERT_TRUE(to.store->commit());
    ASSERT_TRUE(to.ghosts->write(9, ghostBytes(2.0f), error));
    const auto settingsBefore = to.store->all();
    // All cases go to the same device, so a refused file that left a change behind would show up
    // at once and in the cases after it.
    for (const Case& c : cases) {
        // Cleared so that the message of the case before can't satisfy this one.
        error.clear();
        EXPECT_FALSE(SaveTransfer::importSave(c.text, *to.store, *to.ghosts, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "got: " << error;
        EXPECT_EQ(to.store->all(), settingsBefore);
        EXPECT_EQ(to.ghosts->levels(), std::vector<int>{9});
    }
    to.reopen();
    EXPECT_EQ(to.store->all(), settingsBefore);
    // No staged ghost is left beside the others.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(to.ghosts->folder()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(SaveTransferTest, AFileOfTheFirstVersionMigratesWithoutGhosts) {
    StoreTestFolder folder;
    Device to(folder.file("to"));
    std::string error;
    // The first version's file has no ghosts section. The ghost written here must be gone after
    // the import, which shows that a missing section counts as an empty one.
    ASSERT_TRUE(to.ghosts->write(5, ghostBytes(0.0f), error));
    const std::string v1 = R"({"format": "shoreline-save", "version": 1,
                              "settings": {"Money": 700, "Zamda CX-5": 1, "stage1": 2}})";
    ASSERT_TRUE(SaveTransfer::importSave(v1, *to.store, *to.ghosts, error)) << error;
    to.reopen();
    EXPECT_EQ(to.store->getInt("Money"), 700);
    EXPECT_EQ(to.store->getInt("stage1"), 2);
    EXPECT_TRUE(to.ghosts->levels().empty());
}
