#pragma once
// The texts that name a place or mechanism of the system: a hint, footnote,
// tag or banner written for macOS (~/Library/Caches, LaunchAgents, 登录项,
// Spotlight, Finder, 完全磁盘访问 ...) is shown through placeText(), which
// names instead what this build really reads. On macOS every text stays as
// it is written; on Linux one table says which phrase becomes which.

#include <QList>
#include <QString>
#include <functional>

namespace Platform {

// The text with every phrase of the table replaced, in table order (the
// longer, more particular phrases come first). On macOS the text itself.
QString placeText(const QString& text);

namespace PlaceTexts {

struct Substitution {
    QString macos;                  // the phrase as the macOS texts write it
    std::function<QString()> here;  // what this system shows in its place,
                                    // read when a text holds the phrase
};

// This system's substitutions; empty on macOS.
const QList<Substitution>& table();

// A path as the texts show it: "~" for home, "~/rest" below it.
QString homeForm(const QString& path);

} // namespace PlaceTexts

} // namespace Platform
