// AnimationClip: what one state of an animator plays: curves of keyed property values and animation events.
//
// A curve keys one property of one target object (AnimatedProperty.h) at times in seconds; between keys the
// value is interpolated linearly, a flag steps (it holds the value of the last key passed); before the first
// key the curve holds the first value, after the last key the last value. A looping clip wraps its time at
// its length; a clip that doesn't loop holds its last pose. An animation event calls an operation by name
// on the behaviours of the animator's object when the playing time passes it.
//
//     "clip": {"length": 0.25, "curves": [
//         {"path": "Panel", "property": "scale", "keys": [[0, [0, 0, 1]], [0.25, [1, 1, 1]]]}],
//      "events": [{"time": 0.25, "operation": "ShowDone"}]}
#pragma once

#include <string>
#include <vector>

#include "platform/anim/AnimatedProperty.h"
#include "platform/core/Describer.h"

struct AnimationCurve {
    /** Target object by path from the animator's object; "" is that object itself. */
    std::string path;
    AnimatedProperty property;
    /** Key times in seconds, ascending. */
    std::vector<float> times;
    /** componentsOf(property.kind) numbers per key. */
    std::vector<float> values;

    int components() const { return componentsOf(property.kind); }
    /** The curve's value at `time` into `out` (components() numbers). */
    void sample(float time, float* out) const;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string operation;
    /** The argument given to the operation (kind None: no argument). */
    OpArg argument;
};

class AnimationClip {
public:
    /** Seconds by which a time counts as reached early (frame times summed in floating point). */
    static constexpr double timeTolerance = 1e-6;

    float length = 0.0f;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;

    /** The time within the clip at `playedTime` seconds since the state began (wrapped or held). */
    float clipTime(double playedTime) const;
    /** Played time over length; 1 for a clip of no length. */
    float normalizedTime(double playedTime) const;
    /** True once a clip that doesn't loop has played to its end: its pose no longer changes. */
    bool finished(double playedTime) const { return !loop && playedTime >= length; }
    /**
     * Appends the events whose time the playing time passed while going from `from` to `to` seconds: each
     * event at most once, in clip order; `includeFrom` counts an event sitting exactly at `from` (the
     * first advance of a state).
     */
    void dueEvents(double from, double to, bool includeFrom, std::vector<const AnimationEvent*>& out) const;
};
