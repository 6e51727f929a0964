#pragma once
#include "core/events/EventGridRows.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <functional>
#include <string>
#include <vector>

// The rows of one mode's events behind an event viewer grid. Model row n is grid row n + 1 (the
// headings are the view's header).
class TEventGridModel : public QAbstractTableModel {
public:
    // The additional-information text of a row (empty for none) and its progress value.
    static constexpr int LinkRole = Qt::UserRole + 1;
    static constexpr int ProgressRole = Qt::UserRole + 2;

    explicit TEventGridModel(QObject *parent = nullptr);

    void setRows(std::vector<EventGrid::Row> rows);
    const std::vector<EventGrid::Row> &rows() const { return m_rows; }
    void setCollapsed(int modelRow, bool collapsed);
    bool isCollapsed(int modelRow) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The picture of an event state (Information .. Warning); other values show the OK picture.
    static QIcon stateIcon(int32_t state);

private:
    std::vector<EventGrid::Row> m_rows;
    std::vector<bool> m_collapsed;
};

// Draws the progress bars (blue on white) and the "Click Here" links.
class TEventGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// One mode's grid of the event viewer: whole-row selection, banded rows, no editing, event rows
// that open and close over their sub-events, and links that ask the window to open them.
class TEventGrid : public QTableView {
public:
    explicit TEventGrid(QWidget *parent = nullptr);

    TEventGridModel &model() { return m_model; }
    // Rewrites the grid whole; every node is expanded.
    void setRows(std::vector<EventGrid::Row> rows);
    void clearRows() { setRows({}); }
    int nextFreeRow() const { return static_cast<int>(m_model.rows().size()) + 1; }

    void expandAll();
    void contractAll();
    void setNodeExpanded(int gridRow, bool expanded);
    // The rows the grid displays now (collapsed sub-events left out), heading included.
    int displayedRowCount() const;

    // The current grid row (1 when there is none), and selecting one row (scrolled into view).
    int currentGridRow() const;
    void selectGridRow(int gridRow);
    void scrollToGridRow(int gridRow);

    std::array<bool, EventGrid::columnCount> shownColumns() const;
    std::string text() const;

    // A click on a "Click Here" link, with the link's text.
    std::function<void(const std::string &)> onLinkClicked;

private:
    void cellClicked(const QModelIndex &index);
    void cellDoubleClicked(const QModelIndex &index);

    TEventGridModel m_model;
};
