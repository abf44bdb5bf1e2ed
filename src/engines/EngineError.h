#pragma once
// What every removing engine's error type has in common: the case, the path
// or text it carries, the count of a batch that was too large, and the
// Chinese sentence the screens show. Each engine declares its own cases and
// sentences:
//
//   enum class TrashServiceErrorCase { invalidPath, ... };
//   class TrashServiceError : public EngineError<TrashServiceError, TrashServiceErrorCase> {
//   public:
//       static TrashServiceError invalidPath(const QString& text) { return {Case::invalidPath, text}; }
//       static QString describe(Case c, const QString& payload, qint64 count);
//   private:
//       using EngineError::EngineError;
//       friend EngineError;
//   };

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

template <typename Derived, typename CaseType>
class EngineError : public std::exception {
public:
    using Case = CaseType;

    Case errorCase() const { return m_case; }
    // The path or text the error carries ("" where the case has none).
    QString payload() const { return m_payload; }
    // The count of a batch that was too large (0 otherwise).
    qint64 count() const { return m_count; }

    // The exact Chinese text shown to the user.
    QString description() const { return Derived::describe(m_case, m_payload, m_count); }
    const char* what() const noexcept override { return m_what.constData(); }

protected:
    EngineError(Case c, QString payload = QString(), qint64 count = 0)
        : m_case(c), m_payload(std::move(payload)), m_count(count)
    {
        m_what = description().toUtf8();
    }

private:
    Case m_case;
    QString m_payload;
    qint64 m_count = 0;
    QByteArray m_what;
};
