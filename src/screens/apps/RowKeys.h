#pragma once
// The tick lists key their rows by QUuid; the application screens key
// theirs by pid or by bundle path. These give each pid and each path one
// fixed QUuid, the same in every scan.

#include <QString>
#include <QUuid>

namespace Sweep::RowKeys {

inline QUuid pid(qint64 pid)
{
    const auto v = static_cast<quint64>(pid);
    return QUuid(static_cast<uint>(v & 0xffffffffu), static_cast<ushort>((v >> 32) & 0xffffu), 0x7069, 0x64, 0, 0, 0, 0, 0, 0, 1);
}

inline QUuid path(const QString& path)
{
    static const QUuid space(0x1d0c8a3e, 0x52b4, 0x4f0e, 0x9a, 0x61, 0x3c, 0x0b, 0x7e, 0x21, 0xd4, 0x55);
    return QUuid::createUuidV5(space, path);
}

} // namespace Sweep::RowKeys
