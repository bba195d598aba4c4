/*
 * Keeps one ad as plain state: open fills it, a skip marks it, and update ends it and reports the
 * result once.
 */
#include "platform/adservices/AdPanel.h"

bool AdPanel::open(Kind kind, std::string label, double endsAt, ShowResult onTime, Closed closed) {
    if (showing_) return false;
    showing_ = true;
    skipPressed_ = false;
    kind_ = kind;
    label_ = std::move(label);
    endsAt_ = endsAt;
    onTime_ = onTime;
    closed_ = std::move(closed);
    return true;
}

void AdPanel::update(double now) {
    if (!showing_) return;
    if (!skipPressed_ && now < endsAt_) return;
    // A press wins even when the time has run out by the same step.
    const ShowResult result = skipPressed_ ? ShowResult::Skipped : onTime_;
    showing_ = false;
    skipPressed_ = false;
    // The callback is moved out and the state cleared before the call, so an ad opened inside it
    // is neither refused nor wiped.
    Closed closed = std::move(closed_);
    closed_ = nullptr;
    if (closed) closed(result); // may open the panel again
}
