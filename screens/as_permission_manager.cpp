/*
 * Turns a permission set into platform names through one table and puts those names to the
 * service. A check requests nothing, and a request leaves the list of the last check alone.
 */
#include "as_permission_manager.h"

#include "base/exception.h"

TAsPermissionManager::TAsPermissionManager(std::shared_ptr<TPermissionService> service,
                                           TPermissionNameTable names)
    : FService(std::move(service)), FNames(std::move(names)) {
    if (!FService)
        throw TException(QStringLiteral("No permission service"));
}

bool TAsPermissionManager::CheckPermissionsGranted(TAsPermissions permissions) {
    // Stored whole before the loop, so PermissionList() also holds the names after a refused one.
    FPermissionList = PermissionNames(permissions, FNames);
    for (const QString& name : FPermissionList) {
        if (!FService->IsGranted(name))
            return false;
    }
    return true;
}

void TAsPermissionManager::RequestPermissions(TAsPermissions permissions) {
    const QStringList names = PermissionNames(permissions, FNames);
    if (!names.isEmpty())
        FService->Request(names);
}
