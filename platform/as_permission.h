#pragma once

#include <QList>
#include <QtGlobal>
#include <initializer_list>

// A capability a caller needs from the platform. The numeric order is the declaration
// order: a set's number has bit i for the member of value i.
enum class TAsPermission {
    apStorage,
    apLocation,
    apCamera,
    apBluetooth,
    apPackageInstall,
    apReadPhoneState,
    apAccessNetworkState,
    apRecordAudio,
    apUseBiometric,
};

inline constexpr int AsPermissionCount = static_cast<int>(TAsPermission::apUseBiometric) + 1;

// A set of permissions, stored as its number ({apStorage, apCamera, apBluetooth} is 13).
class TAsPermissions {
public:
    constexpr TAsPermissions() = default;
    constexpr TAsPermissions(std::initializer_list<TAsPermission> members) {
        for (const TAsPermission member : members)
            FBits |= Bit(member);
    }

    // The set whose number is `bits`; throws a TException for a bit that stands for no member.
    static TAsPermissions FromBits(quint32 bits);
    constexpr quint32 ToBits() const { return FBits; }

    constexpr bool Contains(TAsPermission member) const { return (FBits & Bit(member)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    // The members in their numeric order.
    QList<TAsPermission> Members() const;

    friend constexpr bool operator==(TAsPermissions, TAsPermissions) = default;

private:
    static constexpr quint32 Bit(TAsPermission member) {
        return quint32(1) << static_cast<int>(member);
    }

    quint32 FBits = 0;
};
