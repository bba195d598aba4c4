/*
 * Polls the load that watched returns and writes its progress as text; a subclass follows another
 * load by overriding watched.
 */
#include "flow/LoadingPercentage1.h"

#include "flow/TaptoContinue.h"
#include "platform/ui/Image.h"

#include <cmath>
#include <fmt/format.h>

void LoadingPercentage1::describe(Describer& d) {
    d.field("Fill_Amount", Fill_Amount);
    d.field("_MyText", _MyText);
}

std::string LoadingPercentage1::percentText(float progress) {
    // In single precision, as the progress itself is: 0.29 shows "29%", not "28%".
    const float percent = progress * 100.0f;
    // Rounding down keeps 0.999 at "99%", so the display does not claim completion early.
    return fmt::format("{}%", static_cast<int>(std::floor(percent)));
}

void LoadingPercentage1::onStart() {
    Fill_Amount = 0.0f;
    if (_MyText) _MyText->text = "0%";
    if (const Image* image = object().get<Image>()) Fill_Amount = image->fillAmount;
}

void LoadingPercentage1::onFrame() {
    const std::shared_ptr<AsyncLoad>& load = watched();
    // With no pending load the last text stays, at first the "0%" from onStart.
    if (!load) return;
    Fill_Amount = load->progress();
    if (_MyText) _MyText->text = percentText(Fill_Amount);
}

const std::shared_ptr<AsyncLoad>& LoadingPercentage1::watched() const {
    return TaptoContinue::async1(engine());
}
