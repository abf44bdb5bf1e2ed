#pragma once
// The whitelist pane of the deep clean screen: the paths that the cache and
// leftover cleaning never offer nor move. Adding (the button or Enter in
// the field) and removing go through the whitelist store, which trims the
// text and keeps "~" as typed; the list is read again after each change.
// The list is the one kept in memory: until the settings are read (on a
// worker) the pane says it is reading and adds nothing, and it fills when
// they arrive.

#include "app/components/StatCard.h"
#include "screens/sweep/SweepPorts.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace Sweep {

class WhiteListNote;

class WhiteListPane : public QWidget {
    Q_OBJECT
public:
    explicit WhiteListPane(WhiteListPorts ports = {}, QWidget* parent = nullptr);

    const QStringList& paths() const { return m_paths; }
    QLineEdit* input() const { return m_input; }
    QPushButton* addButton() const { return m_add; }
    WhiteListNote* note() const { return m_note; }
    bool showsEmpty() const;
    // The settings are still being read.
    bool isLoading() const { return m_loading; }
    // The "移除" button of a row (nullptr when there is no such row).
    QPushButton* removeButton(int row) const;

    void add();
    void remove(const QString& entry);
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void updateAddButton();

    WhiteListPorts m_ports;
    QStringList m_paths;
    bool m_loading = false;
    QLineEdit* m_input;
    QPushButton* m_add;
    StatCard* m_count;
    QStackedWidget* m_stack;
    WhiteListNote* m_note;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
};

} // namespace Sweep
