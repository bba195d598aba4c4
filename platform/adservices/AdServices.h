// AdServices: the engine's two ad services and the local implementations behind them. No ad network is
// reachable, so ads are played by the engine itself: they become ready some time after the service is
// initialised, and showing one puts the full-screen AdPanel over the game until it is skipped or its time
// is up.
//
//     AdServices& ads = engine.service<AdServices>();
//     ads.rewardedVideo().initialize(ads.settings().rewardedVideoGameId, false);
//     ads.interstitial().initialize(ads.settings().interstitialAppId);
//
// Two modes:
//   Scripted (the default: tests, the scenario runner, headless runs): the script decides. An ad is ready,
//            and an interstitial load completes, exactly while setScriptedReady(true) holds; a show closes in
//            the next input step and reports the result last given to setScriptedResult (finished unless
//            said otherwise), or skipped if the panel's skip button was pressed.
//   Timed (the windowed app): ads are ready `readyDelaySeconds` of real time after initialising and after
//            each show; a show lasts `adSeconds` and reports finished unless skipped. The panel is drawn by
//            an AdPanelView: widgets over the whole screen with a countdown and a Close button.
// Results, load completions and failures are delivered in this service's input step (step 3 of a frame).
//
// The ids that the game's controllers pass to the services come from settings() (AdSettings: the file
// content/settings/ads.json and its environment overrides), never from constants in code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/adservices/AdPanel.h"
#include "platform/adservices/AdSettings.h"
#include "platform/adservices/InterstitialService.h"
#include "platform/adservices/RewardedVideoService.h"
#include "platform/core/EngineService.h"
#include "platform/core/Ref.h"

class LocalRewardedVideoService;
class LocalInterstitialService;
class AdPanelView;

class AdServices : public EngineService {
public:
    enum class Mode { Scripted, Timed };

    explicit AdServices(Engine& engine);

    int order() const override { return ServiceOrder::ads; }
    ~AdServices() override;

    RewardedVideoService& rewardedVideo();
    InterstitialService& interstitial();
    /** The same services, with what they were asked (for tests and the runner). */
    LocalRewardedVideoService& localRewardedVideo() { return *video_; }
    LocalInterstitialService& localInterstitial() { return *interstitial_; }

    const AdSettings& settings() const { return settings_; }
    void setSettings(const AdSettings& settings) { settings_ = settings; }
    /** What was wrong with the settings file, or empty. */
    const std::string& settingsProblem() const { return settingsProblem_; }

    Mode mode() const { return mode_; }
    void setMode(Mode mode) { mode_ = mode; }
    void setScriptedReady(bool ready) { scriptedReady_ = ready; }
    bool scriptedReady() const { return scriptedReady_; }
    void setScriptedResult(ShowResult result) { scriptedResult_ = result; }
    ShowResult scriptedResult() const { return scriptedResult_; }

    AdPanel& panel() { return panel_; }
    const AdPanel& panel() const { return panel_; }
    /** The widgets of the panel (timed mode, once an ad has shown), or nullptr. */
    AdPanelView* panelView() const { return view_.get(); }

    // ---- Used by the local services ----
    /** Real seconds since the engine started. */
    double now() const;
    /** Opens the panel (see AdPanel::open) and, in timed mode, shows its widgets. */
    bool openPanel(AdPanel::Kind kind, std::string label, double endsAt, ShowResult onTime,
                   AdPanel::Closed closed);
    /** Runs `call` in the next input step. */
    void later(std::function<void()> call) { later_.push_back(std::move(call)); }

    void input() override;

private:
    AdSettings settings_;
    std::string settingsProblem_;
    Mode mode_ = Mode::Scripted;
    bool scriptedReady_ = false;
    ShowResult scriptedResult_ = ShowResult::Finished;
    AdPanel panel_;
    Ref<AdPanelView> view_;
    std::vector<std::function<void()>> later_;
    std::unique_ptr<LocalRewardedVideoService> video_;
    std::unique_ptr<LocalInterstitialService> interstitial_;
};
