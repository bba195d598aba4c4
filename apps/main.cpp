// The shoreline executable: placeholder entry until the runner lands.
#include "platform/runtime/Engine.h"

int main() {
    Engine engine;
    engine.runFrame(1.0f / 60.0f);
    return 0;
}
