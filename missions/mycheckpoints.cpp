/*
 * Runs the course from one index, Current_check_point, into the list of children filled at start.
 * The armed child's report reaches checkpoint_cleared, which moves the index on and has setChild
 * rewrite armed flags and markers from it. driveGoal reads the same index to tell where to drive
 * next.
 */
#include "missions/mycheckpoints.h"

#include <fmt/format.h>

#include "missions/CheckPoints.h"
#include "missions/Subcheckpoint.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"

static const glm::vec4 pureGreen{0.0f, 1.0f, 0.0f, 1.0f};

void mycheckpoints::describe(Describer& d) {
    d.field("Current_check_point", Current_check_point);
    d.field("Lenght_of_childs", Lenght_of_childs);
    d.field("mychildsObjs", mychildsObjs);
    d.field("greenMaterial", greenMaterial);
    d.field("RedMaterial", RedMaterial);
    d.field("checkPointsIcons", checkPointsIcons);
    d.field("check_point_take_sound", check_point_take_sound);
    d.field("myaudio", myaudio);
    d.operation("checkpoint_cleared", &mycheckpoints::checkpoint_cleared);
}

void mycheckpoints::checkContent(ContentCheck& check) {
    const std::size_t children = object().childCount();
    // Icons are paired with children by index, so a count that differs leaves children without an
    // icon or icons without a child.
    if (checkPointsIcons.size() != children)
        check.report(*this, "checkPointsIcons",
                     fmt::format("{} icons for {} children", checkPointsIcons.size(), children));
    for (const SceneObject* child : object().children()) {
        if (!child->get<Subcheckpoint>())
            check.report(*this, "", child->path() + " carries no Subcheckpoint");
        if (!CheckPoints::markerOf(child)) check.report(*this, "", child->path() + " has no marker mesh");
    }
}

bool mycheckpoints::driveGoal(DriveGoal& goal) const {
    // After the last pass the index equals the number of children: a finished course of three has
    // index 3 and gives no goal.
    if (Current_check_point < 0 || Current_check_point >= static_cast<int>(mychildsObjs.size())) return false;
    const SceneObject* child = mychildsObjs[static_cast<std::size_t>(Current_check_point)].get();
    if (!child || !child->activeInHierarchy()) return false;
    for (const auto& b : child->behaviours()) {
        const auto* source = dynamic_cast<const DriveGoalSource*>(b.get());
        // The first enabled goal source on the child decides, even when it answers false; the
        // drive-through goal below is then not tried. A mid-level child gets a goal in no other
        // way, as the test below refuses it.
        if (source && b->isActiveAndEnabled()) return source->driveGoal(goal);
    }
    const Subcheckpoint* sub = child->get<Subcheckpoint>();
    if (!sub || !sub->Checkpointcleared_bool || sub->Mid_Level_Checkpoint) return false;
    goal = DriveGoal::at(*child, triggerRadius(*child, 2.0f));
    return true;
}

void mycheckpoints::onStart() {
    myaudio = Ref<AudioSource>(object().get<AudioSource>());
    check_point_take_sound = engine().service<Audio>().clip("checkpointclip");
    Current_check_point = 0;
    Lenght_of_childs = static_cast<int>(object().childCount());
    mychildsObjs.assign(static_cast<std::size_t>(Lenght_of_childs), Ref<SceneObject>());
    for (int i = 0; i < Lenght_of_childs; ++i) {
        mychildsObjs[i] = Ref<SceneObject>(object().child(static_cast<std::size_t>(i)));
        // Arming by position overwrites the flags the scene gave the children, so a course starts
        // at child 0.
        setChild(i, i == 0);
    }
}

void mycheckpoints::setChild(int index, bool armed) {
    SceneObject* child = mychildsObjs[index].get();
    // An empty slot is skipped but stays in the list, so the other children keep their index and
    // their icon.
    if (!child) return;
    if (Subcheckpoint* sub = child->get<Subcheckpoint>()) sub->Checkpointcleared_bool = armed;
    if (Renderer* marker = CheckPoints::markerOf(child))
        marker->setMaterial(armed ? greenMaterial : RedMaterial);
    // Just arming touches an icon, so those of later children keep their own colour until their
    // turn. The size test comes first because the icon list can be shorter than the list of
    // children.
    if (armed && index < static_cast<int>(checkPointsIcons.size()) && checkPointsIcons[index])
        if (Image* image = checkPointsIcons[index]->get<Image>()) image->color = pureGreen;
}

void mycheckpoints::checkpoint_cleared() {
    if (Current_check_point >= static_cast<int>(mychildsObjs.size())) {
        logWarning(fmt::format("{}: checkpoint_cleared after every checkpoint was cleared", object().path()));
        return;
    }
    if (myaudio) myaudio->playOneShot(check_point_take_sound);
    const int cleared = Current_check_point;
    // The index moves before the loop, so the loop arms the next child. With three children,
    // clearing child 0 hides icon 0 and arms child 1; clearing child 2 makes the index 3, which
    // matches no child, and all end disarmed.
    ++Current_check_point;
    if (cleared < static_cast<int>(checkPointsIcons.size()) && checkPointsIcons[cleared])
        checkPointsIcons[cleared]->setActive(false);
    for (int j = 0; j < Lenght_of_childs && j < static_cast<int>(mychildsObjs.size()); ++j)
        setChild(j, j == Current_check_point);
}
