/*
 * Checks that leave the calling function early. They are macros because the return and __func__
 * must belong to the caller, which a helper function could not provide.
 */
#pragma once
// Guards for values that come from files, the network or other subsystems:
// each logs one line naming the function and returns a failure value instead
// of letting a bad index become undefined behaviour.

#include "platform/Log.h"

// Both arguments are evaluated once and widened to long long, so a signed index is not turned
// unsigned by an unsigned size: with size 10, -1 is refused and 0 to 9 pass. A size of 0 refuses
// every index. The do/while wrapper makes the macro a single statement, usable in an if without
// braces.
#define TM_FAIL_INDEX_V(index, size, retval)                                                                           \
    do {                                                                                                               \
        long long tmIdx_ = static_cast<long long>(index);                                                              \
        long long tmSize_ = static_cast<long long>(size);                                                              \
        if (tmIdx_ < 0 || tmIdx_ >= tmSize_) {                                                                         \
            ::platform::DebugPrintf(                                                                                   \
                "%s() - WARNING: index %s = %lld out of range 0..%lld\n", __func__, #index, tmIdx_, tmSize_ - 1);      \
            return retval;                                                                                             \
        }                                                                                                              \
    } while (0)

// The empty last argument leaves a bare return, for functions that return void.
#define TM_FAIL_INDEX(index, size) TM_FAIL_INDEX_V(index, size, )

// A true cond is the failure, the reverse of an assert. The message is printed through %s, so
// percent signs in it stay literal.
#define TM_FAIL_COND_V_MSG(cond, retval, msg)                                                                          \
    do {                                                                                                               \
        if (cond) {                                                                                                    \
            ::platform::DebugPrintf("%s() - %s\n", __func__, msg);                                                     \
            return retval;                                                                                             \
        }                                                                                                              \
    } while (0)
