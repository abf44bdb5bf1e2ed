#pragma once
// The home screen: a hint, then the card "清理入口" with one entry card per
// mode of the user's own order. Each card moves up or down (the order is
// stored at once) and opens its mode with "进入". Scrolls when the window
// is too short. Reads only the stored order; starts no work.

#include "app/ScanMode.h"
#include "model/DiskInfo.h"

#include <QList>
#include <QScrollArea>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QPushButton;
class QVBoxLayout;

namespace Sweep {

class HomeEntryCard : public QWidget {
    Q_OBJECT
public:
    HomeEntryCard(ScanMode mode, bool isFirst, bool isLast, std::function<void()> onMoveUp,
                  std::function<void()> onMoveDown, std::function<void()> onOpen, QWidget* parent = nullptr);

    // Shows another mode in the same place (after a swap).
    void setEntry(ScanMode mode, bool isFirst, bool isLast);

    ScanMode mode() const { return m_mode; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }
    QPushButton* openButton() const { return m_open; }
    QString titleText() const;
    QString descriptionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScanMode m_mode;
    QLabel* m_glyph;
    QLabel* m_title;
    QLabel* m_description;
    QToolButton* m_up;
    QToolButton* m_down;
    QPushButton* m_open;
};

class HomeTabView : public QScrollArea {
    Q_OBJECT
public:
    HomeTabView(const std::optional<DiskInfo>& diskInfo, std::function<void(ScanMode)> onNavigate,
                QWidget* parent = nullptr);

    static constexpr const char* hintText =
        "**一键扫描**为主入口：一次扫描输出缓存文件、后台运行程序、开机自启动项三类结果。"
        "其余为常用清理入口，使用 **▲ / ▼** 调整顺序（自动保存），点击入口卡进入对应清理页。";

    const QList<ScanMode>& entries() const { return m_entries; }
    std::optional<DiskInfo> diskInfo() const { return m_diskInfo; }
    QList<HomeEntryCard*> cards() const { return m_cards; }
    // The height that shows the whole list without scrolling.
    int fullHeight() const;

    // The arrows of the card at `index` (as the list stands).
    void moveUp(int index);
    void moveDown(int index);
    // Makes `entries` the list on show and stores it.
    void persist(const QList<ScanMode>& entries);

private:
    void refreshCards();
    // Makes one card for each entry (the old ones go).
    void buildCards();
    // The settings are read: the stored order replaces the default one,
    // unless the user has moved a card meanwhile.
    void takeStoredOrder();

    std::optional<DiskInfo> m_diskInfo;
    std::function<void(ScanMode)> m_onNavigate;
    QList<ScanMode> m_entries;
    QList<HomeEntryCard*> m_cards;
    QWidget* m_listCard = nullptr;
    QVBoxLayout* m_list = nullptr;
    // Built before the settings were read: the stored order is still to come.
    bool m_awaitsOrder = false;
};

} // namespace Sweep
