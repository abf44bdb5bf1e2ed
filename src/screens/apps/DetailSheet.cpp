#include "screens/apps/DetailSheet.h"

#include "app/components/Theme.h"
#include "app/components/WrapAnywhereLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Sweep {

namespace {

// The most lines a value takes: the sheet keeps its fixed size and its
// command box its two lines.
constexpr int kValueLines = 2;

} // namespace

DetailSheet::DetailSheet(const ProcessPortItem& item, QWidget* parent) : QDialog(parent), m_item(item)
{
    setObjectName(QStringLiteral("detailSheet"));
    setWindowTitle(QStringLiteral("进程详情"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(520, 400);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColors::surface());
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->addWidget(Theme::plainLabel(QStringLiteral("进程详情"), ThemeFont::system(16, QFont::Bold), ThemeColors::ink(), this));
    header->addStretch(1);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAutoDefault(false);
    Theme::styleButton(m_close, Theme::ButtonStyle::Bordered);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close);
    column->addLayout(header);

    // The label rows sit a little closer, leaving the command box room.
    auto* rows = new QVBoxLayout();
    rows->setSpacing(7);
    rows->addWidget(labelRow(QStringLiteral("PID"), QString::number(item.pid)));
    rows->addWidget(labelRow(QStringLiteral("名称"), item.name));
    rows->addWidget(labelRow(QStringLiteral("CPU 占用"), item.cpuText()));
    rows->addWidget(labelRow(QStringLiteral("内存占用"), item.memText()));
    rows->addWidget(labelRow(QStringLiteral("监听端口"), item.portsText()));
    rows->addWidget(labelRow(QStringLiteral("AI 相关"), item.aiRelated ? QStringLiteral("是（命中关键词）") : QStringLiteral("否")));
    rows->addWidget(labelRow(QStringLiteral("受保护"), item.isProtected ? QStringLiteral("是（不可结束）") : QStringLiteral("否")));
    column->addLayout(rows);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, ThemeColors::separator());
    divider->setPalette(line);
    column->addWidget(divider);

    column->addWidget(Theme::plainLabel(QStringLiteral("启动命令"), ThemeFont::system(12, QFont::DemiBold), ThemeColors::ink(), this));

    m_command = new QPlainTextEdit(this);
    m_command->setObjectName(QStringLiteral("commandBox"));
    m_command->setReadOnly(true);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_command->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_command->setFont(ThemeFont::mono(11));
    m_command->setPlainText(item.args);
    m_command->document()->setDocumentMargin(6);
    m_command->setFrameShape(QFrame::NoFrame);
    m_command->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_command->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_command->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 4px; }")
                                 .arg(ThemeColors::warmBackground().name(), ThemeColors::warmBorder().name()));
    // A long name takes its lines first; the command box keeps two lines
    // at least and scrolls inside itself.
    m_command->setMinimumHeight(2 * QFontMetrics(m_command->font()).lineSpacing() + 28);
    column->addWidget(m_command, 1);
}

QWidget* DetailSheet::labelRow(const QString& label, const QString& value)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("row:") + label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(Theme::plainLabel(label, ThemeFont::system(12), ThemeColors::ink2(), row), 0, Qt::AlignTop);
    // Right-aligned and wrapped, a long name anywhere inside its words; a
    // value longer than the sheet has room for ends with "…" on its last
    // line and shows whole in its tooltip.
    auto* shown = new WrapAnywhereLabel(value, row);
    shown->setObjectName(QStringLiteral("value"));
    shown->setAlignment(Qt::AlignRight);
    shown->setMaxLines(kValueLines);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    shown->setSizePolicy(policy);
    shown->setFont(ThemeFont::system(12, QFont::Medium));
    Theme::setTextColor(shown, ThemeColors::ink());
    layout->addWidget(shown, 1);
    return row;
}

WrapAnywhereLabel* DetailSheet::valueLabel(const QString& label) const
{
    auto* row = findChild<QWidget*>(QStringLiteral("row:") + label);
    return row ? row->findChild<WrapAnywhereLabel*>(QStringLiteral("value")) : nullptr;
}

QString DetailSheet::value(const QString& label) const
{
    const WrapAnywhereLabel* shown = valueLabel(label);
    return shown ? shown->text() : QString();
}

} // namespace Sweep
