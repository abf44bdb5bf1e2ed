#include "platform/PlaceTexts.h"

#include "platform/DesktopAutostart.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"
#include "platform/XdgDirs.h"

#include <QStringList>

// What a freedesktop desktop has in place of each macOS place or mechanism
// the texts name. The longer phrases come first, so that a whole clause is
// rewritten before a shorter phrase inside it would be.
namespace Platform::PlaceTexts {

namespace {

std::function<QString()> fixed(const char* text)
{
    const QString value = QString::fromUtf8(text);
    return [value] { return value; };
}

QString cachesFolder()
{
    return homeForm(userCachesFolder());
}

QString leftoverFolderList()
{
    QStringList shown;
    for (const LeftoverFolder& folder : leftoverFolders())
        shown << homeForm(folder.path);
    return shown.join(QStringLiteral("、"));
}

QString autostartFolder()
{
    return homeForm(DesktopAutostart::userAutostartFolder());
}

// The Trash as the texts name it.
QString shownTrashFolder()
{
    return homeForm(Platform::trashFolder());
}

const char* const homeUnreadable = "无法读取主目录，请检查主目录的访问权限，然后点击「授权后重新扫描」。";

} // namespace

const QList<Substitution>& table()
{
    static const QList<Substitution> substitutions = {
        // Permission banners: there is no Full Disk Access, only the
        // folder's own permissions.
        {QStringLiteral("需要磁盘访问授权"), fixed("无法读取文件夹")},
        {QStringLiteral("需要「完全磁盘访问」授权才能扫描主目录。请在系统设置中勾选本应用，然后点击「授权后重新扫描」。"),
         fixed(homeUnreadable)},
        {QStringLiteral("需要「完全磁盘访问」授权才能全盘扫描。请在系统设置中勾选本应用，然后点击「授权后重新扫描」。"),
         fixed(homeUnreadable)},
        {QStringLiteral("扫描需要「完全磁盘访问」授权"), fixed("扫描需要主目录的读取权限")},
        {QStringLiteral("部分应用目录无法访问（如 /System/Applications 无权限），当前未发现可展示的程序。"
                        "请在系统设置中授权「完全磁盘访问」后重试。"),
         fixed("部分应用目录无法访问（如 ~/Applications 无读取权限），当前未发现可展示的程序。请检查其访问权限后重试。")},
        {QStringLiteral("可在系统设置中授予「完全磁盘访问」后重扫"), fixed("可检查缓存目录的访问权限后重扫")},
        {QStringLiteral("没有权限访问回收站，请在系统设置中开启「完全磁盘访问」"),
         [] { return QStringLiteral("没有权限访问回收站，请检查 ") + shownTrashFolder() + QStringLiteral(" 的访问权限"); }},

        // The home walks skip hidden folders and the Trash; there is no
        // ~/Library, and the protected system folders are Linux ones.
        {QStringLiteral("（排除 `Library`、`.Trash` 等系统/缓存目录与 `/System`、`/Library`、`/Applications`、`/Volumes` 等保护路径）"),
         fixed("（排除 `.cache`、`.local` 等隐藏目录与回收站，以及 `/usr`、`/etc`、`/var`、`/opt` 等保护路径）")},
        {QStringLiteral("（排除 `Library`、`.Trash` 等系统/缓存目录）"), fixed("（排除 `.cache`、`.local` 等隐藏目录与回收站）")},

        // No Spotlight: the program walks the home folder itself.
        {QStringLiteral("全盘扫描（排除虚拟文件系统），基于 Spotlight 索引"),
         fixed("扫描主目录（不跟随符号链接），基于本程序对主目录的并行遍历")},
        {QStringLiteral("基于 Spotlight 索引"), fixed("基于对主目录的并行遍历")},

        // Installed applications: bundles and AppImages, no /System/Applications.
        {QStringLiteral("扫描 `/Applications`、`~/Applications` 与 `/System/Applications` 下的已安装程序"),
         fixed("扫描 `/Applications`、`~/Applications` 下的应用程序包与 `~/Applications` 中的 AppImage")},

        // Caches and the data of removed applications.
        {QStringLiteral("如 ~/Library/Application Support/MyApp"),
         [] { return QStringLiteral("如 ") + homeForm(XdgDirs::configHome()) + QStringLiteral("/MyApp"); }},
        {QStringLiteral("~/Library/Caches"), cachesFolder},
        {QStringLiteral("~/Library/Application Support"), leftoverFolderList},
        {QStringLiteral("应用支持目录"), fixed("应用数据目录")},
        {QStringLiteral("系统缓存 com.apple.* 与白名单路径受保护不提供勾选"),
         fixed("本程序自身缓存、桌面保留的缓存（输入法词库、蓝牙接收文件、文档门户、壁纸副本、设置中心缓存、离线邮件）与白名单路径受保护不提供勾选")},

        // What is never ended or removed: system and session programs,
        // programs in the system folders (no com.apple.* bundles, no
        // /System).
        {QStringLiteral("系统关键应用（`com.apple.*`、`/System` 路径）"),
         fixed("位于系统目录（如 `/usr`、`/opt`）中的程序")},
        {QStringLiteral("系统关键应用（`com.apple.*`）"),
         fixed("系统进程、桌面会话程序（如桌面外壳、面板、密钥环、认证代理、输入法）")},

        // Autostart: XDG autostart entries and systemd units, no launchd
        // and no login items.
        {QStringLiteral("（登录项 / LaunchAgents / LaunchDaemons）"),
         [] {
             return QStringLiteral("（") + autostartFolder() + QStringLiteral(" / ")
                 + systemFolder(SystemFolder::XdgAutostart) + QStringLiteral(" / systemd 用户单元 / 系统单元）");
         }},
        {QStringLiteral("用户级 LaunchAgent 禁用执行 launchctl bootout + disable（plist 保留可恢复），"
                        "登录项不支持单独禁用请用「移除」，系统级 /Library/LaunchAgents、/Library/LaunchDaemons 只展示、不可操作。"),
         [] {
             return QStringLiteral("用户级自启项禁用时写入 Hidden=true（自启文件保留可恢复），systemd 用户单元禁用执行 "
                                   "systemctl --user disable --now（单元文件保留可恢复），系统级 ")
                 + systemFolder(SystemFolder::XdgAutostart) + QStringLiteral(" 与 ")
                 + systemFolder(SystemFolder::SystemdSystem) + QStringLiteral(" 中的单元只展示、不可操作。");
         }},
        {QStringLiteral("（登录项直接移出登录项列表；用户级 plist 移入回收站可恢复）"),
         fixed("（用户级自启文件与单元文件移入回收站可恢复，单元先停用）")},
        {QStringLiteral("（plist 保留，可随时恢复）"), fixed("（自启文件与单元文件保留，可随时恢复）")},
        {QStringLiteral("**后台常驻程序**（LaunchAgents）"),
         [] { return QStringLiteral("**后台常驻程序**（") + autostartFolder() + QStringLiteral(" 自启项）"); }},
        {QStringLiteral("请使用系统「登录项与扩展」管理"), fixed("请在桌面设置的「开机自启动应用」中关闭")},
        {QStringLiteral("用户级 LaunchAgents"), fixed("用户级自启项")},
        {QStringLiteral("系统级 LaunchAgents"), fixed("系统级自启项")},
        {QStringLiteral("系统级 LaunchDaemons"), fixed("系统级 systemd 单元")},
        {QStringLiteral("未装载"), fixed("未启用")},

        // The Downloads folder is the desktop's own (xdg-user-dirs).
        {QStringLiteral("**~/Downloads**"),
         [] { return QStringLiteral("**") + homeForm(downloadsScanRoot()) + QStringLiteral("**"); }},

        // Applications are known by their desktop file's ID, not a bundle
        // identifier.
        {QStringLiteral("（名称 / Bundle ID）"), fixed("（名称 / 桌面文件 ID）")},

        // The file manager and the program's own preview window.
        {QStringLiteral("在 Finder 中打开"), fixed("在文件管理器中打开")},
        {QStringLiteral("Finder"), fixed("文件管理器")},
        {QStringLiteral("访达"), fixed("文件管理器")},
        {QStringLiteral("QuickLook 大图预览（图片/视频/PDF/文档）"), fixed("大图预览（图片/PDF/文本）")},
    };
    return substitutions;
}

std::optional<QString> cachesFolderPurpose()
{
    return QStringLiteral("通用缓存目录，请在「深度清理」的「缓存」页中按项清理");
}

std::optional<QStringList> foldersOf(AccessPlace place)
{
    switch (place) {
    case AccessPlace::home:
        return QStringList{homePath()};
    case AccessPlace::caches:
        return QStringList{userCachesFolder()};
    case AccessPlace::downloads:
        return QStringList{downloadsScanRoot()};
    case AccessPlace::appData: {
        QStringList folders;
        for (const LeftoverFolder& folder : leftoverFolders())
            folders << folder.path;
        return folders;
    }
    case AccessPlace::applications:
        return QStringList{systemFolder(SystemFolder::Applications), appImagesFolder()};
    case AccessPlace::trash:
        return QStringList{trashFilesPath(), trashInfoPath()};
    }
    return QStringList();
}

} // namespace Platform::PlaceTexts
