// Progress: the player's stored progress and the rules on it, in one place for every game folder.
//
// The stored keys' names, the coin balance (additions saturate, they never wrap), the level reward rule,
// the level count and the sound setting. It holds no behaviour and reads and writes only the stored
// settings, so the level flow, the ad controller, the front end and the missions all sit above it.
//
//     Progress progress(store);
//     progress.addCoins(1000);                                 // a watched video pays
//     const bool paid = progress.payLevelReward(page, levelInt, 500);   // the first clear only
//     progress.noteLevelCompleted(sceneIndex);
//     std::string text = progress.levelsCompletedText();       // "7/42"
#pragma once

#include <cstdint>
#include <string>

class StoredSettings;

/** The names of the stored keys, exactly as they are saved on the player's device. */
struct ProgressKeys {
    static constexpr const char* money = "Money";
    static constexpr const char* levelsCompleted = "Levels_completed";
    static constexpr const char* levelSelected = "level_selected";
    static constexpr const char* musicBool = "musicbool";
    /** 1 once the first-run defaults have been written. */
    static constexpr const char* done = "done";
    /** 1 after the hub's unlock-all action. */
    static constexpr const char* unlockAll = "Unlockall";
    /** The vehicle browser's chosen vehicle (1-based) and its open vehicles and levels. */
    static constexpr const char* car = "Car";
    static constexpr const char* unlockedLevels = "UnlockedLevels";
    static constexpr const char* unlockedCars = "UnlockedCars";
    /** 1: the simple main menu opens on its play panel. */
    static constexpr const char* playPanel = "PlayPanel";
    /** The model every player owns from the first start. */
    static constexpr const char* startingModel = "Zamda CX-5";
    // The player's options (the options screen, the windowed app); never written: the defaults.
    /** Music and effects volume in percent, 0 to 100 (default 100). */
    static constexpr const char* optMusicVolume = "OptMusicVolume";
    static constexpr const char* optEffectsVolume = "OptEffectsVolume";
    /** 0 low, 1 high (default). */
    static constexpr const char* optQuality = "RenderQuality";
    /** Frames per second at most: 30 or 60 (default). */
    static constexpr const char* optFrameRate = "OptFrameRate";
    /** The controls a level starts with: 1 buttons (default), 2 the steering wheel, 3 tilt. */
    static constexpr const char* optControlMode = "OptControlMode";
    /**
     * The key that says whether a vehicle model is owned: the model's scene-object name itself. Players'
     * purchases are saved under it, so a model must never be renamed.
     */
    static std::string ownershipKey(const std::string& modelName) { return modelName; }
    /** "stage1" ... "stage14": the highest level cleared on page p is stored under stageKey(p). */
    static std::string stageKey(int page);

    // Keys of the game's own beyond the level flow, each under a prefix no other key uses.
    /** "Best.time.N": the best time of level scene N in milliseconds of game time (0: never cleared). */
    static std::string bestTimeKey(int sceneIndex);
    /** "Best.stars.N": the most stars level scene N has earned, 0 to 3. */
    static std::string bestStarsKey(int sceneIndex);
    /** 1: the ghost of the best run is not shown; 0 (never written): it is. */
    static constexpr const char* ghostOff = "Ghost.off";
    /** How strongly tilting the phone steers, in percent (never written: 100; read within 25..400). */
    static constexpr const char* tiltSensitivity = "TiltSensitivity";
    static constexpr int tiltSensitivityDefault = 100;
    static constexpr int tiltSensitivityMin = 25;
    static constexpr int tiltSensitivityMax = 400;
};

/** The stored tilt sensitivity in percent, held within its range ("TiltSensitivity", 100 unless set). */
int tiltSensitivityPercent(const StoredSettings& store);

/** `balance` + `amount`, held within the range of a stored value (so a reward near the limit saturates). */
int32_t addCoins(int32_t balance, int64_t amount);

class Progress {
public:
    /** Levels in the game: 14 pages of 3. */
    static constexpr int levelCount = 42;
    static constexpr int pageCount = 14;
    static constexpr int levelsPerPage = 3;

    explicit Progress(StoredSettings& store) : store_(store) {}

    int coins() const;
    /** Adds `amount` (negative to spend) to the balance, saturating at the stored value's range. */
    void addCoins(int64_t amount);
    int levelsCompleted() const;
    /** "N/42": the levels-completed count as the HUD panels show it. */
    std::string levelsCompletedText() const;
    /** The page (0...13) the player chose, as stored; it may be out of range on a damaged store. */
    int selectedPage() const;
    static bool isPage(int page) { return page >= 0 && page < pageCount; }
    /** The page of level scene `sceneIndex` (1...42): (index - 1) div 3. */
    static int pageOfScene(int sceneIndex) { return (sceneIndex - 1) / levelsPerPage; }
    /** The level of its page (1...3) that scene `sceneIndex` is: its `level_int`. */
    static int levelOfScene(int sceneIndex) { return (sceneIndex - 1) % levelsPerPage + 1; }
    int stage(int page) const;

    /**
     * The reward rule of a cleared level: when the page's stage is below `levelInt`, pays `reward` coins
     * and raises the stage to `levelInt`; returns whether it paid. A page out of range pays nothing.
     */
    bool payLevelReward(int page, int levelInt, int reward);
    /** Raises the page's stage to `levelInt` when it is below, paying nothing; returns whether it rose. */
    bool raiseStage(int page, int levelInt);
    /** "Levels_completed" rises to `sceneIndex` when it is below it. */
    void noteLevelCompleted(int sceneIndex);

    /** Records the page a level was started from ("level_selected"). */
    void selectPage(int page);

    // ---- Vehicle models ----
    /** The stored ownership value of a model (1 owned, 0 locked; other values are never written). */
    int ownership(const std::string& modelName) const;
    /** Owned: the ownership key reads exactly 1. */
    bool owns(const std::string& modelName) const { return ownership(modelName) == 1; }
    void setOwned(const std::string& modelName);
    enum class Purchase { Bought, AlreadyOwned, NotEnoughCoins };
    /**
     * Buys a model for `price` coins: refused while the balance is below the price; a model already owned
     * is not paid for again. Only a purchase that goes through writes anything: the ownership key, then
     * the balance (saturating).
     */
    Purchase buyModel(const std::string& modelName, int price);

    /** The hub's start: "musicbool" = 1 and "done" = 1 on the very first start, and the starting model
     * owned on every start. */
    void writeHubDefaults();
    /** The vehicle browser's defaults: one open level and one open vehicle when nothing was written. */
    void writeBrowserDefaults();

    /** The sound setting: on while "musicbool" reads 1, off for any other value. */
    bool soundOn() const;
    /** The listener volume the sound setting asks for: 1 when on, 0 when off. */
    float soundVolume() const { return soundOn() ? 1.0f : 0.0f; }
    void setSoundOn(bool on);

private:
    StoredSettings& store_;
};
