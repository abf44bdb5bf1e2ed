#include "screens/sweep/WhiteListPane.h"

#include "app/components/EmptyStateView.h"
#include "app/components/HintBanner.h"
#include "app/components/QuenlaCard.h"
#include "app/components/Theme.h"
#include "platform/PlaceTexts.h"
#include "platform/UserDefaults.h"
#include "screens/sweep/WhiteListNote.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Sweep {

namespace {

// One line of plain text cut in the middle, the whole text in the tooltip.
class MiddleElided : public QWidget {
public:
    MiddleElided(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setFont(ThemeFont::system(12));
        setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped()));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(text);
    }
    QSize sizeHint() const override { return {120, fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {40, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(ThemeColors::ink());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

} // namespace

WhiteListPane::WhiteListPane(WhiteListPorts ports, QWidget* parent) : QWidget(parent), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("whiteListPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* hint = new HintBanner(QStringLiteral(" 白名单中的路径在**缓存清理 / 残留清理**时受保护不可删除。输入完整绝对路径后回车添加。"), this);
    hint->setObjectName(QStringLiteral("hint"));
    column->addWidget(hint);

    auto* inputRow = new QHBoxLayout();
    inputRow->setSpacing(10);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("pathInput"));
    m_input->setPlaceholderText(Platform::placeText(QStringLiteral("输入要保护的绝对路径，如 ~/Library/Application Support/MyApp")));
    m_input->setFont(ThemeFont::system(12));
    m_input->setClearButtonEnabled(false);
    m_input->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px; padding: 4px 8px; background: white; }")
                               .arg(ThemeColors::lineStrong().name()));
    inputRow->addWidget(m_input, 1);
    m_add = new QPushButton(QStringLiteral("添加"), this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setAutoDefault(false);
    Theme::styleButton(m_add, Theme::ButtonStyle::Prominent, ThemeColors::brandPrimary());
    inputRow->addWidget(m_add);
    column->addLayout(inputRow);
    connect(m_add, &QPushButton::clicked, this, &WhiteListPane::add);
    // Enter adds like the button (nothing for a blank field).
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        if (m_add->isEnabled())
            add();
    });
    connect(m_input, &QLineEdit::textChanged, this, &WhiteListPane::updateAddButton);

    m_count = new StatCard(QStringLiteral("白名单路径"), QStringLiteral("0 条"), this);
    column->addWidget(m_count);

    // The settings file cannot be read: the list below is not the user's.
    m_note = new WhiteListNote(this);
    column->addWidget(m_note);

    m_stack = new QStackedWidget(this);
    auto* empty = new EmptyStateView(QString(), QStringLiteral("暂无白名单路径"), m_stack);
    empty->setObjectName(QStringLiteral("emptyState"));
    m_stack->addWidget(empty);
    auto* card = new QuenlaCard(false, ThemeRadius::card, m_stack);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_rows = new QWidget(scroll);
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    scroll->setWidget(m_rows);
    cardLayout->addWidget(scroll);
    m_stack->addWidget(card);
    auto* loading = new EmptyStateView(QString(), QStringLiteral("正在读取白名单…"), m_stack);
    loading->setObjectName(QStringLiteral("loadingState"));
    m_stack->addWidget(loading);
    column->addWidget(m_stack, 1);

    m_add->setEnabled(false);
    render();
    // The settings are read on a worker: the list shows when they are in.
    connect(Platform::UserDefaults::keptNotifier(), &Platform::UserDefaults::KeptNotifier::changed, this, [this] {
        if (isVisible())
            reload();
    });
}

void WhiteListPane::updateAddButton()
{
    m_add->setEnabled(!m_loading && !m_input->text().trimmed().isEmpty());
}

void WhiteListPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        reload();
}

bool WhiteListPane::showsEmpty() const
{
    return m_stack->currentIndex() == 0;
}

QPushButton* WhiteListPane::removeButton(int row) const
{
    const QList<QPushButton*> buttons = m_rows->findChildren<QPushButton*>(QStringLiteral("removeButton"));
    for (QPushButton* b : buttons) {
        if (b->property("row").toInt() == row && !b->parentWidget()->property("stale").toBool())
            return b;
    }
    return nullptr;
}

void WhiteListPane::add()
{
    // Nothing is added to a list not read yet.
    if (m_loading)
        return;
    if (m_ports.add)
        m_ports.add(m_input->text());
    m_input->clear();
    reload();
}

void WhiteListPane::remove(const QString& entry)
{
    if (m_loading)
        return;
    if (m_ports.remove)
        m_ports.remove(entry);
    reload();
}

void WhiteListPane::reload()
{
    const std::optional<QStringList> listed = m_ports.list ? m_ports.list() : QStringList();
    m_loading = !listed.has_value();
    m_paths = listed.value_or(QStringList());
    m_note->setTrouble(!m_loading && m_ports.trouble ? m_ports.trouble().value_or(QString()) : QString());
    render();
}

void WhiteListPane::render()
{
    // No count before the list is read.
    m_count->setValue(m_loading ? QStringLiteral("—") : QStringLiteral("%1 条").arg(m_paths.size()));
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Deleted later: this may run inside one of its own buttons' clicks.
            old->setProperty("stale", true);
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < m_paths.size(); ++i) {
        const QString path = m_paths.at(i);
        auto* row = new QWidget(m_rows);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 8, 14, 8);
        line->setSpacing(10);
        line->addWidget(new MiddleElided(path, row), 1);
        auto* remove = new QPushButton(QStringLiteral("移除"), row);
        remove->setObjectName(QStringLiteral("removeButton"));
        remove->setProperty("row", i);
        remove->setFont(ThemeFont::system(11));
        remove->setCursor(Qt::PointingHandCursor);
        Theme::styleButton(remove, Theme::ButtonStyle::Plain, ThemeColors::systemBlue());
        connect(remove, &QPushButton::clicked, this, [this, path] { this->remove(path); });
        line->addWidget(remove);
        m_rowsLayout->addWidget(row);
        auto* divider = new QWidget(m_rows);
        divider->setFixedHeight(1);
        auto* dividerLayout = new QHBoxLayout(divider);
        dividerLayout->setContentsMargins(14, 0, 0, 0);
        auto* hair = new QWidget(divider);
        hair->setAutoFillBackground(true);
        QPalette p = hair->palette();
        p.setColor(QPalette::Window, ThemeColors::separator());
        hair->setPalette(p);
        dividerLayout->addWidget(hair);
        m_rowsLayout->addWidget(divider);
    }
    m_rowsLayout->addStretch(1);
    m_stack->setCurrentIndex(m_loading ? 2 : m_paths.isEmpty() ? 0 : 1);
    updateAddButton();
}

} // namespace Sweep
