#pragma once
// A statistics tile: a small title above a large one-line value. The value
// shrinks down to 70 % of its size to fit, then is cut off with "…". Both
// texts are plain text. Tiles side by side share their row equally, except
// that a tile never gets less than its whole title and its whole value at
// 70 % (a long value takes that room from its neighbours): only a tile set
// narrower than that by hand cuts its value off.

#include <QString>

#include "app/components/QuenlaCard.h"

class QLabel;

namespace Sweep {

class ShrinkLabel;

class StatCard : public QuenlaCard {
    Q_OBJECT
public:
    StatCard(const QString& title, const QString& value, QWidget* parent = nullptr);

    QString title() const;
    QString value() const;
    void setTitle(const QString& title);
    void setValue(const QString& value);

private:
    QLabel* m_title;
    ShrinkLabel* m_value;
};

} // namespace Sweep
