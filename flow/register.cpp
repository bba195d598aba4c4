#include "flow/register.h"

void registerFlow(Registry&) {}
