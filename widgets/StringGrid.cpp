#include "widgets/StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPalette>

#include <algorithm>

void StringGridModel::setSize(int rows, int columns)
{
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
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

void StringGridModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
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
        return fixed ? QVariant(QApplication::palette().button()) : QVariant();
    default:
        return {};
    }
}

StringGrid::StringGrid(QWidget *parent) : QTableView(parent)
{
    setModel(&m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString StringGrid::selectionAsText() const
{
    QModelIndexList picked = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    int top = 0, left = 0, bottom = m_model.rowCount() - 1, right = m_model.columnCount() - 1;
    if (!picked.isEmpty()) {
        top = left = INT_MAX;
        bottom = right = -1;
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
