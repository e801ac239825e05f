#include "desktop_permission_service.h"

// The hand-held build replaces this file with one that answers through Android's service
// and selects AndroidPermissionNames().

const TPermissionNameTable& PlatformPermissionNames() {
    return DesktopPermissionNames();
}

std::shared_ptr<TPermissionService> PlatformPermissionService() {
    return std::make_shared<TDesktopPermissionService>();
}
