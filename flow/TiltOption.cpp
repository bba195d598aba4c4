/*
 * Cycles a stored percentage through a fixed list of steps and writes it to the label. The value
 * is not cached here, so the label is rebuilt from the store on enable, on start and after each
 * press.
 */
#include "flow/TiltOption.h"

#include <fmt/format.h>

#include "platform/core/StoredSettings.h"
#include "progress/Progress.h"

namespace {
constexpr int kSteps[] = {50, 75, 100, 150, 200};
} // namespace

void TiltOption::describe(Describer& d) {
    d.field("label", label);
    d.operation("Next", &TiltOption::Next);
}

void TiltOption::onEnable() {
    refresh();
}

void TiltOption::onStart() {
    refresh();
}

int TiltOption::nextStep(int percent) {
    // Relies on kSteps ascending: 100 gives 150, an in-between 120 also gives 150, and 200 finds
    // no larger step and wraps to 50.
    for (int step : kSteps)
        if (step > percent) return step;
    return kSteps[0];
}

int TiltOption::sensitivity() const {
    return tiltSensitivityPercent(store());
}

void TiltOption::Next() {
    store().setInt(ProgressKeys::tiltSensitivity, nextStep(sensitivity()));
    refresh();
}

void TiltOption::refresh() {
    if (Text* t = label.get()) t->text = fmt::format("{} %", sensitivity());
}
