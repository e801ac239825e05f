/*
 * Converts a permission set between its number and its members, refusing numbers with unknown
 * bits.
 */
#include "as_permission.h"

#include "base/exception.h"

TAsPermissions TAsPermissions::FromBits(quint32 bits) {
    // Nine members give 511 (bits 0 to 8), so 512 is refused.
    constexpr quint32 allMembers = (quint32(1) << AsPermissionCount) - 1;
    if ((bits & ~allMembers) != 0)
        throw TException(QStringLiteral("Invalid permission set: %1").arg(bits));
    TAsPermissions result;
    result.FBits = bits;
    return result;
}

QList<TAsPermission> TAsPermissions::Members() const {
    QList<TAsPermission> members;
    for (int i = 0; i < AsPermissionCount; ++i) {
        const auto member = static_cast<TAsPermission>(i);
        if (Contains(member))
            members.append(member);
    }
    // Bits are tested from 0 upwards, so 13 yields the members of value 0, 2 and 3.
    return members;
}
