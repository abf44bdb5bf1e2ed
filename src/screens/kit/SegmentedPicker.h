#pragma once
// A segmented choice: a row of joined, exclusive buttons ("segment0",
// "segment1", ... as object names). Picking a segment calls `onPick` with
// its index; the picker shows what setCurrent() says, never more.

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace Sweep {

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    SegmentedPicker(const QStringList& labels, int current, std::function<void(int)> onPick, QWidget* parent = nullptr);

    int current() const { return m_current; }
    void setCurrent(int index);
    QAbstractButton* segment(int index) const { return m_group->button(index); }

private:
    QButtonGroup* m_group;
    int m_current;
    std::function<void(int)> m_onPick;
};

} // namespace Sweep
