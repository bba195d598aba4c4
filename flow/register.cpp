#include "flow/register.h"

#include "flow/GameMenuManager.h"
#include "flow/LoadingPercentage.h"
#include "flow/LoadingPercentage1.h"
#include "flow/LoadingPercentage2.h"
#include "flow/Menu.h"
#include "flow/Menu1.h"
#include "flow/TaptoContinue.h"
#include "flow/loading_script.h"
#include "flow/movetonext.h"

void registerFlow(Registry& r) {
    r.add<Menu>("Menu");
    r.add<GameMenuManager>("GameMenuManager");
    r.add<Menu1>("Menu1");
    r.add<loading_script>("loading_script");
    r.add<TaptoContinue>("TaptoContinue");
    r.add<LoadingPercentage1>("LoadingPercentage1");
    r.add<LoadingPercentage>("LoadingPercentage");
    r.add<LoadingPercentage2>("LoadingPercentage2");
    r.add<movetonext>("movetonext");
}
