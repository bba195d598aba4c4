/*
 * Adds in 64 bits and only then clamps to the 32-bit range, so 2147483600 + 100 gives 2147483647.
 */
#include "flow/Coins.h"

#include <limits>

int32_t addCoins(int32_t balance, int64_t amount) {
    const int64_t sum = static_cast<int64_t>(balance) + amount;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}
