/*
 * Converts show results to their texts and back.
 */
#include "platform/adservices/RewardedVideoService.h"

const char* showResultName(ShowResult result) {
    switch (result) {
    case ShowResult::Failed:
        return "failed";
    case ShowResult::Skipped:
        return "skipped";
    case ShowResult::Finished:
        return "finished";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

bool showResultFromName(std::string_view name, ShowResult& out) {
    // Comparing against showResultName() keeps both directions in step; the match is exact, and
    // `out` is untouched when nothing fits.
    for (ShowResult r : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished})
        if (name == showResultName(r)) {
            out = r;
            return true;
        }
    return false;
}
