#include "flow/LoadingPercentage2.h"

std::shared_ptr<AsyncLoad> LoadingPercentage2::async;
