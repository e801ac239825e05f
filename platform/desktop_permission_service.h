#pragma once

#include "permission_service.h"

// Systems without run-time permissions: everything is granted, nothing is requested.
class TDesktopPermissionService : public TPermissionService {
public:
    bool IsGranted(const QString&) override { return true; }
    void Request(const QStringList&) override {}
};
