#pragma once

#include "compositing.h"

// The running desktop's answer. On X11 windows are composed while a compositing manager
// owns the screen's _NET_WM_CM_S<n> selection; it is asked each time, since one can start
// or stop while the program runs. Every other platform (Wayland, a hand-held, the
// offscreen one) composes always.
class TDesktopCompositing : public TCompositing {
public:
    bool WindowsComposited() const override;
};
