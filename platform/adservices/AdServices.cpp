/*
 * Owns the two local ad services and the panel they share, and drives them from one input step.
 * Services open the panel through openPanel, and input later closes it, updates the view and runs
 * queued calls.
 */
#include "platform/adservices/AdServices.h"

#include "platform/adservices/AdPanelView.h"
#include "platform/adservices/LocalInterstitialService.h"
#include "platform/adservices/LocalRewardedVideoService.h"
#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"

AdServices::AdServices(Engine& engine)
    : EngineService(engine), video_(std::make_unique<LocalRewardedVideoService>(*this)),
      interstitial_(std::make_unique<LocalInterstitialService>(*this)) {
    const ContentReader& content = engine.content();
    const std::string file = "settings/ads.json";
    std::string text, error;
    const bool read = content.readText(file, text, error);
    // A failed read hands over null instead of text; a reported problem becomes a warning and
    // construction goes on.
    settings_ = AdSettings::fromText(read ? &text : nullptr, content.displayName(file), &settingsProblem_);
    if (!settingsProblem_.empty()) engine.log.warning("ads: " + settingsProblem_);
}

AdServices::~AdServices() = default;

RewardedVideoService& AdServices::rewardedVideo() {
    return *video_;
}
InterstitialService& AdServices::interstitial() {
    return *interstitial_;
}

double AdServices::now() const {
    return engine().clock.unscaledTime();
}

bool AdServices::openPanel(AdPanel::Kind kind, std::string label, double endsAt, ShowResult onTime,
                           AdPanel::Closed closed) {
    if (!panel_.open(kind, std::move(label), endsAt, onTime, std::move(closed))) return false;
    if (mode_ == Mode::Timed) {
        if (!view_) view_ = AdPanelView::build(engine(), panel_);
        // Refreshing at once shows the ad without waiting for the next input step.
        view_->refresh(now());
    }
    return true;
}

void AdServices::input() {
    panel_.update(now());
    // The view follows the panel's update, so an ad opened by a closing callback is already shown.
    if (AdPanelView* view = view_.get()) view->refresh(now());
    interstitial_->update();
    std::vector<std::function<void()>> due;
    // The queue is emptied before the calls run, so one queued during them waits for the next
    // step.
    due.swap(later_);
    for (auto& call : due)
        call();
}
