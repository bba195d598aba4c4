#include "flow/LoadingPercentage.h"

std::shared_ptr<AsyncLoad> LoadingPercentage::async;
