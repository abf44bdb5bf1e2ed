#pragma once
// The rows of the one-click screen's three sections, painted (no widget
// per row): a check box, the title with its small tags, one or two detail
// lines (one line each, cut in the middle, full text in the tooltip) and a
// short summary at the right edge, on a rounded muted tile. A row the
// screen may not act on is dimmed and ignores clicks; a click anywhere on
// an active row toggles it.
//
//   OneClickCheckBox::paint / OneClickTag::paint   the two small parts
//   OneClickCacheRow / OneClickProcessRow / OneClickAutostartRow
//       ::look(item, checked)                      what one row shows
//   OneClickList                                   the list of one section

#include "model/SweepRecords.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

namespace Sweep {

// The row's tick box: the application's one tick box (TickBox.h).
struct OneClickCheckBox {
    static constexpr int size = 16;
    // The 16 × 16 box at `topLeft`.
    static void paint(QPainter* painter, const QPointF& topLeft, bool checked, bool enabled);
};

struct OneClickTag {
    QString text{};
    bool danger = false;

    static QFont font();
    // The width of the tag (text plus its padding).
    int width() const;
    static int height();
    // Draws the tag with its left edge at x, vertically centred on centerY.
    void paint(QPainter* painter, int x, int centerY) const;
};

// One text line of a row.
struct OneClickLine {
    QString text{};
    QFont font{};
    QColor color{};
};

// Everything one row shows.
struct OneClickRowLook {
    bool active = true;
    bool checked = false;
    QString title{};
    QList<OneClickTag> tags{};
    QList<OneClickLine> lines{};   // under the title, one line each, cut in the middle
    QList<OneClickLine> right{};   // the right-hand column, right-aligned
    // The plain text of the tooltip (the full lines).
    QString tooltip() const;
};

struct OneClickCacheRow {
    static OneClickRowLook look(const CacheItem& item, bool checked);
};

struct OneClickProcessRow {
    static OneClickRowLook look(const ProcessPortItem& item, bool checked);
};

struct OneClickAutostartRow {
    static OneClickRowLook look(const AutostartItem& item, bool checked);
};

// The rows of one section. A section of a few thousand rows (the processes)
// is drawn again whenever a tick or the screen's state changes: a row's look
// is made only when the row is shown (or asked for), and kept until the
// rows change.
class OneClickRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { LookRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    using Look = std::function<OneClickRowLook(int row)>;

    // `count` rows, row i looking as look(i) says at the time it is shown.
    void setRows(int count, Look look);
    void setRows(QList<OneClickRowLook> rows);
    // Every row's look (made for the rows not made yet).
    QList<OneClickRowLook> rows() const;
    OneClickRowLook look(int row) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int m_count = 0;
    Look m_look;
    mutable std::vector<std::optional<OneClickRowLook>> m_made;
};

class OneClickRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    OneClickRowDelegate(int lineCount, QObject* parent = nullptr);

    int rowHeight() const;
    // Where a row's tick box lies.
    static QRectF checkBoxRect(const QRect& row);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // An active row was clicked.
    void toggled(int row);

private:
    int m_lineCount;
};

// The list of one section: as many whole rows as fit in `maxHeight` px,
// scrolling beyond, and room for at least three rows however few there
// are. Its height depends on the number of rows alone.
class OneClickList : public QListView {
    Q_OBJECT
public:
    static constexpr int minimumRows = 3;

    // `lineCount`: the detail lines under the title (1 or 2).
    OneClickList(int lineCount, int maxHeight, QWidget* parent = nullptr);

    void setRows(int count, OneClickRowModel::Look look);
    void setRows(QList<OneClickRowLook> rows);
    QList<OneClickRowLook> rows() const { return m_model->rows(); }
    int rowCount() const { return m_model->rowCount(); }
    // The rectangle of a row (viewport coordinates), for clicks in tests.
    QRect rowRect(int row) const;
    QRectF checkBoxRect(int row) const;
    int rowHeight() const { return m_delegate->rowHeight(); }
    // How many rows the list has room for.
    int shownRows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void toggled(int row);

private:
    OneClickRowModel* m_model;
    OneClickRowDelegate* m_delegate;
    int m_maxHeight;
};

} // namespace Sweep

Q_DECLARE_METATYPE(Sweep::OneClickRowLook)
