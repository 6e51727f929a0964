/*
 * Serves one script page's rows to a list view without storing anything per row. The row count
 * only ever grows. The display text is built on demand from the shared lines store. Only non-zero
 * node pictures are kept, in a map keyed by row. Callers grow the rows, swap the store and set or
 * clear pictures; each change emits the matching insert or dataChanged signal, so attached views
 * redraw only the rows and roles affected.
 */
#include "forms/script/ScriptPageModel.h"

#include "script/ScriptLines.h"
#include "script/ScriptViewRules.h"

ScriptPageModel::ScriptPageModel(const QIcon *icons, int iconCount, QObject *parent)
    : QAbstractListModel(parent), m_icons(icons), m_iconCount(iconCount)
{
}

int ScriptPageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QString ScriptPageModel::rowText(int row) const
{
    if (row < 0 || row >= m_rows)
        return {};
    // The line is read in place: the node shows only its beginning, however long it is.
    const std::string text =
        scriptview::lineNodeText(row + 1, m_lines ? m_lines->text(row) : std::string_view());
    // The built text is taken as Latin-1 bytes, one character per byte.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant ScriptPageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return rowText(index.row());
    case Qt::DecorationRole: {
        const int shown = picture(index.row());
        // A picture number with no icon in the array (negative or at least m_iconCount) gives no
        // decoration. UserRole still reports the raw number.
        return shown >= 0 && shown < m_iconCount ? QVariant(m_icons[shown]) : QVariant();
    }
    case Qt::UserRole:
        return picture(index.row());
    default:
        return {};
    }
}

void ScriptPageModel::setLines(std::shared_ptr<const ScriptLines> lines)
{
    // Setting the same store again emits nothing.
    if (lines == m_lines)
        return;
    m_lines = std::move(lines);
    // A new store changes only the texts, so only DisplayRole is signalled. With no rows there is
    // no valid range to report.
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {Qt::DisplayRole});
}

void ScriptPageModel::growTo(int rows)
{
    if (rows <= m_rows)
        return;
    // New rows always go at the end: growing from 3 to 5 rows announces rows 3 through 4.
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

int ScriptPageModel::picture(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    const auto found = m_pictures.find(row);
    // A row with no map entry has picture 0.
    return found == m_pictures.end() ? 0 : found->second;
}

void ScriptPageModel::setPicture(int row, int picture)
{
    if (row < 0 || row >= m_rows)
        return;
    // A zero picture is erased rather than stored, so the map only ever holds non-zero pictures.
    if (picture == 0)
        m_pictures.erase(row);
    else
        m_pictures[row] = picture;
    emit dataChanged(index(row), index(row), {Qt::DecorationRole, Qt::UserRole});
}

void ScriptPageModel::clearPictures()
{
    // The map is emptied before any signal is sent, so a view that reads picture() while handling
    // dataChanged already sees 0.
    const std::map<int, int> shown = std::move(m_pictures);
    // A moved-from map is valid but in an unspecified state; clearing it makes sure it is empty.
    m_pictures.clear();
    for (const auto &[row, picture] : shown)
        emit dataChanged(index(row), index(row), {Qt::DecorationRole, Qt::UserRole});
}
