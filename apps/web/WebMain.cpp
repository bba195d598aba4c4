// The browser's entry point: the page's animation frames drive the game (see WebApp.h).
#include <emscripten.h>

#include "apps/web/WebApp.h"

extern "C" {
// The page's test helpers reach the app through the handle it announced (Module.shorelineApp).
EMSCRIPTEN_KEEPALIVE const char* shorelineProbe(WebApp* app, const char* script) {
    return app->probe(script).c_str();
}
EMSCRIPTEN_KEEPALIVE const char* shorelinePosition(WebApp* app, const char* object) {
    return app->position(object).c_str();
}
EMSCRIPTEN_KEEPALIVE const char* shorelineScreenPoint(WebApp* app, const char* object) {
    return app->screenPoint(object).c_str();
}
EMSCRIPTEN_KEEPALIVE const char* shorelineScreenRect(WebApp* app, const char* object) {
    return app->screenRect(object).c_str();
}
EMSCRIPTEN_KEEPALIVE double shorelineFrameCostMs(WebApp* app) {
    return app->frameCostMs();
}
EMSCRIPTEN_KEEPALIVE double shorelineSavesDone(WebApp* app) {
    return static_cast<double>(app->savesDone());
}
EMSCRIPTEN_KEEPALIVE double shorelineSavesFailed(WebApp* app) {
    return static_cast<double>(app->savesFailed());
}
EMSCRIPTEN_KEEPALIVE void shorelineFlushSave(WebApp* app) {
    app->flushSave();
}
EMSCRIPTEN_KEEPALIVE void shorelineHandOver(WebApp* app) {
    app->handOver();
}
EMSCRIPTEN_KEEPALIVE int shorelineSaving(WebApp* app) {
    return app->saving() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int shorelineImportSave(WebApp* app, const char* path) {
    return app->importSaveFile(path) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void shorelineSafeArea(WebApp* app, int left, int right, int top, int bottom) {
    app->setSafeArea(left, right, top, bottom);
}
EMSCRIPTEN_KEEPALIVE void shorelineTilt(WebApp* app, double beta, double gamma, double screenAngle) {
    app->tiltReading(beta, gamma, screenAngle);
}
}

int main() {
    // With simulate_infinite_loop the call never returns, so `app` lives as long as the page.
    WebApp app;
    emscripten_set_main_loop_arg(WebApp::step, &app, 0, true);
    return 0;
}
