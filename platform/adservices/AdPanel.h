// AdPanel: the full-screen panel that the local ad services put over the game while an ad shows. It carries
// a skip button (skip()) and a timer; when it closes, the ad that opened it hears how it ended: skipped when
// the button was pressed, otherwise what the time running out means (finished for a watched video). Only one
// ad shows at a time.
//
// The panel is state of the ad services, shown by an AdPanelView in timed mode and read by tests and the
// runner; it closes only in the ad services' input step, so an ad's result always arrives as a call on the
// game loop during a frame.
//
//     const AdPanel& panel = engine.service<AdServices>().panel();
//     if (panel.showing()) label->text = fmt::format("{} {:.0f}", panel.label(), panel.secondsLeft(now));
#pragma once

#include <functional>
#include <string>

#include "platform/adservices/RewardedVideoService.h"

class AdPanel {
public:
    enum class Kind { RewardedVideo, Interstitial };

    bool showing() const { return showing_; }
    Kind kind() const { return kind_; }
    /** The placement (or "default") of a video, the ad unit id of an interstitial. */
    const std::string& label() const { return label_; }
    double secondsLeft(double now) const { return showing_ && now < endsAt_ ? endsAt_ - now : 0.0; }

    /** The skip button: the ad ends, reporting skipped, in the next input step. */
    void skip() {
        if (showing_) skipPressed_ = true;
    }

    // ---- Used by the ad services ----
    using Closed = std::function<void(ShowResult)>;
    /** Shows an ad until `endsAt` (real seconds), which then reports `onTime`; false when one already shows.
     */
    bool open(Kind kind, std::string label, double endsAt, ShowResult onTime, Closed closed);
    /** Closes the panel when it is due; the ad's `closed` call runs here. */
    void update(double now);

private:
    bool showing_ = false;
    bool skipPressed_ = false;
    Kind kind_ = Kind::RewardedVideo;
    std::string label_;
    double endsAt_ = 0.0;
    ShowResult onTime_ = ShowResult::Finished;
    Closed closed_;
};
