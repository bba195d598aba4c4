#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

void AnimationCurve::sample(float time, float* out) const {
    const int n = components();
    const std::size_t keys = times.size();
    if (keys == 0) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    // The first key after `time`.
    const std::size_t after =
        static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    if (after == 0 || after == keys || property.kind == AnimatedKind::Bool) {
        const std::size_t at = after == 0 ? 0 : after - 1;
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(at * n), n, out);
        return;
    }
    const std::size_t before = after - 1;
    const float span = times[after] - times[before];
    const float t = span > 0.0f ? (time - times[before]) / span : 1.0f;
    const float* a = values.data() + before * n;
    const float* b = values.data() + after * n;
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

float AnimationClip::clipTime(double playedTime) const {
    if (length <= 0.0f) return 0.0f;
    if (!loop) return static_cast<float>(std::min(playedTime, static_cast<double>(length)));
    return static_cast<float>(std::fmod(playedTime, static_cast<double>(length)));
}

float AnimationClip::normalizedTime(double playedTime) const {
    if (length <= 0.0f) return 1.0f;
    return static_cast<float>(playedTime / length);
}

void AnimationClip::dueEvents(double from, double to, bool includeFrom,
                              std::vector<const AnimationEvent*>& out) const {
    if (to < from) return;
    // Both ends move by the same tolerance, so that a time that a sum of frame times misses by rounding
    // counts as reached, and still once: one advance's `to` is the next one's `from`.
    const double lo = from + timeTolerance, hi = to + timeTolerance;
    for (const AnimationEvent& e : events) {
        double at = e.time;
        if (loop && length > 0.0f) {
            // The first pass of the event after `lo` (never before its first pass).
            const double pass = std::max(0.0, std::floor((lo - e.time) / length));
            at = e.time + pass * length;
            if (at <= lo && !(includeFrom && at >= from)) at += length;
        }
        const bool passed = includeFrom ? (at >= from && at <= hi) : (at > lo && at <= hi);
        if (passed) out.push_back(&e);
    }
}
