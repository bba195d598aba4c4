/*
 * Checks what the game asks of the system around it, records the accepted requests and, when
 * windowed, carries them out. Screenshots wait in a queue until writePendingScreenshots() runs
 * with a frame reader set, while frame captures are written at once; both go through writeFrame().
 * Focus changes are only stored when they arrive and reach behaviours in input(). Browser launches
 * leave child processes behind, which endOfFrame() and the destructor collect.
 */
#include "platform/device/Device.h"

#include "platform/core/Engine.h"
#include "platform/device/PngWriter.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// POSIX leaves this declaration to the program; launchBrowser() passes it on so that the child
// inherits the environment.
extern char** environ;

Device::Device(Engine& engine) : EngineService(engine) {}

// WNOHANG keeps shutdown from waiting for a launcher that is still running.
Device::~Device() {
    for (int pid : launchers_)
        waitpid(pid, nullptr, WNOHANG);
}

void Device::setScreenSize(int width, int height) {
    if (width < 1 || height < 1) {
        engine().log.warning(fmt::format("device: screen size {}x{} refused", width, height));
        return;
    }
    width_ = width;
    height_ = height;
}

void Device::setSafeInsets(ScreenInsets insets) {
    insets.left = std::max(insets.left, 0);
    insets.right = std::max(insets.right, 0);
    insets.top = std::max(insets.top, 0);
    insets.bottom = std::max(insets.bottom, 0);
    safeInsets_ = insets;
}

void Device::setFocused(bool focused) {
    focused_ = focused;
}

void Device::input() {
    // States are compared, not counted: focus lost and regained between two input steps calls
    // nobody.
    if (focused_ == focusHeard_) return;
    focusHeard_ = focused_;
    focusListeners_.clear();
    engine().findAll<Behaviour>(focusListeners_);
    // Collected first: a listener may activate or destroy objects while it hears the change.
    for (Behaviour* b : focusListeners_)
        if (b->isActiveAndEnabled() && !b->isDestroying()) b->onFocusChanged(focused_);
    // Drops the pointers, so none outlives its behaviour here, but keeps the vector's capacity for
    // the next change.
    focusListeners_.clear();
}

bool Device::isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool Device::writeFrame(const std::string& path, int width, int height, const char* unreadable,
                        std::string& error) {
    std::vector<std::uint8_t> rgba;
    if (!frameReader_(width, height, rgba)) {
        error = unreadable + path;
        return false;
    }
    return PngWriter::write(path, width, height, rgba, PngWriter::Rows::BottomUp, &error);
}

bool Device::captureScreenshot(const std::string& fileName, int superSize) {
    if (!isPlainFileName(fileName)) {
        engine().log.warning("device: screenshot name \"" + fileName + "\" refused: not a plain file name");
        return false;
    }
    const int factor = superSize < 1 ? 1 : superSize;
    // The size is fixed now, so a later resize does not alter it: 1280 x 720 with superSize 3 asks
    // for 3840 x 2160.
    ScreenshotRequest request{fileName, width_ * factor, height_ * factor};
    screenshots_.push_back(request);
    if (windowed_) pending_.push_back(std::move(request));
    return true;
}

int Device::writePendingScreenshots() {
    // Without a reader the queue stays as it is, and its requests wait for a later call.
    if (!frameReader_) return 0;
    int written = 0;
    std::vector<ScreenshotRequest> requests;
    // Emptied before writing, so a picture that fails is logged and not tried again.
    requests.swap(pending_);
    for (const ScreenshotRequest& r : requests) {
        std::string why;
        const std::string path = screenshotFolder_ + "/" + r.file;
        if (!writeFrame(path, r.width, r.height, "could not read the screen for ", why)) {
            engine().log.warning("device: " + why);
            continue;
        }
        engine().log.info("device: screenshot written to " + path);
        ++written;
    }
    return written;
}

bool Device::captureFrame(const std::string& name, std::string& error) {
    if (!isPlainFileName(name)) {
        error = fmt::format("capture name \"{}\" refused: not a plain file name", name);
        return false;
    }
    // Recorded before any reading, so a name whose write fails still appears in captures().
    captures_.push_back(name);
    if (!frameReader_) return true;
    const std::string file = name.ends_with(".png") ? name : name + ".png";
    const std::string path = captureFolder_ + "/" + file;
    if (!writeFrame(path, width_, height_, "could not read the frame back for ", error)) return false;
    engine().log.info("capture written to " + path);
    return true;
}

bool Device::isWebAddress(const std::string& address) {
    std::string lower;
    for (char c : address.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t rest = 0;
    if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else
        return false;
    if (address.size() == rest) return false;
    // Spaces and control characters never belong in an address.
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Device::openUrl(const std::string& address) {
    if (!isWebAddress(address)) {
        engine().log.warning("device: refused to open \"" + address +
                             "\": only http and https addresses open");
        return false;
    }
    // Recorded before the launch, so it stays listed even if the browser cannot be started.
    openedUrls_.push_back(address);
    if (windowed_) return launchBrowser(address);
    return true;
}

bool Device::launchBrowser(const std::string& address) {
#ifdef __EMSCRIPTEN__
    // In a browser the address opens in a new tab of that browser.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, address.c_str());
    return true;
#else
    // Started directly: the address is one argument of xdg-open and never passes through a shell.
    std::string program = "xdg-open";
    // argv needs writable characters, hence the local copies.
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Returns an error number, 0 on success; success means only that the launcher started.
    const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed) {
        engine().log.warning("device: cannot start xdg-open to open " + address);
        return false;
    }
    launchers_.push_back(pid);
    return true;
#endif
}

void Device::endOfFrame() {
    for (std::size_t i = 0; i < launchers_.size();) {
        // 0 means still running; a process id (finished) or -1 (nothing to collect) removes the
        // entry.
        if (waitpid(launchers_[i], nullptr, WNOHANG) != 0) {
            // The last entry fills the gap and i stays, so that entry is checked next: {10, 11,
            // 12} with 10 finished becomes {12, 11}.
            launchers_[i] = launchers_.back();
            launchers_.pop_back();
        } else {
            ++i;
        }
    }
}
