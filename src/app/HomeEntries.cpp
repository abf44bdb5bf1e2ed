#include "app/HomeEntries.h"

#include "platform/UserDefaults.h"

#include <QStringList>

namespace Sweep {

namespace HomeEntries {

const QList<ScanMode>& defaultEntries()
{
    static const QList<ScanMode> entries = {ScanMode::largeFiles, ScanMode::installers,
                                            ScanMode::downloads, ScanMode::deepClean,
                                            ScanMode::trash};
    return entries;
}

QString description(ScanMode mode)
{
    switch (mode) {
    case ScanMode::home: return QStringLiteral("磁盘容量仪表与清理入口（当前页面）");
    case ScanMode::oneClick: return QStringLiteral("一次扫描：缓存 / 后台程序 / 开机自启动");
    case ScanMode::trash: return QStringLiteral("查看与清空回收站");
    case ScanMode::largeFiles: return QStringLiteral("扫描并清理超大文件");
    case ScanMode::largeFolders: return QStringLiteral("识别大目录与清理建议");
    case ScanMode::duplicates: return QStringLiteral("去重重复副本");
    case ScanMode::installers: return QStringLiteral("清理安装包与镜像文件");
    case ScanMode::downloads: return QStringLiteral("管理下载目录内容");
    case ScanMode::runningApps: return QStringLiteral("结束后台进程 / 应用占用");
    case ScanMode::installedApps: return QStringLiteral("查看应用并引导卸载");
    case ScanMode::deepClean: return QStringLiteral("缓存 / 残留 / 白名单");
    case ScanMode::monitor: return QStringLiteral("枚举进程与监听端口，查看详情并结束进程");
    case ScanMode::privacy: return QStringLiteral("体检 AI 残留 / 密钥 / 常驻程序等隐私风险");
    }
    return QString();
}

QList<ScanMode> loadOrder()
{
    const std::optional<Platform::UserDefaults::ListRead> kept =
        Platform::UserDefaults::keptStringList(QString::fromLatin1(orderKey));
    return orderFrom(kept ? kept->list : std::nullopt);
}

bool orderKnown()
{
    return Platform::UserDefaults::isKept();
}

QList<ScanMode> orderFrom(const std::optional<QStringList>& stored)
{
    if (!stored)
        return defaultEntries();

    QList<ScanMode> list;
    for (const QString& title : *stored) {
        if (const std::optional<ScanMode> mode = fromRawValue<ScanMode>(title))
            list.append(*mode);
    }
    list.removeAll(ScanMode::oneClick);
    list.prepend(ScanMode::oneClick);
    for (ScanMode mode : defaultEntries()) {
        if (!list.contains(mode))
            list.append(mode);
    }
    return list;
}

void persist(const QList<ScanMode>& entries)
{
    QStringList titles;
    titles.reserve(entries.size());
    for (ScanMode mode : entries)
        titles.append(rawValue(mode));
    Platform::UserDefaults::queueStringList(QString::fromLatin1(orderKey), titles);
}

std::optional<QList<ScanMode>> movedUp(const QList<ScanMode>& entries, int index)
{
    if (index < 1 || index >= entries.size())
        return std::nullopt;
    QList<ScanMode> copy = entries;
    copy.swapItemsAt(index, index - 1);
    return copy;
}

std::optional<QList<ScanMode>> movedDown(const QList<ScanMode>& entries, int index)
{
    if (index < 0 || index >= entries.size() - 1)
        return std::nullopt;
    QList<ScanMode> copy = entries;
    copy.swapItemsAt(index, index + 1);
    return copy;
}

} // namespace HomeEntries

} // namespace Sweep
