/*
 * Checks the level in the running scene by reading its objects and casting rays, without driving
 * it, and separately judges the result of a finished playtest. checkLevel looks at the level HUD
 * first, then finds the vehicle, whose kind decides what has to lie under the goals and which
 * route check follows. The goal list is built once and shared by the goal, course and shore
 * checks. Findings go to the caller's problem list as lines of text, and both entry points return
 * how many they added. A missing or unusable vehicle ends checkLevel early, because the later
 * checks depend on it.
 */
#include "game/LevelCheck.h"

#include "flow/GamePlayControl.h"
#include "flow/LevelRecord.h"
#include "game/Playtest.h"
#include "game/ShoreCheck.h"
#include "missions/CheckPoints.h"
#include "missions/DestinationScript.h"
#include "missions/LevelClear.h"
#include "missions/MissionObjectiveText.h"
#include "missions/mycheckpoints.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"
#include "progress/Progress.h"
#include "vehicles/JetSki.h"
#include "vehicles/PlayerControl.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace {
/** Height above every goal from which the rays start, and how far down they look. */
constexpr float rayStart = 80.0f;
// From 80 above the goal, a ray of 200 ends 120 below it, so ground further down counts as none.
constexpr float rayLength = 200.0f;
/** Room a zone leaves around the vehicle on each side. */
constexpr float zoneMargin = 1.0f;
/** Spacing of the samples along a water course. */
constexpr float courseStep = 5.0f;
/** Most samples along one leg of a course (2 km at the spacing above). */
constexpr int maxCourseSamples = 400;

// Holds references only, so the engine, file name and list must outlive it. The count is kept
// apart from the list's size because the caller's list may already hold earlier findings.
struct Checker {
    Engine& engine;
    const std::string& file;
    std::vector<std::string>& problems;
    int broken = 0;

    void report(const std::string& path, const std::string& what, const std::string& problem) {
        problems.push_back(fmt::format("{}: {}: {}: {}", file, path, what, problem));
        ++broken;
    }
};

/** The vehicle's extent on the ground plane (x across, y along), from the boxes of its colliders. */
glm::vec2 footprint(const SceneObject& vehicle) {
    // Grows one rectangle around every solid box in the vehicle's subtree. Triggers are left out
    // since they do not block anything. A vehicle without a solid box yields a size of zero.
    std::vector<SceneObject*> parts;
    const_cast<SceneObject&>(vehicle).collectSubtree(parts);
    glm::vec2 lo(0.0f), hi(0.0f);
    bool any = false;
    for (SceneObject* part : parts)
        for (const auto& b : part->behaviours())
            if (const auto* box = dynamic_cast<const BoxCollider*>(b.get()); box && !box->isTrigger) {
                glm::vec3 at = box->center;
                // Sums the local positions up the parent chain and stops before the vehicle
                // itself, so where the vehicle stands does not enter the result.
                for (const SceneObject* o = part; o && o != &vehicle; o = o->parent())
                    at += o->transform.localPosition();
                const glm::vec2 half(box->size.x / 2.0f, box->size.z / 2.0f);
                const glm::vec2 c(at.x, at.z);
                // The first box sets the bounds instead of being merged with the initial zeros,
                // which would otherwise pull the origin into the rectangle.
                lo = any ? glm::min(lo, c - half) : c - half;
                hi = any ? glm::max(hi, c + half) : c + half;
                any = true;
            }
    return hi - lo;
}

/** Whether the level's vehicle is a water craft, and its floor height when it is. */
struct VehicleKind {
    bool road = false;
    bool water = false;
    // Meaningful only when water is set; it stays 0 for a road vehicle.
    float minY = 0.0f;
    glm::vec2 size{0.0f};
};

// The two flags are found independently. If both are set, the callers treat the vehicle as a water
// craft: water is tested first for goals, and the shore check is skipped.
VehicleKind kindOf(const SceneObject& vehicle) {
    VehicleKind k;
    k.road = vehicle.getInChildren<VehicleController>(true) != nullptr;
    if (const JetSki* craft = vehicle.getInChildren<JetSki>(true)) {
        k.water = true;
        k.minY = craft->minY;
    }
    k.size = footprint(vehicle);
    return k;
}

/** The goals of the level in course order: the checkpoint chains, the sequences, then the destinations. */
std::vector<SceneObject*> courseOf(Engine& engine, const PlayerControl& setup) {
    // The order matters, because checkCourseOverWater takes each pair of neighbours in this list
    // as one leg of the route. Empty checkpoint references are skipped, and nothing removes a goal
    // that is listed twice.
    std::vector<SceneObject*> goals;
    std::vector<CheckPoints*> chains;
    engine.findAll(chains, true);
    for (CheckPoints* c : chains)
        for (const Ref<SceneObject>& cp : c->checkPoints)
            if (cp) goals.push_back(cp.get());
    std::vector<mycheckpoints*> sequences;
    engine.findAll(sequences, true);
    for (mycheckpoints* s : sequences)
        for (SceneObject* child : s->object().children())
            goals.push_back(child);
    // Only direct children of the setup object that carry a DestinationScript count; its other
    // children are not goals.
    for (SceneObject* child : setup.object().children())
        if (child->get<DestinationScript>()) goals.push_back(child);
    return goals;
}

// Checks the settings on the level HUD. With no controller there is nothing more to read, so it
// stops; with several it reports the count and goes on with the first.
void checkController(Checker& c, int sceneIndex) {
    std::vector<GamePlayControl*> controls;
    c.engine.findAll(controls, true);
    if (controls.size() != 1) {
        c.report("/", "GamePlayControl", fmt::format("{} in the level, not one", controls.size()));
        if (controls.empty()) return;
    }
    const GamePlayControl& g = *controls.front();
    const std::string path = g.object().path();
    if (!g.menuManager || !g.gameplayPanel || !g.pausePanel || !g.gameOverPanel || !g.levelClearPanel)
        c.report(path, "GamePlayControl", "the level HUD's panel switcher and four panels are not all set");
    // The number check below is skipped for scene 0 and for a negative index.
    const int expected = Progress::levelOfScene(sceneIndex);
    if (sceneIndex >= 1 && g.level_int != expected)
        c.report(
            path, "GamePlayControl.level_int",
            fmt::format("{} in scene {}, which is level {} of its page", g.level_int, sceneIndex, expected));
    if (g.LevelPrice <= 0) c.report(path, "GamePlayControl.LevelPrice", "must be more than 0");
    if (g.timedLevel && !(g.levelTime > 0.0f))
        c.report(path, "GamePlayControl.levelTime", "a timed level needs a countdown above 0");
    // The comparisons below are written as negated conditions so that a NaN time is reported too.
    // Equal times for two and three stars pass.
    const LevelRecord* record = g.object().get<LevelRecord>();
    if (!record)
        c.report(path, "LevelRecord", "the level HUD keeps no best time and stars");
    else if (!(record->threeStarTime > 0.0f) || !(record->twoStarTime >= record->threeStarTime))
        c.report(
            path, "LevelRecord",
            fmt::format("star times {} s (two) and {} s (three): both above 0, the third star's no longer; "
                        "tools/levelgen/levelgen.py --times sets them",
                        record->twoStarTime, record->threeStarTime));
    std::vector<MissionObjectiveText*> briefings;
    c.engine.findAll(briefings, true);
    if (briefings.empty() || !briefings.front()->object().get<Text>())
        c.report(path, "MissionObjectiveText", "the level has no mission briefing on a text");
}

// Casts a ray straight down through the goal and judges what it hits by tag. The water level is
// used only for a water craft.
void checkGoal(Checker& c, const SceneObject& goal, const VehicleKind& kind, float waterLevel) {
    PhysicsWorld& physics = c.engine.service<PhysicsWorld>();
    const glm::vec3 p = goal.transform.position();
    RaycastHit hit;
    const bool met = physics.raycast({p.x, p.y + rayStart, p.z}, {0, -1, 0}, rayLength, hit);
    const std::string where = goal.path();
    if (!met) {
        c.report(where, "goal", "nothing under it: no ground and no water");
        return;
    }
    const std::string what = hit.object ? hit.object->path() : std::string("a collider");
    if (kind.water) {
        const bool water = hit.object && hit.object->compareTag("Water");
        // Terrain counts as deep when its depth below the water level exceeds minY. With water at
        // 0 and minY 1, a bed at -3 passes (3 > 1) and one at -0.5 does not.
        const bool deep = water || (hit.object && hit.object->compareTag("Terrain") &&
                                    waterLevel - hit.point.y > kind.minY);
        if (!deep)
            c.report(where, "goal",
                     fmt::format("{} under it at {:.1f}, not water deeper than the craft's minY {}", what,
                                 hit.point.y, kind.minY));
    } else if (!hit.object || !hit.object->compareTag("Terrain")) {
        // Anything other than terrain met first by the ray, such as an object above the goal, ends
        // up here.
        c.report(where, "goal", fmt::format("inside or under {}, not on the ground", what));
    } else if (std::fabs(p.y - hit.point.y) > 3.0f) {
        c.report(where, "goal",
                 fmt::format("{:.1f} above the ground at {:.1f}: out of the vehicle's reach",
                             p.y - hit.point.y, hit.point.y));
    }
}

// Follows the straight line from the start through the goals in list order and tests points
// between them. The goals themselves are left to checkGoal.
void checkCourseOverWater(Checker& c, const glm::vec3& start, const std::vector<SceneObject*>& goals,
                          const VehicleKind& kind, float waterLevel) {
    PhysicsWorld& physics = c.engine.service<PhysicsWorld>();
    glm::vec3 from = start;
    for (const SceneObject* goal : goals) {
        const glm::vec3 to = goal->transform.position();
        const float length = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
        // At most maxCourseSamples a leg: a goal far away is sampled more sparsely, never counted past an
        // int.
        const double wanted = std::isfinite(length) ? static_cast<double>(length) / courseStep : 0.0;
        // A leg of 23 gives 4.6, cut to 4, so points at 1/4, 1/2 and 3/4 are tested, 5.75 apart. A
        // leg shorter than 10 gives 1 and has no point between its ends; a length that is not
        // finite does the same. A leg of 4000 is held to 400 samples, 10 apart.
        const int samples = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(maxCourseSamples)));
        for (int s = 1; s < samples; ++s) {
            const glm::vec3 at = from + (to - from) * (static_cast<float>(s) / static_cast<float>(samples));
            RaycastHit hit;
            // A point with nothing under it is passed over here, unlike in checkGoal, where a miss
            // is a finding.
            if (!physics.raycast({at.x, waterLevel + rayStart, at.z}, {0, -1, 0}, rayLength, hit)) continue;
            const bool water = hit.object && hit.object->compareTag("Water");
            if (!water &&
                !(hit.object && hit.object->compareTag("Terrain") && waterLevel - hit.point.y > kind.minY)) {
                c.report(goal->path(), "course",
                         fmt::format("the way to it crosses {} at ({:.0f}, {:.0f}), {:.1f} below the water",
                                     hit.object ? hit.object->path() : std::string("a collider"), at.x, at.z,
                                     waterLevel - hit.point.y));
                // One finding per leg is enough; the next leg is still checked, starting from this
                // goal.
                break;
            }
        }
        from = to;
    }
}

void checkZones(Checker& c, const VehicleKind& kind) {
    std::vector<LevelClear*> zones;
    c.engine.findAll(zones, true);
    // Half the longer side is used, so that the zone is wide enough whichever way the vehicle is
    // turned along its axes.
    const float vehicleHalf = 0.5f * std::max(kind.size.x, kind.size.y);
    for (const LevelClear* zone : zones) {
        const BoxCollider* box = zone->object().get<BoxCollider>();
        if (!box || !box->isTrigger) {
            c.report(zone->object().path(), "LevelClear", "the zone has no trigger box");
            continue;
        }
        // The box size is in local units, so it is scaled to world size; the absolute value keeps
        // a mirrored zone from coming out negative. The narrower side decides.
        const glm::vec3 scale = zone->object().transform.lossyScale();
        const float half =
            0.5f * std::min(std::fabs(box->size.x * scale.x), std::fabs(box->size.z * scale.z));
        // A vehicle 2 by 5 has a half length of 2.5 and needs a half width of 3.5, a zone 7
        // across. A box of 4 scaled by 2 is 8 across and passes.
        if (half < vehicleHalf + zoneMargin)
            c.report(zone->object().path(), "LevelClear",
                     fmt::format("a zone {:.1f} across for a vehicle {:.1f} long: it needs {:.1f}",
                                 2.0f * half, 2.0f * vehicleHalf, 2.0f * (vehicleHalf + zoneMargin)));
    }
}
} // namespace

// Expects the level to be the active scene already. Returns the number of findings, including
// those of the shore check.
int checkLevel(Engine& engine, const std::string& file, std::vector<std::string>& problems) {
    Checker c{engine, file, problems};
    checkController(c, engine.service<SceneManager>().activeIndex());
    std::vector<PlayerControl*> setups;
    engine.findAll(setups, true);
    if (setups.size() != 1) {
        c.report("/", "PlayerControl", fmt::format("{} in the level, not one", setups.size()));
        return c.broken;
    }
    const PlayerControl& setup = *setups.front();
    // Only the first template is examined; further entries of playerCar are not checked.
    const SceneObject* vehicle = setup.playerCar.empty() ? nullptr : setup.playerCar.front().get();
    if (!vehicle) {
        c.report(setup.object().path(), "PlayerControl.playerCar", "no vehicle template");
        return c.broken;
    }
    const VehicleKind kind = kindOf(*vehicle);
    if (!kind.road && !kind.water) {
        c.report(setup.object().path(), "PlayerControl.playerCar",
                 "the first template is neither a road vehicle nor a water craft");
        return c.broken;
    }
    // Has to come before the goal and course checks, whose raycasts query this physics world.
    engine.service<PhysicsWorld>().sync();
    const SceneObject* ocean = engine.findActiveByName("ocean");
    // Without an active object named "ocean" the water level is taken as 0.
    const float waterLevel = ocean ? ocean->transform.position().y : 0.0f;
    const std::vector<SceneObject*> goals = courseOf(engine, setup);
    for (const SceneObject* goal : goals)
        checkGoal(c, *goal, kind, waterLevel);
    if (kind.water && setup.playerPosition)
        checkCourseOverWater(c, setup.playerPosition->transform.position(), goals, kind, waterLevel);
    // checkShore writes to the problem list itself, so its count is added here instead of going
    // through report.
    if (kind.road && !kind.water)
        c.broken += checkShore(engine, file, *vehicle, setup.playerPosition.get(), goals, problems);
    checkZones(c, kind);
    return c.broken;
}

// Returns 0 only for a cleared run with three stars; otherwise adds exactly one line and returns
// 1. A run that was not cleared is reported with its failure text, whatever its star count.
int checkAutopilotStars(const PlaytestResult& run, const std::string& file,
                        std::vector<std::string>& problems) {
    if (run.cleared && run.stars == 3) return 0;
    problems.push_back(
        run.cleared
            ? fmt::format(
                  "{}: /LevelHud: LevelRecord: the autopilot's steady drive took {:.1f} s for {} star{}, "
                  "not three; tools/levelgen/levelgen.py --times sets the star times from the playtest",
                  file, run.recordedTime, run.stars, run.stars == 1 ? "" : "s")
            : fmt::format("{}: the autopilot does not clear the level, so its stars cannot be checked: {}",
                          file, run.failure));
    return 1;
}
