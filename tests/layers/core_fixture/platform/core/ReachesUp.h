// A core header that reaches up the layers: the include check must refuse both includes below Engine.h.
#pragma once

#include "platform/content/ContentFolder.h"
#include "platform/core/Engine.h"
#include "platform/store/SqliteSettings.h"
