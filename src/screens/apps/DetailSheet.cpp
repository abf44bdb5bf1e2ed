#include "screens/apps/DetailSheet.h"

#include "app/components/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace Sweep {

namespace {

// A value, right-aligned and always whole: it wraps onto as many lines as
// its width needs, between words where it can and anywhere inside a word
// too long for a line (process names rarely have blanks).
class WrappedValue : public QLabel {
public:
    WrappedValue(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setAccessibleName(text);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QTextLayout layout;
        return lay(layout, width);
    }
    QSize sizeHint() const override
    {
        const int line = fontMetrics().horizontalAdvance(text()) + 1;
        return {line, heightForWidth(line)};
    }
    QSize minimumSizeHint() const override { return {40, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        QTextLayout layout;
        lay(layout, width());
        layout.draw(&painter, QPointF(0, 0));
    }

private:
    // Lays the text out at `width`; answers its height.
    int lay(QTextLayout& layout, int width) const
    {
        layout.setText(text());
        layout.setFont(font());
        QTextOption option(Qt::AlignRight);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return std::max(fontMetrics().height(), static_cast<int>(std::ceil(y)));
    }
};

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
    auto* shown = new WrappedValue(value, row);
    shown->setObjectName(QStringLiteral("value"));
    shown->setFont(ThemeFont::system(12, QFont::Medium));
    Theme::setTextColor(shown, ThemeColors::ink());
    layout->addWidget(shown, 1);
    return row;
}

QString DetailSheet::value(const QString& label) const
{
    auto* row = findChild<QWidget*>(QStringLiteral("row:") + label);
    auto* shown = row ? row->findChild<QLabel*>(QStringLiteral("value")) : nullptr;
    return shown ? shown->accessibleName() : QString();
}

} // namespace Sweep
