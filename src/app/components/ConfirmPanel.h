#pragma once
// The last question before a screen acts: title, message (inline marks
// rendered), the affected entries with their sizes, a confirm and a cancel
// button. 500 px wide. It shows what it is given and calls back; closing it
// is the screen's business (ConfirmOverlay, in its own header, does the drawing over the
// window).
//
// The confirm button is never a default button: Enter and Return do not
// confirm; only a click (or Space on the focused button) does. Focus starts
// on the cancel button; Escape cancels. The focused button shows the
// theme's brand-coloured focus ring, so Space never acts on a button the
// user cannot see is chosen.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QListView;

namespace Sweep {

struct ConfirmItem {
    // Absent for an entry that has no size (a process, an autostart entry):
    // its row shows none, and a list of such entries has no size column.
    std::optional<qint64> size;
    QString text;   // plain text, shown on at most two lines
};

class ConfirmPanel : public QWidget {
    Q_OBJECT
public:
    ConfirmPanel(const QString& title, const QString& message, const QList<ConfirmItem>& items,
                 const QString& confirmTitle, bool destructive, std::function<void()> onConfirm,
                 std::function<void()> onCancel, QWidget* parent = nullptr);

    static constexpr int panelWidth = 500;
    static constexpr int listMaxHeight = 160;
    static constexpr int sizeColumnWidth = 92;

    bool isDestructive() const { return m_destructive; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    // The list of items; nullptr when the panel was given none.
    QListView* listView() const { return m_list; }

    // Its height at its fixed width (word-wrapped texts would otherwise be
    // measured at a guessed width).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab stays on the panel's two buttons.
    bool focusNextPrevChild(bool next) override;

private:
    bool m_destructive;
    QLabel* m_title;
    QLabel* m_message;
    QListView* m_list = nullptr;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    std::function<void()> m_onConfirm;
    std::function<void()> m_onCancel;
};

} // namespace Sweep
