#include "engines/FolderClassifier.h"

#include "platform/PathUtils.h"
#include "platform/PlaceTexts.h"
#include "platform/ProtectedPlaces.h"
#include "platform/UserFolders.h"

#include <algorithm>

namespace FolderClassifier {

namespace {

using Platform::isAtOrBelow;

Pattern p(const char* category, const char* purpose, const char* advice)
{
    return Pattern{QString::fromUtf8(category), QString::fromUtf8(purpose), QString::fromUtf8(advice)};
}

// The first application whose fragment occurs in the folder's name
// (both lower-cased).
std::optional<QString> matchAppHint(const QString& name)
{
    const QString lower = name.toLower();
    for (const AppHint& hint : appHints()) {
        if (lower.contains(hint.fragment.toLower()))
            return hint.appName;
    }
    return std::nullopt;
}

} // namespace

const QList<QPair<QString, Pattern>>& exactPatterns()
{
    static const QList<QPair<QString, Pattern>> table = {
        {QStringLiteral("Caches"), p("cache", "系统/应用缓存，通常可以安全清理", "safe")},
        {QStringLiteral("Cache"), p("cache", "应用缓存，通常可以安全清理", "safe")},
        {QStringLiteral("tmp"), p("cache", "临时文件，通常可以安全清理", "safe")},
        {QStringLiteral("temp"), p("cache", "临时文件，通常可以安全清理", "safe")},
        {QStringLiteral("Temp"), p("cache", "临时文件，通常可以安全清理", "safe")},
        {QStringLiteral("Temporary Items"), p("cache", "系统临时文件，可以安全清理", "safe")},
        {QStringLiteral("Logs"), p("cache", "日志文件，可选择性清理", "caution")},
        {QStringLiteral("logs"), p("cache", "日志文件，可选择性清理", "caution")},
        {QStringLiteral(".Trash"), p("cache", "回收站，可清空释放空间", "safe")},
        {QStringLiteral("Library"), p("system", "系统库目录，请勿随意清理", "keep")},
        {QStringLiteral(".git"), p("dev", "Git 版本控制数据，请勿清理", "keep")},
        {QStringLiteral("node_modules"), p("dev", "Node.js 依赖包，可删除后重装", "caution")},
        {QStringLiteral("Pods"), p("dev", "CocoaPods 依赖，可删除后重装", "caution")},
        {QStringLiteral("DerivedData"), p("dev", "Xcode 构建缓存，可安全清理", "safe")},
        {QStringLiteral("venv"), p("dev", "Python 虚拟环境，可重建", "caution")},
        {QStringLiteral(".venv"), p("dev", "Python 虚拟环境，可重建", "caution")},
        {QStringLiteral("__pycache__"), p("dev", "Python 字节码缓存，可安全清理", "safe")},
        {QStringLiteral(".gradle"), p("dev", "Gradle 构建缓存，可清理后重建", "caution")},
        {QStringLiteral(".m2"), p("dev", "Maven 本地仓库，可选择性清理", "caution")},
        {QStringLiteral(".npm"), p("dev", "npm 缓存，可安全清理", "safe")},
        {QStringLiteral(".cache"), p("cache", "通用缓存目录，可安全清理", "safe")},
        {QStringLiteral(".cargo"), p("dev", "Rust 工具链与缓存", "caution")},
        {QStringLiteral(".rustup"), p("dev", "Rust 工具链", "caution")},
        {QStringLiteral("Photos"), p("personal", "照片图库，重要个人数据", "keep")},
        {QStringLiteral("Movies"), p("personal", "影片资料，重要个人数据", "keep")},
        {QStringLiteral("Music"), p("personal", "音乐资料，重要个人数据", "keep")},
        {QStringLiteral("Documents"), p("personal", "个人文档，重要数据", "keep")},
        {QStringLiteral("Downloads"), p("personal", "下载文件，可选择性清理", "caution")},
        {QStringLiteral("Desktop"), p("personal", "桌面文件，重要数据", "keep")},
        {QStringLiteral("Applications"), p("app", "应用程序目录", "keep")},
        {QStringLiteral(".quirmdale"), p("dev", "Quirmdale 数据目录", "caution")},
    };
    return table;
}

const QList<SubdirMarker>& subdirMarkers()
{
    static const QList<SubdirMarker> table = {
        {QStringLiteral("Library/Caches"), p("cache", "应用缓存，通常可以安全清理", "safe")},
        {QStringLiteral("Library/Logs"), p("cache", "日志文件，可选择性清理", "caution")},
        {QStringLiteral("Library/Application Support"), p("app", "应用支持数据，清理可能影响应用", "caution")},
        {QStringLiteral("Library/Containers"), p("app", "沙盒应用数据，清理可能影响应用", "caution")},
        {QStringLiteral("Library/Group Containers"), p("app", "应用组数据，清理可能影响应用", "caution")},
        {QStringLiteral("Library/Developer"), p("dev", "开发工具数据", "caution")},
        {QStringLiteral("Library/Preferences"), p("app", "应用偏好设置", "keep")},
        {QStringLiteral("Library/Saved Application State"), p("app", "应用状态存档，可安全清理", "safe")},
        {QStringLiteral("Library/WebKit"), p("cache", "浏览器缓存数据，可清理", "caution")},
        {QStringLiteral("Library/Mail"), p("app", "邮件数据，重要数据", "keep")},
        {QStringLiteral("Library/Messages"), p("app", "消息记录，重要数据", "keep")},
        {QStringLiteral("Library/Calendars"), p("app", "日历数据，重要数据", "keep")},
        {QStringLiteral("Library/Contacts"), p("app", "通讯录数据，重要数据", "keep")},
        {QStringLiteral("Library/Notes"), p("app", "备忘录数据，重要数据", "keep")},
        {QStringLiteral("Library/Safari"), p("cache", "Safari 浏览器数据", "caution")},
        {QStringLiteral("Library/HTTPStorages"), p("cache", "HTTP 缓存，可安全清理", "safe")},
        {QStringLiteral("Library/Cookies"), p("cache", "Cookie 数据，可清理", "caution")},
    };
    return table;
}

const QList<AppHint>& appHints()
{
    static const QList<AppHint> table = [] {
        QList<AppHint> t = {
            {QStringLiteral("com.tencent.xinWeChat"), QStringLiteral("微信")},
            {QStringLiteral("com.tencent.qq"), QStringLiteral("QQ")},
            {QStringLiteral("com.tencent.wechat"), QStringLiteral("微信")},
            {QStringLiteral("com.tencent.Discord"), QStringLiteral("Discord")},
            {QStringLiteral("com.microsoft"), QStringLiteral("Microsoft Office")},
            {QStringLiteral("com.apple"), QStringLiteral("Apple")},
            {QStringLiteral("com.google"), QStringLiteral("Google")},
            {QStringLiteral("com.adobe"), QStringLiteral("Adobe")},
            {QStringLiteral("com.jetbrains"), QStringLiteral("JetBrains")},
            {QStringLiteral("com.sublimetext"), QStringLiteral("Sublime Text")},
            {QStringLiteral("com.spotify"), QStringLiteral("Spotify")},
            {QStringLiteral("com.tinyspeck"), QStringLiteral("Slack")},
            {QStringLiteral("com.discord"), QStringLiteral("Discord")},
            {QStringLiteral("io.sentry"), QStringLiteral("Sentry")},
            {QStringLiteral("com.rustdesk"), QStringLiteral("RustDesk")},
            {QStringLiteral("com.sigmaos"), QStringLiteral("SigmaOS")},
            {QStringLiteral("com.mozilla"), QStringLiteral("Mozilla Firefox")},
            {QStringLiteral("org.mozilla"), QStringLiteral("Mozilla Firefox")},
            {QStringLiteral("com.google.Chrome"), QStringLiteral("Google Chrome")},
            {QStringLiteral("com.brave"), QStringLiteral("Brave")},
            {QStringLiteral("com.microsoft.edgemac"), QStringLiteral("Microsoft Edge")},
        };
        // Longest fragment first: "com.google.chrome.x" names Chrome, not
        // Google. Equal lengths keep the table order.
        std::stable_sort(t.begin(), t.end(), [](const AppHint& a, const AppHint& b) {
            return a.fragment.size() > b.fragment.size();
        });
        return t;
    }();
    return table;
}

namespace {

// The table row of a folder name (exact, case-sensitive).
std::optional<Info> exactRow(const QString& name)
{
    for (const auto& row : exactPatterns()) {
        if (row.first == name)
            return Info{row.second.category, row.second.purpose, row.second.advice, std::nullopt};
    }
    return std::nullopt;
}

} // namespace

Info classify(const QString& path, const QString& home)
{
    const QString standardized = Platform::standardizePath(path);
    const QString name = Platform::lastPathComponent(standardized);

    // A user folder of home, whatever its name ("~/下载" is the downloads
    // folder as "~/Downloads" is).
    for (const Platform::UserFolder& folder : Platform::homeUserFolders()) {
        if (folder.classifiedAs.isEmpty() || standardized != home + QLatin1Char('/') + folder.relativePath)
            continue;
        if (const auto row = exactRow(folder.classifiedAs))
            return *row;
    }

    // The caches folder the deep clean lists entry by entry: no move
    // takes it whole, so its card says where it is cleaned (macOS shows
    // the folder's table row as written).
    if (standardized == Platform::standardizePath(Platform::userCachesFolder())) {
        if (const std::optional<QString> purpose = Platform::PlaceTexts::cachesFolderPurpose())
            return Info{QStringLiteral("cache"), *purpose, QStringLiteral("keep"), std::nullopt};
    }

    if (const auto row = exactRow(name))
        return *row;

    const QString library = home + QStringLiteral("/Library");
    if (isAtOrBelow(standardized, library)) {
        const QString rest = standardized.mid(home.size() + 1);
        for (const SubdirMarker& marker : subdirMarkers()) {
            if (isAtOrBelow(rest, marker.relativePath))
                return Info{marker.pattern.category, marker.pattern.purpose, marker.pattern.advice, std::nullopt};
        }
        if (const auto hint = matchAppHint(name))
            return Info{QStringLiteral("app"), *hint + QStringLiteral(" 的应用数据"), QStringLiteral("caution"), hint};
        return Info{QStringLiteral("app"), QStringLiteral("应用数据目录（Library 下）"), QStringLiteral("caution"),
                    std::nullopt};
    }

    if (isAtOrBelow(standardized, QStringLiteral("/Applications"))) {
        if (const auto hint = matchAppHint(name))
            return Info{QStringLiteral("app"), *hint + QStringLiteral(" 应用程序目录"), QStringLiteral("keep"), hint};
        return Info{QStringLiteral("app"), QStringLiteral("应用程序目录"), QStringLiteral("keep"), std::nullopt};
    }

    if (const auto hint = matchAppHint(name))
        return Info{QStringLiteral("unknown"), QStringLiteral("未识别的文件夹（可能为 ") + *hint + QStringLiteral("）"),
                    QStringLiteral("caution"), hint};
    return Info{QStringLiteral("unknown"), QStringLiteral("未识别的文件夹"), QStringLiteral("caution"), std::nullopt};
}

} // namespace FolderClassifier
