/*
 * Ties the game-flow behaviour classes to the strings under which the registry knows them. Scene
 * data picks a component by such a string, as the "component": "TiltOption" entry in that class's
 * example shows, so a changed string breaks the data that uses it.
 */
#include "flow/register.h"

#include "flow/Boundaries.h"
#include "flow/EffectSynching.h"
#include "flow/EnvironmentDontDestroy.h"
#include "flow/GameManager.h"
#include "flow/GameMenuManager.h"
#include "flow/GameOverReason.h"
#include "flow/GamePlayControl.h"
#include "flow/GhostOption.h"
#include "flow/LevelRecord.h"
#include "flow/LoadingPercentage.h"
#include "flow/LoadingPercentage1.h"
#include "flow/LoadingPercentage2.h"
#include "flow/Menu.h"
#include "flow/Menu1.h"
#include "flow/OptionsPanel.h"
#include "flow/SaveOption.h"
#include "flow/StarRow.h"
#include "flow/TaptoContinue.h"
#include "flow/TiltOption.h"
#include "flow/TriggerGameOver.h"
#include "flow/TriggerGameOverBoat.h"
#include "flow/loading_script.h"
#include "flow/movetonext.h"
#include "flow/musicandsound.h"
#include "flow/takeScreenShot.h"
#include "flow/testmanager.h"
#include "flow/total_money.h"

// A new behaviour needs its header included above, because add is a template over the class, and
// its own line here.
void registerFlow(Registry& r) {
    r.add<Menu>("Menu");
    r.add<GameMenuManager>("GameMenuManager");
    r.add<Menu1>("Menu1");
    r.add<OptionsPanel>("OptionsPanel");
    r.add<loading_script>("loading_script");
    r.add<TaptoContinue>("TaptoContinue");
    // The three LoadingPercentage classes differ only in the last character of their names, and a
    // string paired with the wrong one of them would still compile.
    r.add<LoadingPercentage1>("LoadingPercentage1");
    r.add<LoadingPercentage>("LoadingPercentage");
    r.add<LoadingPercentage2>("LoadingPercentage2");
    r.add<movetonext>("movetonext");
    r.add<GamePlayControl>("GamePlayControl");
    r.add<LevelRecord>("LevelRecord");
    r.add<GhostOption>("GhostOption");
    r.add<TiltOption>("TiltOption");
    r.add<SaveOption>("SaveOption");
    r.add<StarRow>("StarRow");
    r.add<GameOverReason>("GameOverReason");
    // The two triggers offer the same operation but judge contacts differently, this one by tag
    // and the boat's by name, so scene data cannot swap them freely.
    r.add<TriggerGameOver>("TriggerGameOver");
    r.add<TriggerGameOverBoat>("TriggerGameOverBoat");
    r.add<Boundaries>("Boundaries");
    r.add<GameManager>("GameManager");
    r.add<testmanager>("testmanager");
    r.add<EnvironmentDontDestroy>("EnvironmentDontDestroy");
    r.add<EffectSynching>("EffectSynching");
    r.add<total_money>("total_money");
    r.add<musicandsound>("musicandsound");
    r.add<takeScreenShot>("takeScreenShot");
}
