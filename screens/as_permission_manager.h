#pragma once

#include "platform/permission_service.h"

#include <QStringList>
#include <memory>

// Checks and requests toolkit permissions through the platform's permission service, by
// the platform names the table gives each member.
class TAsPermissionManager {
public:
    explicit TAsPermissionManager(
        std::shared_ptr<TPermissionService> service = PlatformPermissionService(),
        TPermissionNameTable names = PlatformPermissionNames());

    // False at the first platform name not granted; true when all are, or there are none.
    bool CheckPermissionsGranted(TAsPermissions permissions);
    // Asks for the platform names of `permissions`; nothing is asked when there are none.
    void RequestPermissions(TAsPermissions permissions);

    // The names of the last check.
    const QStringList& PermissionList() const { return FPermissionList; }

private:
    std::shared_ptr<TPermissionService> FService;
    TPermissionNameTable FNames;
    QStringList FPermissionList;
};
