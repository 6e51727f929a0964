#include "widgets/UniformRowView.h"

#include <QCursor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

UniformRowView::UniformRowView(QWidget *parent) : QAbstractItemView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAttribute(Qt::WA_Hover);
}

void UniformRowView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    QAbstractItemView::setModel(model);
    if (model) {
        m_modelConnections.append(
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { relayout(); }));
        m_modelConnections.append(
            connect(model, &QAbstractItemModel::layoutChanged, this, [this] { relayout(); }));
    }
    relayout();
}

void UniformRowView::reset()
{
    QAbstractItemView::reset();
    relayout();
}

void UniformRowView::doItemsLayout()
{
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
    return std::max(fontMetrics().height(), 1);
}

int UniformRowView::firstShownRow() const
{
    return verticalScrollBar()->value();
}

int UniformRowView::wholeRowsShown() const
{
    return std::max(viewport()->height() / rowHeight(), 1);
}

QRect UniformRowView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    const int height = rowHeight();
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
    verticalScrollBar()->setValue(top);
}

QModelIndex UniformRowView::indexAt(const QPoint &point) const
{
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
    return rowIndex(std::clamp(row, 0, rows - 1));
}

int UniformRowView::horizontalOffset() const
{
    return 0;
}

int UniformRowView::verticalOffset() const
{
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
        return firstShownRow() + (y >= 0 ? y / height : -((-y + height - 1) / height));
    };
    const int top = std::clamp(rowAtY(area.top()), 0, rows - 1);
    const int bottom = std::clamp(rowAtY(area.bottom()), 0, rows - 1);
    selectionModel()->select(QItemSelection(rowIndex(top), rowIndex(bottom)), command);
}

QRegion UniformRowView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const int first = firstShownRow();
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
    const QStyle::State shared = option.state;
    const int height = rowHeight();
    const int first = firstShownRow();
    const int last = std::min(rows - 1, first + viewport()->height() / height + 1);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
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
    bar->setRange(0, std::max(rowCount() - shown, 0));
    QAbstractItemView::updateGeometries();
}

void UniformRowView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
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
    viewport()->update();
}

void UniformRowView::changeEvent(QEvent *event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
}
