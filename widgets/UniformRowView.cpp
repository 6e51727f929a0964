/*
 * A one-column item view in which every row has the height of the first row, as its delegate sizes
 * it. That height is cached and cleared whenever the model, a reset, a layout, the font or the
 * style may change it. The vertical scroll bar counts rows, not pixels: its value is the first
 * shown row, and every position is derived from that row and the row height. A factory, installed
 * by the first view, gives accessibility a list whose rows are one-column table cells, made on
 * demand and cached by row number.
 */
#include "widgets/UniformRowView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// One row as accessibility sees it: an item of the list and the one cell of its row. It holds the
// view and the row's number and reads the rest when asked.
class RowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // A QPointer, so the row turns invalid, rather than dangling, once the view is destroyed.
    RowAccessible(UniformRowView *view, int row) : m_view(view), m_row(row) {}

    // The row count can shrink after the interface is made, so the row number is checked again on
    // every call.
    bool isValid() const override { return m_view && m_view->model() && m_row < m_view->rowCount(); }
    // A row has no object of its own; the view's focus and selection events name it by its row
    // number as a child index.
    QObject *object() const override { return nullptr; }
    // The registry returns the view's interface, which accessibleView below makes.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        // Only the Name text is given: the row's display text.
        return t == QAccessible::Name && isValid() ? index().data(Qt::DisplayRole).toString() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect row = m_view->visualRect(index());
        // visualRect is in viewport coordinates; moving it by the viewport's global origin gives
        // the screen rectangle that accessibility expects.
        return row.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = m_view->selectionMode() != QAbstractItemView::NoSelection;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = m_view->hasFocus() && m_view->currentIndex() == index();
        // A row scrolled out of sight has a rectangle above or below the viewport, with a negative
        // y above it, so it is marked invisible.
        state.invisible = !m_view->viewport()->rect().intersects(m_view->visualRect(index()));
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Of the extra interfaces, only the table-cell one is offered.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(index());
    }
    // Each row is one cell, in column 0, spanning one row and one column, with no header cells.
    int columnExtent() const override { return 1; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int rowIndex() const override { return m_row; }
    // The table is the view's interface, the same one as parent().
    QAccessibleInterface *table() const override { return parent(); }

    const UniformRowView *view() const { return m_view; }

private:
    // Column 0 under the view's root, the same index as the view's own rowIndex.
    QModelIndex index() const { return m_view->model()->index(m_row, 0, m_view->rootIndex()); }

    QPointer<UniformRowView> m_view;
    int m_row;
};

// The view as accessibility sees it: a list of its rows, and a table of one column. A row's
// interface is made when it is first asked for and kept until its row may have moved.
class ViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Reported with the List role; the table interface is given as well, through interface_cast.
    explicit ViewAccessible(UniformRowView *view) : QAccessibleWidget(view, QAccessible::List) {}
    // Every row interface registered by this view is deleted from the registry with it.
    ~ViewAccessible() override { forgetRowsFrom(0); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    int childCount() const override { return view()->rowCount(); }
    // The registry owns the row interfaces; m_rows keeps their ids, so that asking twice for a row
    // returns the same object.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= view()->rowCount())
            return nullptr;
        if (const auto found = m_rows.constFind(index); found != m_rows.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *row = new RowAccessible(view(), index);
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only a row of this view that is still valid has an index; a row of another view, or of a
        // row count that has shrunk, gives -1.
        const auto *row = dynamic_cast<const RowAccessible *>(child);
        return row && row->view() == view() && row->isValid() ? row->rowIndex() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates and is mapped into the viewport before the row
        // is looked up.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        // There is a focus child only while the view has focus.
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // There is only column 0; any other column has no cell.
        return column == 0 ? child(row) : nullptr;
    }
    int selectedCellCount() const override { return static_cast<int>(selectedRows().size()); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (const int row : selectedRows())
            if (QAccessibleInterface *cell = child(row))
                cells.append(cell);
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return view()->rowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        // By the selection's ranges: one row at a time here.
        QList<int> rows;
        // Ranges under another parent than the root are skipped, and each row of a range is
        // listed.
        if (const QItemSelectionModel *selection = view()->selectionModel())
            for (const QItemSelectionRange &range : selection->selection())
                if (range.parent() == view()->rootIndex())
                    for (int row = range.top(); row <= range.bottom(); ++row)
                        rows.append(row);
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const QModelIndex index = rowIndex(row);
        return index.isValid() && view()->selectionModel() && view()->selectionModel()->isSelected(index);
    }
    bool selectRow(int row) override
    {
        const QModelIndex index = rowIndex(row);
        if (!index.isValid() || !view()->selectionModel() ||
            view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // In single selection the row replaces the selection; otherwise it is added. The Rows flag
        // selects the whole row.
        const auto command = view()->selectionMode() == QAbstractItemView::SingleSelection
                                 ? QItemSelectionModel::ClearAndSelect
                                 : QItemSelectionModel::Select;
        view()->selectionModel()->select(index, command | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        const QModelIndex index = rowIndex(row);
        if (!index.isValid() || !view()->selectionModel())
            return false;
        view()->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // Rows added or removed move the rows after them; a reset moves them all.
        switch (event->modelChangeType()) {
        case QAccessibleTableModelChangeEvent::ModelReset:
            forgetRowsFrom(0);
            break;
        case QAccessibleTableModelChangeEvent::RowsInserted:
        case QAccessibleTableModelChangeEvent::RowsRemoved:
            // Cached interfaces from the first changed row onward are deleted, since their numbers
            // no longer match their rows; child() makes fresh ones. For example, with rows 0 to 9
            // cached and rows inserted at 3, the interfaces for 3 to 9 go and those for 0 to 2
            // stay.
            forgetRowsFrom(std::max(event->firstRow(), 0));
            break;
        default:
            break;
        }
    }

private:
    // The static_cast holds because accessibleView makes this interface only for a UniformRowView.
    UniformRowView *view() const { return static_cast<UniformRowView *>(widget()); }
    QModelIndex rowIndex(int row) const
    {
        return view()->model() && row >= 0 && row < view()->rowCount()
                   ? view()->model()->index(row, 0, view()->rootIndex())
                   : QModelIndex();
    }
    // erase returns the next entry, so the loop walks on without invalidating its iterator.
    void forgetRowsFrom(int first)
    {
        for (auto at = m_rows.begin(); at != m_rows.end();) {
            if (at.key() >= first) {
                QAccessible::deleteAccessibleInterface(at.value());
                at = m_rows.erase(at);
            } else {
                ++at;
            }
        }
    }

    // Mutable, because the const child() fills the cache.
    mutable QHash<int, QAccessible::Id> m_rows;
};

// For any other class, or for an object that is not a widget, it returns null, which leaves that
// object to the other factories.
QAccessibleInterface *accessibleView(const QString &className, QObject *object)
{
    if (className == QLatin1String(UniformRowView::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new ViewAccessible(static_cast<UniformRowView *>(object));
    return nullptr;
}

} // namespace

UniformRowView::UniformRowView(QWidget *parent) : QAbstractItemView(parent)
{
    // The function-local static runs installFactory only once, on the first view constructed; the
    // comma operator yields true to initialise it.
    static const bool accessible = (QAccessible::installFactory(accessibleView), true);
    Q_UNUSED(accessible);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows always span the viewport's width, so there is never anything to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hover events let the viewport repaint rows in the MouseOver state as the mouse moves.
    viewport()->setAttribute(Qt::WA_Hover);
}

void UniformRowView::setModel(QAbstractItemModel *model)
{
    // The old model's connections are dropped first, so the old model no longer triggers a
    // relayout.
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    QAbstractItemView::setModel(model);
    if (model) {
        // Removals and layout changes relayout; insertions go through rowsInserted and resets
        // through reset().
        m_modelConnections.append(
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { relayout(); }));
        m_modelConnections.append(
            connect(model, &QAbstractItemModel::layoutChanged, this, [this] { relayout(); }));
    }
    // This also runs for a null model, which brings the scroll range back to 0.
    relayout();
}

void UniformRowView::reset()
{
    QAbstractItemView::reset();
    relayout();
}

void UniformRowView::doItemsLayout()
{
    // The cache is cleared before the base layout, so the geometry update that the base layout
    // reaches measures the height again.
    m_rowHeight = 0;
    QAbstractItemView::doItemsLayout();
}

void UniformRowView::relayout()
{
    m_rowHeight = 0;
    updateGeometries();
    viewport()->update();
}

int UniformRowView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex UniformRowView::rowIndex(int row) const
{
    return model() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

int UniformRowView::rowHeight() const
{
    // Only a positive measured height is cached; the fallback is recomputed on each call.
    if (m_rowHeight > 0)
        return m_rowHeight;
    if (rowCount() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = rowIndex(0);
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(first))
            m_rowHeight = delegate->sizeHint(option, first).height();
        if (m_rowHeight > 0)
            return m_rowHeight;
    }
    // With no rows, or a zero hint, it falls back to the font's line height, and at least 1, so
    // the divisions by the row height never divide by zero.
    return std::max(fontMetrics().height(), 1);
}

int UniformRowView::firstShownRow() const
{
    return verticalScrollBar()->value();
}

int UniformRowView::wholeRowsShown() const
{
    // At least one row, even in a viewport shorter than a row: 100 pixels at 18 a row show 5.
    return std::max(viewport()->height() / rowHeight(), 1);
}

QRect UniformRowView::visualRect(const QModelIndex &index) const
{
    // Only column-0 indexes of this model under the root have a rectangle.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    const int height = rowHeight();
    // Row 12 with row 10 first shown and a height of 18 is at y 36; rows above the first get a
    // negative y.
    return QRect(0, (index.row() - firstShownRow()) * height, viewport()->width(), height);
}

void UniformRowView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    const int row = index.row();
    const int first = firstShownRow();
    const int shown = wholeRowsShown();
    int top = first;
    switch (hint) {
    case EnsureVisible:
        if (row < first)
            top = row;
        else if (row >= first + shown)
            top = row - shown + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - shown + 1;
        break;
    case PositionAtCenter:
        top = row - shown / 2;
        break;
    }
    // The scroll bar clamps the value to its range, so a top below 0 or past the last page ends at
    // that limit.
    verticalScrollBar()->setValue(top);
}

QModelIndex UniformRowView::indexAt(const QPoint &point) const
{
    // Points left or right of the viewport, or above it, hit no row; a y past the last row gives
    // an invalid index too.
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = firstShownRow() + point.y() / rowHeight();
    return row < rowCount() ? rowIndex(row) : QModelIndex();
}

QModelIndex UniformRowView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row, at is -1: both up and down then land on row 0.
    const int at = current.isValid() ? current.row() : -1;
    int row = at;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = at < 0 ? 0 : at - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = at + 1;
        break;
    case MovePageUp:
    case MovePageDown: {
        // A viewport's height up or down from the row's top, to the row found there (as the tree
        // view pages).
        const long long height = rowHeight();
        // Worked in 64 bits against overflow. At row 20 with a height of 18 and a 180-pixel
        // viewport, page down aims at 540, which is row 30; page up aims at 180, which is row 10.
        const long long target = at * height + (cursorAction == MovePageUp ? -1 : 1) * viewport()->height();
        row = target < 0 ? 0 : static_cast<int>(std::min<long long>(target / height, rows - 1));
        break;
    }
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    default:
        break;
    }
    // The clamp keeps every move in range: down on the last row stays there. Actions not listed
    // keep the current row.
    return rowIndex(std::clamp(row, 0, rows - 1));
}

int UniformRowView::horizontalOffset() const
{
    return 0;
}

int UniformRowView::verticalOffset() const
{
    // The pixel offset of the first shown row.
    return firstShownRow() * rowHeight();
}

bool UniformRowView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

void UniformRowView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = rowCount();
    if (rows == 0 || !selectionModel())
        return;
    const QRect area = rect.normalized();
    const int height = rowHeight();
    const auto rowAtY = [&](int y) {
        // Rounds toward minus infinity, so with a height of 18 a y of -1 gives the row just above
        // the first shown one, not the first shown row itself.
        return firstShownRow() + (y >= 0 ? y / height : -((-y + height - 1) / height));
    };
    const int top = std::clamp(rowAtY(area.top()), 0, rows - 1);
    const int bottom = std::clamp(rowAtY(area.bottom()), 0, rows - 1);
    // The rows between the top and bottom edges, clamped into the model, are selected as one range
    // in column 0.
    selectionModel()->select(QItemSelection(rowIndex(top), rowIndex(bottom)), command);
}

QRegion UniformRowView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const int first = firstShownRow();
    // One row past those that fit whole, so a partly shown row at the bottom is included.
    const int last = first + viewport()->height() / rowHeight() + 1;
    const int height = rowHeight();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top <= bottom)
            region += QRect(0, (top - first) * height, viewport()->width(), (bottom - top + 1) * height);
    }
    return region;
}

void UniformRowView::paintEvent(QPaintEvent *event)
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The state shared by all rows; each row starts again from it, so that flags set for one row
    // do not carry over to the next.
    const QStyle::State shared = option.state;
    const int height = rowHeight();
    const int first = firstShownRow();
    // Up to the partly shown row at the bottom, and never past the last row.
    const int last = std::min(rows - 1, first + viewport()->height() / height + 1);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    // Hover is found from the cursor's position at painting time.
    const QModelIndex hover =
        viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
    const QRegion region = event->region();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        if (!region.intersects(option.rect))
            continue;
        option.state = shared;
        option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
        option.showDecorationSelected = true;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focused && index == current)
            option.state |= QStyle::State_HasFocus;
        if (index == hover)
            option.state |= QStyle::State_MouseOver;
        if (!(index.flags() & Qt::ItemIsEnabled))
            option.state &= ~QStyle::State_Enabled;
        // The style's row panel is drawn first, and the delegate draws the contents over it.
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
            delegate->paint(&painter, option, index);
    }
}

void UniformRowView::updateGeometries()
{
    const int shown = wholeRowsShown();
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(shown);
    // The range ends where the last page is full: 50 rows with 5 shown give 0 to 45.
    bar->setRange(0, std::max(rowCount() - shown, 0));
    QAbstractItemView::updateGeometries();
}

void UniformRowView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Rows inserted under another parent are not shown by this view.
    if (parent != rootIndex())
        return;
    // An insertion at row 0 changes the first row, which the height is measured from.
    if (start == 0)
        m_rowHeight = 0;
    updateGeometries();
    // Only rows that come into the picture need it drawn again.
    const int first = firstShownRow();
    if (end >= first && start <= first + viewport()->height() / rowHeight() + 1)
        viewport()->update();
}

void UniformRowView::scrollContentsBy(int, int)
{
    // The view scrolls by whole rows, so the viewport is repainted in full rather than shifted.
    viewport()->update();
}

// Type-ahead search is turned off.
void UniformRowView::keyboardSearch(const QString &) {}

void UniformRowView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        // The child is the row number, which ViewAccessible::child maps to that row's interface.
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

void UniformRowView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive())
        return;
    // One row at a time is selected: the first row of each change stands for it.
    const std::pair<const QItemSelection *, QAccessible::Event> changes[] = {
        {&deselected, QAccessible::SelectionRemove}, {&selected, QAccessible::SelectionAdd}};
    // The removal is reported before the addition.
    for (const auto &[change, type] : changes)
        if (!change->isEmpty() && change->first().isValid()) {
            QAccessibleEvent event(this, type);
            event.setChild(change->first().top());
            QAccessible::updateAccessibility(&event);
        }
}

void UniformRowView::changeEvent(QEvent *event)
{
    QAbstractItemView::changeEvent(event);
    // A new font or style can change the delegate's row height.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
}
