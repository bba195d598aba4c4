// Coin arithmetic on the stored balance: a balance never wraps, it stops at the largest stored value.
#pragma once

#include <cstdint>

/** `balance` + `amount`, held within the range of a stored value (so a reward near the limit saturates). */
int32_t addCoins(int32_t balance, int64_t amount);
