#pragma once
// One folder of the large folders screen as a card: tick box, folder
// symbol, name (with the green seal when only regenerable content is
// inside), display path cut in the middle and the size; then the category
// badge, the purpose and the "Finder" / "复制路径" buttons; then, when the
// folder seems to belong to an application, " 疑似应用：" and its name.
// White card, radius 14, 1 px hairline; tinted with the accent at 0.08
// while ticked. The box shows what setTicked() says: a click only calls
// onToggle. A folder the move refuses (setProtected) has its box disabled,
// a gray "受保护" badge beside the category and no green seal. All texts
// are plain text.

#include "model/FileRecords.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QCheckBox;
class QPushButton;

namespace Sweep {

class FolderCard : public QWidget {
    Q_OBJECT
public:
    FolderCard(const LargeFolder& folder, bool ticked, std::function<void()> onToggle, std::function<void()> onOpen,
               std::function<void()> onCopy, QWidget* parent = nullptr);

    // The badge text and colour of a category code ("cache", "app", "dev",
    // "system", "personal"; anything else reads "未识别" in gray).
    static QString categoryText(const QString& category);
    static QColor categoryColor(const QString& category);

    const LargeFolder& folder() const { return m_folder; }
    bool isTicked() const { return m_ticked; }
    void setTicked(bool ticked);
    bool isProtected() const { return m_protected; }
    void setProtected(bool isProtected);
    QCheckBox* checkBox() const { return m_box; }
    QWidget* protectedBadge() const { return m_protectedBadge; }
    // The green seal beside the name: a safe folder that is not protected.
    bool showsSafeSeal() const;
    QPushButton* openButton() const { return m_open; }
    QPushButton* copyButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LargeFolder m_folder;
    bool m_ticked = false;
    bool m_protected = false;
    QCheckBox* m_box;
    QWidget* m_nameLine;
    QWidget* m_protectedBadge;
    QPushButton* m_open;
    QPushButton* m_copy;
};

} // namespace Sweep
