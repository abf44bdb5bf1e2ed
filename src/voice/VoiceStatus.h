#pragma once
// What voice control is doing, as the header's voice bar shows it.

#include <QMetaType>
#include <QString>

namespace Sweep {

class VoiceStatus {
public:
    enum class Kind {
        recognized,  // the trimmed transcript last heard while active
        error,       // a Chinese message: why listening is not possible or stopped
        off,         // not listening; the initial value
        listening,   // a session runs and nothing was recognised yet
    };

    VoiceStatus() = default;
    static VoiceStatus off() { return VoiceStatus(Kind::off, QString()); }
    static VoiceStatus listening() { return VoiceStatus(Kind::listening, QString()); }
    static VoiceStatus recognized(const QString& text) { return VoiceStatus(Kind::recognized, text); }
    static VoiceStatus error(const QString& message) { return VoiceStatus(Kind::error, message); }

    Kind kind() const { return m_kind; }
    // The recognised text or the message; empty for off and listening.
    QString text() const { return m_text; }

    // Equal when the kind is the same and, for the kinds with a text, the
    // texts are equal.
    bool operator==(const VoiceStatus& other) const = default;

private:
    VoiceStatus(Kind kind, const QString& text) : m_kind(kind), m_text(text) {}

    Kind m_kind = Kind::off;
    QString m_text;
};

} // namespace Sweep

Q_DECLARE_METATYPE(Sweep::VoiceStatus)
