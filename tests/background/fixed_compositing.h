/*
 * Replaces the installed compositing with one giving a fixed answer and puts the previous one back
 * on destruction, so nested scopes have to end in reverse order.
 */
#pragma once

// A desktop whose compositing the test chooses; installed for the life of the object.

#include "platform/compositing.h"

class TFixedCompositing : public TCompositing {
public:
    explicit TFixedCompositing(bool composited) : FComposited(composited) {}
    bool WindowsComposited() const override { return FComposited; }

private:
    bool FComposited;
};

class TScopedCompositing {
public:
    explicit TScopedCompositing(bool composited)
        : FPrevious(InstallCompositing(std::make_shared<TFixedCompositing>(composited))) {}
    ~TScopedCompositing() { InstallCompositing(FPrevious); }
    TScopedCompositing(const TScopedCompositing&) = delete;
    TScopedCompositing& operator=(const TScopedCompositing&) = delete;

private:
    // Shared ownership keeps the replaced object alive until it is installed again.
    std::shared_ptr<const TCompositing> FPrevious;
};
