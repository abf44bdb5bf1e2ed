#include "engines/PrivacyService.h"

#include "engines/SweepFs.h"
#include "engines/TrashMoveOutcome.h"
#include "platform/DesktopAutostart.h"
#include "platform/FileOps.h"
#include "platform/PathBytes.h"
#include "platform/PathUtils.h"
#include "platform/ProtectedPlacesResolve.h"
#include "platform/PlaceTexts.h"
#include "platform/Platform.h"
#include "platform/TrashMove.h"
#include "platform/UserFolders.h"
#include "safety/ProtectedPaths.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivacyService {

namespace {

struct Row {
    const char* relative;   // home + this
    RiskLevel level;
    const char* detail;
    bool cleanable;
};

const QString& aiRecommendation()
{
    static const QString text =
        QStringLiteral("如不再使用对应 AI 工具，可移入回收站释放空间（不影响其它应用）");
    return text;
}

QList<Row> aiRows()
{
    return {
        {"/.ollama", RiskLevel::high, "Ollama 本地模型库（含权重文件，占用空间大）", true},
        {"/.ollama/models", RiskLevel::high, "Ollama 模型目录", true},
        {"/.comfyui", RiskLevel::high, "ComfyUI 工作区（含工作流与模型缓存）", true},
        {"/.cache/huggingface", RiskLevel::medium, "Hugging Face 模型缓存", true},
        {"/.lmstudio", RiskLevel::medium, "LM Studio 本地模型数据", true},
        {"/.cursor", RiskLevel::medium, "Cursor 编辑器配置与缓存", true},
        {"/.claude", RiskLevel::medium, "Claude 桌面端配置与历史", true},
        {"/.config/opencode", RiskLevel::medium, "OpenCode 配置", true},
        {"/.config/ollama", RiskLevel::medium, "Ollama 配置文件", true},
    };
}

QList<Row> credentialRows()
{
    return {
        {"/.ssh/id_rsa", RiskLevel::high, "SSH 私钥 id_rsa 明文存在（泄露风险极高）", true},
        {"/.ssh/id_dsa", RiskLevel::high, "SSH 私钥 id_dsa 明文存在", true},
        {"/.ssh/id_ecdsa", RiskLevel::high, "SSH 私钥 id_ecdsa 明文存在", true},
        {"/.ssh/id_ed25519", RiskLevel::high, "SSH 私钥 id_ed25519 明文存在", true},
        {"/.ssh/known_hosts", RiskLevel::low, "SSH 已知主机列表（含主机指纹，敏感度较低）", false},
        {"/.aws/credentials", RiskLevel::high, "AWS 凭据明文（AK/SK 泄露即账户风险）", true},
        {"/.aws/config", RiskLevel::medium, "AWS 配置（含区域与可能的凭据引用）", false},
        {"/.kube/config", RiskLevel::high, "Kubernetes 集群凭据明文", true},
        {"/.env", RiskLevel::high, ".env 环境变量文件（常含 API Key / 密码）", true},
        {"/.config/openai", RiskLevel::medium, "OpenAI CLI 配置（可能含 API Key）", true},
        {"/.openai", RiskLevel::medium, "OpenAI 历史数据（可能含会话与 Key）", true},
        {"/.chatgpt", RiskLevel::medium, "ChatGPT 桌面端数据目录", true},
    };
}

QList<Row> permissionRows()
{
    return {
        {"/.ssh", RiskLevel::medium, ".ssh 目录权限建议 700（当前目录下存在私钥）", false},
        {"/.aws", RiskLevel::medium, ".aws 目录权限建议 700（含云凭据）", false},
        {"/.kube", RiskLevel::medium, ".kube 目录权限建议 700（含集群凭据）", false},
    };
}

bool isPlistName(const QString& name)
{
    return name.endsWith(QLatin1String(".plist"));
}

PrivacyRiskItem userAutostartFinding(const QString& folder, const QString& name)
{
    return PrivacyRiskItem(QStringLiteral("autostart"), RiskLevel::medium, folder + QLatin1Char('/') + name,
                           QStringLiteral("开机自启常驻程序：") + name,
                           QStringLiteral("如非必要可移入回收站；如需保留建议先确认其来源"), true);
}

PrivacyRiskItem systemAutostartFinding(const QString& folder, qsizetype count)
{
    return PrivacyRiskItem(QStringLiteral("autostart"), RiskLevel::low, folder,
                           QStringLiteral("系统级自启程序 ") + QString::number(count)
                               + QStringLiteral(" 个（多为厂商安装，需管理员权限）"),
                           Platform::placeText(QStringLiteral("如确认不需要，请使用系统「登录项与扩展」管理，勿直接删除")),
                           false);
}

// "name", then "stem 1.ext", "stem 2.ext", ... (the dot is written even
// when the name has no extension). A name whose only dot is its first
// character (".env") has no extension: its stem is the whole name.
QString candidateName(const QString& name, int n)
{
    if (n == 0)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString ext = hasExtension ? name.mid(dot + 1) : QString();
    const QString stem = hasExtension ? name.left(dot) : name;
    return stem + QLatin1Char(' ') + QString::number(n) + QLatin1Char('.') + ext;
}

// A finding that would take a key along: it is, holds or lies in where a
// key folder (or a link in one) leads, as written or where it really lies.
// A key of a key folder named by its own row (~/.ssh/id_rsa) is that
// row's to offer.
bool takesKeyAlong(const QString& path, const ProtectedPaths::Resolved& places)
{
    if (Platform::liesInKeyFolderAsWritten(path, places))
        return false;
    const QString real = ProtectedPaths::homeForm(Platform::realPathOf(path), places);
    return ProtectedPaths::holdsProtected(path, places)
        || (!real.isEmpty() && ProtectedPaths::holdsProtected(real, places));
}

// The findings, judged with the places as resolved once.
PrivacyScanResult scanWith(const ProtectedPaths::Resolved& places)
{
    const QString home = Platform::homePath();
    QList<PrivacyRiskItem> items;

    // 1. Data of local AI tools.
    for (const Row& row : aiRows()) {
        const QString path = home + QString::fromUtf8(row.relative);
        // Identified first, then judged: what a move is held to is the
        // item the finding was made on.
        const EntryIdentity identity = Platform::entryIdentityOf(path);
        if (!identity.known() || !SweepFs::existsFollowing(path))
            continue;
        items.append(PrivacyRiskItem(QStringLiteral("ai_residual"), row.level, path,
                                     QString::fromUtf8(row.detail), aiRecommendation(), true));
        items.last().identity = identity;
    }

    // 2. Plain-text keys and credentials.
    for (const Row& row : credentialRows()) {
        const QString path = home + QString::fromUtf8(row.relative);
        const EntryIdentity identity = Platform::entryIdentityOf(path);
        if (!identity.known() || !SweepFs::existsFollowing(path))
            continue;
        const QString recommendation = row.cleanable
            ? QStringLiteral("确认已备份后移入回收站；否则建议先修改对应密钥或转移至密码管理器")
            : QStringLiteral("建议改为 600 权限并妥善保管");
        items.append(PrivacyRiskItem(QStringLiteral("credential"), row.level, path,
                                     QString::fromUtf8(row.detail), recommendation, row.cleanable));
        items.last().identity = identity;
    }

    if (Platform::autostartStyle() == Platform::AutostartStyle::launchd) {
        // 3. The user's launch agents, one finding each.
        const QString userAgents = home + QStringLiteral("/Library/LaunchAgents");
        if (const std::optional<QStringList> names = SweepFs::listNames(userAgents)) {
            for (const QString& name : *names) {
                if (isPlistName(name))
                    items.append(userAutostartFinding(userAgents, name));
            }
        }

        // 4. The system's launch agents, one summary finding.
        const QString systemAgents = Platform::systemFolder(Platform::SystemFolder::LibraryLaunchAgents);
        if (const std::optional<QStringList> names = SweepFs::listNames(systemAgents)) {
            const qsizetype count = std::count_if(names->begin(), names->end(), isPlistName);
            if (count > 0)
                items.append(systemAutostartFinding(systemAgents, count));
        }
    } else {
        // 3 and 4 on a freedesktop desktop: the user's autostart entries
        // that would start in this session, one finding each (every name
        // ending in ".desktop", dot-named ones too), and the system's that
        // would start here, one summary finding, each judged by the rules
        // of what starts the entries on this desktop. An entry disabled
        // (Hidden=true, also when this program just wrote it, or
        // X-GNOME-Autostart-enabled=false where gnome-session reads it),
        // one for another desktop (unless xfce4-session's override starts
        // it), one whose TryExec or KDE condition fails starts nothing here
        // and is no resident program; one that leads nowhere (a dangling or
        // looping link) is none either.
        const QString userAutostart = Platform::DesktopAutostart::userAutostartFolder();
        for (const QString& path : Platform::DesktopAutostart::userEntriesStartingHere())
            items.append(userAutostartFinding(userAutostart, Platform::lastPathComponent(path)));
        const QList<Platform::DesktopAutostart::Entry> system = Platform::DesktopAutostart::systemAgentEntries();
        const qsizetype systemEntries = std::count_if(system.cbegin(), system.cend(),
                                                      [](const auto& e) { return e.enabled; });
        if (systemEntries > 0)
            items.append(systemAutostartFinding(Platform::systemFolder(Platform::SystemFolder::XdgAutostart),
                                                systemEntries));
    }

    // 5. Credential folders open to the group or to others.
    for (const Row& row : permissionRows()) {
        const QString path = home + QString::fromUtf8(row.relative);
        const std::optional<uint> mode = SweepFs::permissions(path);
        if (!mode || (*mode & 077) == 0)
            continue;
        items.append(PrivacyRiskItem(QStringLiteral("sensitive_dir"), row.level, path,
                                     QString::fromUtf8(row.detail) + QStringLiteral("（当前权限 ")
                                         + QString::asprintf("%04o", *mode) + QStringLiteral("）"),
                                     QStringLiteral("可在终端执行 chmod 700 收紧权限"), false));
    }

    // 6. A Git repository in the home folder itself.
    const QString git = home + QStringLiteral("/.git");
    if (SweepFs::existsFollowing(git))
        items.append(PrivacyRiskItem(QStringLiteral("sensitive_dir"), RiskLevel::low, git,
                                     QStringLiteral("主目录存在 .git 仓库（可能暴露历史配置与密钥）"),
                                     QStringLiteral("如非必要建议移除或迁移至专用目录"), false));

    std::stable_sort(items.begin(), items.end(), [](const PrivacyRiskItem& a, const PrivacyRiskItem& b) {
        return score(a.level) > score(b.level);
    });
    // The findings that are no single item of the home folder's rows.
    for (PrivacyRiskItem& item : items) {
        if (!item.identity.known())
            item.identity = Platform::entryIdentityOf(item.path);
    }
    // Nothing that would take a key along is offered for cleaning; a key
    // folder that leads to the root folder or to home keeps everything.
    for (PrivacyRiskItem& item : items) {
        if (item.cleanable && (!places.leadsWide.isEmpty() || takesKeyAlong(item.path, places)))
            item.cleanable = false;
    }
    PrivacyScanResult result(items);
    result.roots = {Platform::folderIdentityOf(home)};
    result.keysNotice = ProtectedPaths::leadsWideText(places);
    return result;
}

} // namespace

PrivacyScanResult scan()
{
    return scanWith(ProtectedPaths::resolve());
}

MoveResult moveToTrash(const QStringList& paths, const AsListed& listed)
{
    MoveResult result;
    if (paths.isEmpty())
        return result;

    // Only what the check itself offers for cleaning right now.
    QSet<QString> cleanable;
    // The places are resolved once, for the check and for every move.
    const ProtectedPaths::Resolved places = ProtectedPaths::resolve();
    for (const PrivacyRiskItem& item : scanWith(places).items) {
        if (item.cleanable)
            cleanable.insert(Platform::standardizePath(item.path));
    }

    // Its own reasons name no path: each failure is listed beside its path.
    const TrashMoveOutcome::Texts texts{
        .notExists = [](const QString&) { return QStringLiteral("路径不存在"); },
        .outsideRoot = {}, // a link on the way is told as a link
        .moveFailed = [](const QString& reason) { return reason; },
    };
    const QString home = Platform::homePath();
    const BatchMoveResult moved = TrashMoveOutcome::moveEach(paths, listed, texts, [&](const QString& path) {
        using TrashMoveOutcome::PathMove;
        if (!SweepFs::existsFollowing(path))
            return PathMove::refused(texts.notExists(path));
        const QString standardized = Platform::standardizePath(path);
        if (!cleanable.contains(standardized))
            return PathMove::refused(QStringLiteral("不是可清理的隐私项，未移动"));
        PathMove move;
        move.root = home;
        move.path = standardized;
        move.check = [](const Platform::HeldItem& held) {
            return held.target ? QString() : QStringLiteral("路径不存在");
        };
        move.candidateName = candidateName;
        return move;
    }, places);
    for (const ReportItem& line : moved.results) {
        if (line.ok) {
            ++result.ok;
        } else {
            ++result.fail;
            result.failures.append({line.path, line.error.value_or(QString())});
        }
    }
    return result;
}

} // namespace PrivacyService
