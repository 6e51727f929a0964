/*
 * A read-only table of strings. StringGridModel keeps rows × columns of texts in one row-major
 * vector and paints the fixed rows and columns with the button brush. StringGrid shows that model
 * through a delegate that expands tabs, and turns the selection into tab-separated text. setSize
 * empties every cell, so cells are filled after the size is set.
 */
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>

namespace {

// A tab in a cell moves the text on to the next tab stop, every eight average characters of the
// grid's font, as the system's text drawing expands tabs; the text stays on one line. A cell
// without a tab is drawn as any table draws it.
class TabStopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Tab stops fall every charsPerTab average character widths: with an average of 7 pixels, a
    // tab moves the text to the next multiple of 56.
    static constexpr int charsPerTab = 8;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        // Only text holding a tab takes the drawing below; any other cell is drawn by the base
        // delegate.
        if (!text.contains(QLatin1Char('\t'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // With the text cleared, the style draws the cell's background, selection, focus and icon
        // but no text; the text is then drawn with tab stops.
        cell.text.clear();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        const int margin = textMargin(style, cell, view);
        QTextOption layout(cell.displayAlignment);
        layout.setWrapMode(QTextOption::NoWrap);
        layout.setTabStopDistance(tabStop(cell.fontMetrics));
        painter->save();
        painter->setFont(cell.font);
        // The colour group follows the enabled state and the role follows selection, so selected
        // cells get the highlighted text colour.
        painter->setPen(cell.palette.color(
            cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
            cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(cell.rect.adjusted(margin, 0, -margin, 0)), text, layout);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.contains(QLatin1Char('\t')))
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget *view = option.widget;
        const int margin = textMargin(view ? view->style() : QApplication::style(), cell, view);
        // The one-line width with tabs expanded to the same stops that paint uses, plus the margin
        // on both sides; the height is one line.
        const QSize shown =
            cell.fontMetrics.size(Qt::TextExpandTabs | Qt::TextSingleLine, text, tabStop(cell.fontMetrics));
        return {shown.width() + 2 * margin, shown.height()};
    }

private:
    // The average character is that of the lower-case letters, as the font tables of the faces the
    // windows were drawn in state it (some faces of the same metrics state an average over all
    // their glyphs, which is wider).
    static int tabStop(const QFontMetrics &metrics)
    {
        static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        // Rounded to the nearest pixel: letters 182 pixels wide give (182 + 13) / 26 = 7. The
        // floor of 1 keeps the tab stop positive for a font that measures zero.
        const int average = (metrics.horizontalAdvance(letters) + letters.size() / 2) / letters.size();
        return charsPerTab * std::max(average, 1);
    }

    // The room a table keeps each side of a cell's text.
    static int textMargin(const QStyle *style, const QStyleOptionViewItem &cell, const QWidget *view)
    {
        // The style's focus-frame margin plus one. Both paint and sizeHint use it, so the size
        // hint matches what is drawn.
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, view) + 1;
    }
};

} // namespace

void StringGridModel::setSize(int rows, int columns)
{
    // A model reset, because the shape changes. Negative sizes become 0. The product is taken in
    // size_t, so a large grid does not overflow int.
    beginResetModel();
    m_rows = std::max(rows, 0);
    m_columns = std::max(columns, 0);
    m_cells.assign(static_cast<std::size_t>(m_rows) * m_columns, QString());
    endResetModel();
}

void StringGridModel::setFixed(int rows, int columns)
{
    m_fixedRows = std::max(rows, 0);
    m_fixedColumns = std::max(columns, 0);
    // The shape is unchanged, so the views are told that every cell changed and they repaint the
    // backgrounds. An empty grid has no valid index to name.
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

void StringGridModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    // Row-major: in a grid of 4 columns, cell (1, 2) is element 1 * 4 + 2 = 6.
    QString &cell = m_cells[static_cast<std::size_t>(row) * m_columns + column];
    // The same text again changes nothing on screen: the views are not told.
    if (cell == text)
        return;
    cell = text;
    emit dataChanged(index(row, column), index(row, column));
}

QString StringGridModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    return m_cells[static_cast<std::size_t>(row) * m_columns + column];
}

int StringGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int StringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool fixed = isFixed(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    case Qt::BackgroundRole:
        // Fixed cells take the application palette's button brush. Other cells return no value, so
        // the view's own background shows.
        return fixed ? QVariant(QApplication::palette().button()) : QVariant();
    default:
        return {};
    }
}

StringGrid::StringGrid(QWidget *parent) : QTableView(parent)
{
    setModel(&m_model);
    // Parented to the view, so the delegate is deleted with it.
    setItemDelegate(new TabStopDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString StringGrid::selectionAsText() const
{
    QModelIndexList picked = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    // With nothing selected, the bounds span the whole grid. For an empty grid, bottom and right
    // are -1 and the result is empty.
    int top = 0, left = 0, bottom = m_model.rowCount() - 1, right = m_model.columnCount() - 1;
    if (!picked.isEmpty()) {
        top = left = INT_MAX;
        bottom = right = -1;
        // The bounding rectangle of the selected indexes: a cell inside it is copied even when it
        // is not itself selected.
        for (const QModelIndex &i : picked) {
            top = std::min(top, i.row());
            bottom = std::max(bottom, i.row());
            left = std::min(left, i.column());
            right = std::max(right, i.column());
        }
    }
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList texts;
        for (int c = left; c <= right; ++c)
            if (!isColumnHidden(c))
                texts << m_model.cell(r, c);
        lines << texts.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void StringGrid::copySelection() const
{
    QApplication::clipboard()->setText(selectionAsText());
}
