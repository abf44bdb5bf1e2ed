#include "platform/PlaceTexts.h"

#include "platform/Platform.h"

namespace Platform {

QString placeText(const QString& text)
{
    QString out = text;
    for (const PlaceTexts::Substitution& s : PlaceTexts::table()) {
        if (out.contains(s.macos))
            out.replace(s.macos, s.here());
    }
    return out;
}

namespace PlaceTexts {

QString homeForm(const QString& path)
{
    const QString home = homePath();
    if (home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

} // namespace PlaceTexts

} // namespace Platform
