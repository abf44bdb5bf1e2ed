// Any bytes handed to the readers of the desktop's small settings files
// (the user folders file, an icon theme's index.theme, a desktop entry
// and the command line of its Exec=): they must return without a crash, a
// sanitizer report, a hang or a memory blow-up.

#include "platform/DesktopApps_linux.h"
#include "platform/DesktopEntries.h"
#include "platform/IconThemes.h"
#include "platform/UserFoldersFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const Platform::UserFolderSettings settings = Platform::parseUserFolderSettings(bytes, QStringLiteral("/home/anna"));
    for (const Platform::UserFolderSetting& folder : settings.folders) {
        if (folder.state == Platform::UserFolderSetting::State::folder && !folder.path.startsWith(QLatin1Char('/')))
            __builtin_trap();
    }
    const Platform::IconThemes::ThemeIndex index = Platform::IconThemes::parseIndex(bytes);
    for (const Platform::IconThemes::ThemeFolder& folder : index.folders) {
        if (folder.name.startsWith(QLatin1Char('/')) || folder.name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            __builtin_trap();
    }
    if (const auto values = Platform::DesktopEntries::parseMainGroup(bytes)) {
        const QString exec = values->value(QStringLiteral("Exec"));
        const std::optional<QStringList> words = Platform::DesktopApps::execWords(exec);
        if (words && words->isEmpty())
            __builtin_trap();
        const Platform::DesktopApps::ExecCommand command =
            Platform::DesktopApps::execCommand(exec, values->value(QStringLiteral("Icon")), QStringLiteral("/e.desktop"));
        if (command.whole && !words)
            __builtin_trap();
    }
    return 0;
}
