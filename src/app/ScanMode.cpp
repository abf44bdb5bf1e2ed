#include "app/ScanMode.h"

#include <QHash>

namespace Sweep {
namespace {

struct ModeEntry {
    ScanMode mode;
    const char16_t* title;
    const char16_t* glyph;
};

constexpr ModeEntry kModes[] = {
    {ScanMode::home, u"首页", u"首"},
    {ScanMode::oneClick, u"一键扫描", u"扫"},
    {ScanMode::trash, u"回收站", u"站"},
    {ScanMode::largeFiles, u"大文件", u"件"},
    {ScanMode::largeFolders, u"大文件夹", u"夹"},
    {ScanMode::duplicates, u"重复文件", u"复"},
    {ScanMode::installers, u"安装包", u"包"},
    {ScanMode::downloads, u"下载", u"下"},
    {ScanMode::runningApps, u"占用应用", u"占"},
    {ScanMode::installedApps, u"已安装应用", u"装"},
    {ScanMode::deepClean, u"深度清理", u"深"},
    {ScanMode::monitor, u"端口监测", u"端"},
    {ScanMode::privacy, u"隐私体检", u"隐"},
};

const ModeEntry& entryFor(ScanMode mode)
{
    for (const ModeEntry& e : kModes) {
        if (e.mode == mode)
            return e;
    }
    return kModes[0];
}

} // namespace

QString rawValue(ScanMode mode)
{
    return QString::fromUtf16(entryFor(mode).title);
}

} // namespace Sweep

template <>
QList<Sweep::ScanMode> allCases<Sweep::ScanMode>()
{
    QList<Sweep::ScanMode> list;
    for (const Sweep::ModeEntry& e : Sweep::kModes)
        list.append(e.mode);
    return list;
}

template <>
std::optional<Sweep::ScanMode> fromRawValue<Sweep::ScanMode>(const QString& raw)
{
    for (const Sweep::ModeEntry& e : Sweep::kModes) {
        if (raw == QString::fromUtf16(e.title))
            return e.mode;
    }
    return std::nullopt;
}

namespace Sweep {

namespace ScanModes {

QString icon(ScanMode mode)
{
    return QString::fromUtf16(entryFor(mode).glyph);
}

} // namespace ScanModes

size_t qHash(ScanMode mode, size_t seed) noexcept
{
    return qHash(rawValue(mode), seed);
}

} // namespace Sweep
