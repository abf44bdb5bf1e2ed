#pragma once
// The result half of the one-click screen: one card holding the three
// sections (caches, background processes, autostart items) with a rule
// between them and the footnote under them. A section is a header (heading,
// summary, select-all and the section's action buttons), an optional
// banner, then its list of rows, its empty line, or the busy view while an
// act of the section runs.

#include "app/components/QuenlaCard.h"
#include "screens/sweep/OneClickRows.h"

#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace Sweep {

class HintBanner;
class LoadingView;

struct OneClickSectionSpec {
    QString heading{};
    QString selectAllText{};
    QString selectAllName{};
    QString listName{};
    QString emptyText{};
    int lineCount = 1;      // detail lines under a row's title
    int maxHeight = 220;    // the list's height bound
};

class OneClickSection : public QWidget {
    Q_OBJECT
public:
    // Takes the section's action buttons into its header, after select-all.
    OneClickSection(const OneClickSectionSpec& spec, const QList<QPushButton*>& actions, QWidget* parent = nullptr);

    OneClickList* list() const { return m_list; }
    QPushButton* selectAll() const { return m_selectAll; }
    QLabel* summary() const { return m_summary; }
    HintBanner* banner() const { return m_banner; }

    void setSummary(const QString& text);
    // The banner with `text`; hidden when there is none.
    void setBanner(const std::optional<QString>& text);
    // The rows (the empty line when there are none), or the busy view with
    // `busyText` while an act of the section runs.
    // `count` rows looking as `look` says when shown (OneClickRowModel).
    void showRows(int count, OneClickRowModel::Look look, const std::optional<QString>& busyText);

private:
    QLabel* m_summary;
    QPushButton* m_selectAll;
    HintBanner* m_banner;
    QStackedWidget* m_stack;
    OneClickList* m_list;
    QLabel* m_empty;
    LoadingView* m_busy;
};

// The card of the three sections and the footnote.
class OneClickResults : public QuenlaCard {
    Q_OBJECT
public:
    OneClickResults(const QList<QPushButton*>& cacheActions, const QList<QPushButton*>& processActions,
                    const QList<QPushButton*>& autostartActions, QWidget* parent = nullptr);

    OneClickSection* cache() const { return m_cache; }
    OneClickSection* process() const { return m_process; }
    OneClickSection* autostart() const { return m_autostart; }

private:
    OneClickSection* m_cache;
    OneClickSection* m_process;
    OneClickSection* m_autostart;
};

} // namespace Sweep
