#include <cstdlib>

#include "base/base.h"

namespace {

// Test switch: AllocBytes lets `failSkip` calls succeed, then fails `failCount` calls.
int failSkip = 0;
int failCount = 0;

}  // namespace

void* AllocBytes(size_t size) {
    if (failCount > 0) {
        if (failSkip > 0) {
            --failSkip;
        } else {
            --failCount;
            return nullptr;
        }
    }
    // malloc(0) may return null, which would read as a failure.
    return std::malloc(size == 0 ? 1 : size);
}

void FailNextAllocations(int skip, int count) {
    failSkip = skip < 0 ? 0 : skip;
    failCount = count < 0 ? 0 : count;
}
