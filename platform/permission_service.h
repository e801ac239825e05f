#pragma once

#include "as_permission.h"

#include <QStringList>
#include <array>
#include <memory>

// The platform's run-time permission service, by platform permission name. Desktop systems
// have none: there every name counts as granted and a request does nothing.
class TPermissionService {
public:
    virtual ~TPermissionService() = default;

    virtual bool IsGranted(const QString& name) = 0;
    // Returns at once; the platform shows its own prompts.
    virtual void Request(const QStringList& names) = 0;
};

// The platform permission names each member stands for, indexed by the member's value.
// Several names may stand for one member; a member with none needs no run-time permission.
using TPermissionNameTable = std::array<QStringList, AsPermissionCount>;

// The names of the members of `permissions`, in member order, each member's in table order.
QStringList PermissionNames(TAsPermissions permissions, const TPermissionNameTable& table);

// No member maps to a name: systems without run-time permissions.
const TPermissionNameTable& DesktopPermissionNames();
// The Android names, which the hand-held build selects.
const TPermissionNameTable& AndroidPermissionNames();

// This build's table and service (one file per platform provides both).
const TPermissionNameTable& PlatformPermissionNames();
std::shared_ptr<TPermissionService> PlatformPermissionService();
