/*
 * Puts the mission text of the running level scene into the Text on its own object and, where
 * wanted, lets a TypeWriter reveal it. The work is split over two steps whose order matters:
 * onCreate finds the TypeWriter and switches it off, then onStart writes the text and switches it
 * on. The scene's index in SceneManager selects the text, so the table must keep the order of the
 * scenes.
 */
#include "missions/MissionObjectiveText.h"

#include "platform/core/ContentCheck.h"

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"

#include <array>

namespace {
// The mission texts of the level scenes 1 to 42, as the player reads them (blanks included).
// clang-format off
constexpr std::array<const char*, 42> missionTexts = {
    "Learn to drive Vehicle and Move through Check Points to the final Destination. my level velk", // 1
    "Explore Beautiful Beach follow check points", // 2
    "Be a Beach Parking Manager! Take Keys from Customers and park their cars in Parking lot !!", // 3
    "Go On the tour of the Beach to Check if there is any problem", // 4
    "you are mechanic , someone,s needs your help, kindly go and fix his car", // 5
    "Go On the tour of the Beach to Check if there is any problem Follow check points", // 6
    "Due to high Temperature, Sun Stroke to one of the girl here on the beach, Go and transfer her to the hospital", // 7
    "There's been a terrible accident at the beach. Locate it & find a way over follow checkpoints to reach your destination", // 8
    "Do a short Patrol of the beach and see if there any causality on beach", // 9
    "Go On the tour of the Beach to Check if there is any problem Follow check points", // 10
    "Explore Beautiful Beach follow check points", // 11
    "Be a Beach Parking Manager! Take Keys from Customers and park their cars in Parking lot", // 12
    "Training course on JetSki !!", // 13
    "A guy is stuck in the sea, Go and rescue him ASAP", // 14
    "That's it for the day. We need to take Jet Ski for repairs at island !!", // 15
    "A girl fell down due to dehydration and fell down go and pick and drop her to hotel", // 16
    "A Fire in Tower, Go & Rescue people and bring them to Hospital Tent", // 17
    "Due to high Temperature, Sun Stroke to one of the Boy here on the beach, Go and transfer her to the hospital", // 18
    "Drive in your Desert Hunter explore the beach with your driving skills", // 19
    "Find fuel for your Jeep follow the check points", // 20
    "Park your vehicle in parking lot follow check points", // 21
    "Go On the tour of the Beach to Check if there is any problem Follow check points !!", // 22
    "Be a Beach Parking Manager! Take Keys from Customers and park their cars in Parking", // 23
    "Explore Beautiful Beach follow check points", // 24
    "There is a light tower in the middle of the sea, Visitors would love to visit that place, Steer the boat to that place and then back", // 25
    "There is an island in the mid of the sea tourists want to explore that point", // 26
    "There is rain and the visitors want to have party on the sea boat, go and perform your duty", // 27
    "Learn to drive Vehicle and Move through Check Points to the final Destination", // 28
    "Explore Beautiful Beach follow check points", // 29
    "Be a Beach Parking Manager! Take Keys from Customers and park their cars in Parking lot", // 30
    "Drive in your Desert Safari explore the beach with your driving skills", // 31
    "Find fuel for your Jeep follow the check points !!", // 32
    "Be a Beach Parking Manager! Take Keys from Customers and park the Jeep in Parking lot ", // 33
    "Fire in camp at beach, go Quickly and Extenguish it", // 34
    " A fire On Tower. Go quickly and extinguish the fire ASAP", // 35
    "A fire due to smoking in Medical Camp. Go quickly and extinguish the fire ASAP ", // 36
    "An accident occurs in the mid of the sea! Follow the checkpoints, Go & locate the area", // 37
    "Drive throughout beach and park your boat at sea shore  ", // 38
    "A guy was drowning in the sea, he has been rescued for now but need medical assistance, Go Pick him up and drop him at the beach's medical Team ", // 39
    "Manage your Beach, Customers pouring in, Park their Cars in the parking Lot ", // 40
    "Its raining go and check if all is alright on the beach", // 41
    "That's it for the day. We need to take we need to take your car at mechanical workshop", // 42
};
// clang-format on
} // namespace

void MissionObjectiveText::describe(Describer& d) {
    d.field("myscript", myscript);
}

// Gives the text for a scene index counted from 1, or nullptr when the table has none: 1 reads
// entry 0, 42 reads entry 41, and 0 or 43 gives nullptr. The strings are literals, so the pointer
// stays valid for the whole run and the caller must not free it.
const char* MissionObjectiveText::missionText(int sceneIndex) {
    // The bound follows the table's declared size. Raising that size without adding a text would
    // leave a null entry at the end, which callers would treat like an index outside the table.
    if (sceneIndex < 1 || sceneIndex > static_cast<int>(missionTexts.size())) return nullptr;
    return missionTexts[static_cast<std::size_t>(sceneIndex - 1)];
}

void MissionObjectiveText::onCreate() {
    // The scene's value of myscript serves as a switch: left empty, there is no typing effect, and
    // a TypeWriter on the object is not touched.
    if (!myscript) return;
    // The reference is then replaced by the TypeWriter on this object, even if the scene pointed
    // at another one. When none is found it becomes null, and onStart skips the effect.
    myscript = object().get<TypeWriter>();
    if (!myscript) {
        logWarning(object().path() +
                   ": MissionObjectiveText: no TypeWriter on this object; the text shows whole");
        return;
    }
    // Held off until onStart has written the mission text, so that the effect does not begin on
    // the text the widget was saved with.
    myscript->setEnabled(false);
}

void MissionObjectiveText::onStart() {
    // A scene outside the table leaves the widget's own text in place, and so does an object
    // without a Text, which checkContent reports.
    if (const char* text = missionText(engine().service<SceneManager>().activeIndex()))
        if (Text* widget = object().get<Text>()) widget->text = text;
    // Comes after the text is set, and also runs when the scene has no mission text, so the
    // TypeWriter is not left switched off.
    if (myscript) myscript->setEnabled(true);
}

void MissionObjectiveText::checkContent(ContentCheck& check) {
    if (!object().get<Text>()) check.report(*this, "", "no Text on its object to show the mission text");
    // Reported only if the effect was asked for; an empty myscript without a TypeWriter is a valid
    // set-up.
    if (myscript && !object().get<TypeWriter>())
        check.report(*this, "myscript",
                     "set, but its object carries no TypeWriter: the text would show whole");
}
