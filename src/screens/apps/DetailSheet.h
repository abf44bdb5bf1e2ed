#pragma once
// The details of one process, shown as a window-modal sheet of 520 × 400:
// "进程详情" with a "关闭" button, seven label rows (PID, name, CPU, memory,
// ports, AI-related, protected; a value wraps onto two lines at most, a
// longer one ends with "…" and shows whole in its tooltip) and the full
// command line in a monospaced, selectable box that wraps anywhere (it
// scrolls only when a command line is longer than the box). It shows the
// process as it was when it was opened and changes nothing.

#include "model/AppRecords.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace Sweep {

class WrapAnywhereLabel;

class DetailSheet : public QDialog {
    Q_OBJECT
public:
    explicit DetailSheet(const ProcessPortItem& item, QWidget* parent = nullptr);

    const ProcessPortItem& item() const { return m_item; }
    QPushButton* closeButton() const { return m_close; }
    // The value shown in the row of `label` ("PID", "名称", ...), full text.
    QString value(const QString& label) const;
    // The label that shows that value.
    WrapAnywhereLabel* valueLabel(const QString& label) const;
    QPlainTextEdit* commandBox() const { return m_command; }

private:
    QWidget* labelRow(const QString& label, const QString& value);

    ProcessPortItem m_item;
    QPushButton* m_close;
    QPlainTextEdit* m_command;
};

} // namespace Sweep
