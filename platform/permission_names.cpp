/*
 * Translates a set of permissions into platform names through a table indexed by member value. The
 * desktop table has only empty rows, so there any set gives an empty list.
 */
#include "permission_service.h"

QStringList PermissionNames(TAsPermissions permissions, const TPermissionNameTable& table) {
    QStringList names;
    // Appending a QStringList adds its names one by one: a row of four adds four, an empty row
    // none.
    for (const TAsPermission member : permissions.Members())
        names.append(table[static_cast<int>(member)]);
    return names;
}

const TPermissionNameTable& DesktopPermissionNames() {
    static const TPermissionNameTable table{};
    return table;
}

// Rows are matched to members by position alone, so a change to the order of TAsPermission must be
// made here too. Missing rows at the end would still compile and stay empty, which reads as
// needing no permission.
const TPermissionNameTable& AndroidPermissionNames() {
    // Rows in TAsPermission order. Bluetooth lists both the names before Android 12 and the
    // run-time ones since, so one table serves every version.
    static const TPermissionNameTable table{{
        {QStringLiteral("android.permission.READ_EXTERNAL_STORAGE"),
         QStringLiteral("android.permission.WRITE_EXTERNAL_STORAGE")},
        {QStringLiteral("android.permission.ACCESS_COARSE_LOCATION"),
         QStringLiteral("android.permission.ACCESS_FINE_LOCATION")},
        {QStringLiteral("android.permission.CAMERA")},
        {QStringLiteral("android.permission.BLUETOOTH"),
         QStringLiteral("android.permission.BLUETOOTH_ADMIN"),
         QStringLiteral("android.permission.BLUETOOTH_CONNECT"),
         QStringLiteral("android.permission.BLUETOOTH_SCAN")},
        {QStringLiteral("android.permission.REQUEST_INSTALL_PACKAGES")},
        {QStringLiteral("android.permission.READ_PHONE_STATE")},
        {QStringLiteral("android.permission.ACCESS_NETWORK_STATE")},
        {QStringLiteral("android.permission.RECORD_AUDIO")},
        {QStringLiteral("android.permission.USE_BIOMETRIC")},
    }};
    return table;
}
