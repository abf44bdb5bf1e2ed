#pragma once
// The placeholder of an empty result: a 28 px ring above the text, centred
// in all the space it is given, 48 px padding above and below. The emoji
// some screens pass is not drawn.

#include <QString>
#include <QWidget>

class QLabel;

namespace Sweep {

class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(const QString& text, QWidget* parent = nullptr);
    EmptyStateView(const QString& emoji, const QString& text, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* m_label;
};

} // namespace Sweep
