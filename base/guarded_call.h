#pragma once

#include "base/exception.h"

#include <utility>

// Runs code reached from the event loop, where nothing may throw: what it raises is
// dropped.
template <typename Call> void CallDroppingErrors(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (...) {
        // Dropped: the caller has nobody to report it to.
    }
}

// Runs `call`; whatever it raises reaches `onError` as a TException, so every kind of
// error takes the same path. What `onError` itself raises is not caught.
template <typename Call, typename OnError>
void CallReportingErrors(Call&& call, OnError&& onError) {
    try {
        std::forward<Call>(call)();
    } catch (const TException& error) {
        std::forward<OnError>(onError)(error);
    } catch (...) {
        std::forward<OnError>(onError)(CaughtException());
    }
}
