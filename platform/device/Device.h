// Device: what the game asks of the phone or desktop around it: the screen size, screenshots, opening a web
// address in the system browser, moving the save to and from a file (where the app offers it), the activity
// indicator, and ending the app.
//
//     Device& device = engine.service<Device>();
//     std::string name =
//         fmt::format("ScreenShot-{}X{}-{}.png", device.screenWidth(), device.screenHeight(), n);
//     device.captureScreenshot(name, 3);               // a picture at three times the screen resolution
//     device.openUrl("https://example.org/store");  // http and https only; anything else is refused
//     device.setActivityIndicatorStyle(ActivityIndicatorStyle::Large);
//     device.startActivityIndicator();
//
// Headless (tests, the scenario runner) nothing leaves the process: screenshot requests, opened addresses,
// the indicator and a quit request are recorded for the caller to read, and the screen is 1280 x 720 unless
// set. Windowed, an address is handed to `xdg-open` as one argument, started directly without a shell, and a
// screenshot is written as a PNG file into the screenshot folder once the frame has been drawn (the window
// lends the device a way to read its pixels back and calls writePendingScreenshots()).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/EngineService.h"

class Behaviour;

enum class ActivityIndicatorStyle { Large, InversedLarge, Small, InversedSmall };

struct ScreenshotRequest {
    std::string file;
    int width = 0;
    int height = 0;
};

/** Pixels in from each edge of the screen. */
struct ScreenInsets {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

class Device : public EngineService {
public:
    explicit Device(Engine& engine);
    int order() const override { return ServiceOrder::device; }
    ~Device() override;

    /** Windowed runs act on the outside world; headless ones (the default) only record. */
    void setWindowed(bool on) { windowed_ = on; }
    bool windowed() const { return windowed_; }
    /**
     * A desktop (a keyboard, a mouse or a game controller, and a window of its own) rather than a phone:
     * there Escape and a controller's Start open the game's pause panel instead of the phone's back action.
     * Headless runs are phones unless told otherwise.
     */
    void setDesktop(bool on) { desktop_ = on; }
    bool desktop() const { return desktop_; }

    // ---- Display preferences (the player's options; a window applies them as they change) ----
    /** Low quality: no shadows, the 3D view drawn at a lower resolution. */
    void setLowQuality(bool low) { lowQuality_ = low; }
    bool lowQuality() const { return lowQuality_; }
    /** Frames per second at most (30 saves a battery, else 60); 0: what the app was started with. */
    void setFrameRate(int fps) { frameRate_ = fps == 30 ? 30 : fps == 0 ? 0 : 60; }
    int frameRate() const { return frameRate_; }

    // ---- Screen ----
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    /** Set by the window when it opens or changes size (or by a test); sizes below 1 are refused. */
    void setScreenSize(int width, int height);
    /**
     * The screen's safe area: how far in from each edge (in pixels) the notches and rounded corners of a
     * phone's screen reach. Canvases with `safeArea` keep their widgets within it. Negative values count as
     * 0.
     */
    void setSafeInsets(ScreenInsets insets);
    ScreenInsets safeInsets() const { return safeInsets_; }

    // ---- Screenshots ----
    /**
     * Asks for a picture of the screen at `superSize` times its resolution in each direction (1 when
     * `superSize` is below 1), saved under `fileName` in the screenshot folder. `fileName` is a plain file
     * name: one with a folder separator, or "." or "..", is refused (logged; false).
     */
    bool captureScreenshot(const std::string& fileName, int superSize = 1);
    /** Every accepted request so far, oldest first. */
    const std::vector<ScreenshotRequest>& screenshots() const { return screenshots_; }
    void setScreenshotFolder(std::string folder) { screenshotFolder_ = std::move(folder); }
    /** Reads back the drawn frame at `width` x `height` into RGBA pixels, bottom row first. */
    using FrameReader = std::function<bool(int width, int height, std::vector<std::uint8_t>& rgba)>;
    /**
     * Windowed: writes the pictures asked for since the last call through the frame reader (nothing without
     * one); returns how many were written.
     */
    int writePendingScreenshots();

    // ---- Frame captures (the scenario runner's `capture`) ----
    /**
     * Set by the window while it is open: how to read back the frame it last drew (screenshots and
     * captures both use it); empty when none.
     */
    void setFrameReader(FrameReader read) { frameReader_ = std::move(read); }
    /**
     * Records `name` and, when a window has drawn, writes its last frame as CAPTURE_FOLDER/NAME.png (".png"
     * added unless NAME has it); headless it only records the name, so scripts run the same both ways.
     * NAME must be a plain file name. False with the reason.
     */
    bool captureFrame(const std::string& name, std::string& error);
    /** Every name captured so far, oldest first. */
    const std::vector<std::string>& captures() const { return captures_; }
    void setCaptureFolder(std::string folder) { captureFolder_ = std::move(folder); }

    // ---- Web addresses ----
    /** Opens an http:// or https:// address in the system browser; any other address is refused (logged). */
    bool openUrl(const std::string& address);
    /** Every address opened so far, oldest first. */
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    /** True for an address that openUrl accepts. */
    static bool isWebAddress(const std::string& address);

    // ---- Moving the save (the options screen's Export save and Import save) ----
    /**
     * How the app hands the player's save out as a file and takes one in (the browser: a download and a file
     * picker); an app that sets none offers neither, and the options screen hides the two buttons.
     */
    struct SaveFiles {
        std::function<void()> exportSave;
        std::function<void()> importSave;
    };
    void setSaveFiles(SaveFiles files) { saveFiles_ = std::move(files); }
    bool offersSaveFiles() const { return saveFiles_.exportSave && saveFiles_.importSave; }
    /** Hands the save out (nothing where none is offered). */
    void exportSave() {
        if (saveFiles_.exportSave) saveFiles_.exportSave();
    }
    /** Asks for a save file to take in; the outcome arrives later, as a save message. */
    void importSave() {
        if (saveFiles_.importSave) saveFiles_.importSave();
    }
    /** What came of the last export or import, in words for the player; each new message counts up. */
    void setSaveMessage(std::string text) {
        saveMessage_ = std::move(text);
        ++saveMessages_;
    }
    const std::string& saveMessage() const { return saveMessage_; }
    std::uint64_t saveMessages() const { return saveMessages_; }

    // ---- Activity indicator ----
    void setActivityIndicatorStyle(ActivityIndicatorStyle style) { indicatorStyle_ = style; }
    ActivityIndicatorStyle activityIndicatorStyle() const { return indicatorStyle_; }
    void startActivityIndicator() { indicatorShown_ = true; }
    void stopActivityIndicator() { indicatorShown_ = false; }
    bool activityIndicatorShown() const { return indicatorShown_; }

    // ---- Focus ----
    /** Whether the app has the player's attention (the window focused, the app in front); true headless. */
    bool focused() const { return focused_; }
    /**
     * Set by the window (or a test) when focus changes. In the next input step every enabled behaviour on an
     * active object hears onFocusChanged once per change.
     */
    void setFocused(bool focused);

    // ---- Ending the app ----
    /** Asks the app to end; the app loop reads quitRequested() after the frame. */
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /** Delivers a focus change that arrived since the last frame. */
    void input() override;
    /** Collects browser launchers that have finished. */
    void endOfFrame() override;

private:
    bool launchBrowser(const std::string& address);
    /** A name without folders, and not "." or "..": screenshots and captures stay in their folder. */
    static bool isPlainFileName(const std::string& name);
    /** Reads the frame back at `width` x `height` and writes it as a PNG at `path`; false with the reason. */
    bool writeFrame(const std::string& path, int width, int height, const char* unreadable,
                    std::string& error);

    bool windowed_ = false;
    bool desktop_ = false;
    bool lowQuality_ = false;
    int frameRate_ = 0;
    int width_ = 1280;
    int height_ = 720;
    ScreenInsets safeInsets_;
    std::vector<ScreenshotRequest> screenshots_;
    std::vector<ScreenshotRequest> pending_;
    std::string screenshotFolder_ = ".";
    FrameReader frameReader_;
    std::vector<std::string> captures_;
    std::string captureFolder_ = ".";
    std::vector<std::string> openedUrls_;
    SaveFiles saveFiles_;
    std::string saveMessage_;
    std::uint64_t saveMessages_ = 0;
    std::vector<int> launchers_; // process ids of xdg-open runs not yet collected
    ActivityIndicatorStyle indicatorStyle_ = ActivityIndicatorStyle::Large;
    bool indicatorShown_ = false;
    bool quitRequested_ = false;
    bool focused_ = true;
    bool focusHeard_ = true; // the focus that behaviours last heard
    std::vector<Behaviour*> focusListeners_;
};
