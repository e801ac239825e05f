#pragma once

#include <memory>

// Whether the desktop composes windows, so that a see-through window shows what lies below
// it. Where nothing composes them (an X11 window manager without a compositor, a bare X
// server), the see-through parts of a translucent window come out black or grey.
class TCompositing {
public:
    virtual ~TCompositing() = default;

    virtual bool WindowsComposited() const = 0;
};

// The installed answer; the desktop's own (TDesktopCompositing) while none is installed.
std::shared_ptr<const TCompositing> Compositing();
// Installs `compositing` (null brings back the desktop's own) and returns the one it
// replaces.
std::shared_ptr<const TCompositing>
InstallCompositing(std::shared_ptr<const TCompositing> compositing);
