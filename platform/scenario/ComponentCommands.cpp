/*
 * Switches components on and off from scenario lines and checks their presence, live particle
 * count and draw order. Each handler finds its object by the first word and works on what that
 * object carries now. A component or material that a check needs but does not find raises
 * ScenarioError, whereas a value that differs raises ScenarioFailure; only expect component treats
 * absence as an ordinary answer.
 */
#include "platform/scenario/ComponentCommands.h"

#include <fmt/format.h>

#include "platform/core/SceneObject.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/scenario/ScenarioRunner.h"

using Args = ScenarioRunner::Args;

/** The first live component of `type` on `o`, or nullptr (no error, unlike the runner's findComponent). */
static Behaviour* componentOf(const SceneObject& o, const std::string& type) {
    // A component already marked for destruction can still be in the list, so it is passed over; a
    // second one of the same type further on is still found.
    for (const auto& b : o.behaviours())
        if (!b->isDestroying() && b->typeName() == type) return b.get();
    return nullptr;
}

static void expectComponent(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 3, 3);
    SceneObject& o = r.findObject(a[0]);
    const bool wanted = ScenarioRunner::parseBool(a[2]);
    // Uses componentOf because absence may be just what the line expects; findComponent would end
    // the check with an error.
    const bool has = componentOf(o, a[1]) != nullptr;
    if (has != wanted)
        throw ScenarioFailure(fmt::format("expected {} {} a {}, got {}", o.path(),
                                          wanted ? "to carry" : "not to carry", a[1], has ? "one" : "none"));
}

static void enableCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 3, 3);
    SceneObject& o = r.findObject(a[0]);
    // The switch set here is the component's own; the object's activity is left alone.
    r.findComponent(o, a[1]).setEnabled(ScenarioRunner::parseBool(a[2]));
}

static void expectParticles(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 3);
    SceneObject& o = r.findObject(a[0]);
    const ParticleEffect* effect = o.get<ParticleEffect>();
    if (!effect) throw ScenarioError(fmt::format("{} has no ParticleEffect", o.path()));
    const int low = ScenarioRunner::parseInt(a[1]);
    // -1 marks a missing MAX, and the test below applies the upper bound only when it is 0 or
    // more.
    const int high = a.size() > 2 ? ScenarioRunner::parseInt(a[2]) : -1;
    // A signed type keeps the comparisons with the int bounds free of unsigned conversion.
    const auto count = static_cast<long long>(effect->particleCount());
    // Both bounds are inclusive: with 10 20, counts of 10 and 20 pass and 25 fails, while with 10
    // alone 25 passes.
    if (count < low || (high >= 0 && count > high))
        throw ScenarioFailure(
            fmt::format("expected {} particles on {}, got {}",
                        high >= 0 ? fmt::format("{} to {}", low, high) : fmt::format("{} or more", low),
                        o.path(), count));
}

static void expectDrawQueue(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 2);
    SceneObject& o = r.findObject(a[0]);
    const Renderer* renderer = o.get<Renderer>();
    if (!renderer) throw ScenarioError(fmt::format("{} has no renderer", o.path()));
    // Must come before the read of renderQueue, which goes through this pointer.
    if (!renderer->sharedMaterial())
        throw ScenarioError(fmt::format("{}: its renderer has no material", o.path()));
    const int wanted = ScenarioRunner::parseInt(a[1]);
    const int actual = renderer->sharedMaterial()->renderQueue;
    if (actual != wanted)
        throw ScenarioFailure(fmt::format("expected draw order {} on {}, got {}", wanted, o.path(), actual));
}

void registerComponentCommands(ScenarioRunner& runner) {
    runner.addCommand("enable", "enable OBJECT TYPE true|false", enableCommand);
    runner.addExpectation("component", "expect component OBJECT TYPE true|false", expectComponent);
    runner.addExpectation("particles", "expect particles OBJECT MIN [MAX]", expectParticles);
    runner.addExpectation("drawqueue", "expect drawqueue OBJECT VALUE", expectDrawQueue);
}
