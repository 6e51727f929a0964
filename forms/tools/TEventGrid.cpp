/*
 * Gives one mode's event rows a table model, a painting delegate and a table view. The model keeps
 * the rows from EventGrid and one collapsed flag per row, and data() turns each row into text,
 * state and node icons, banding, a link role and a progress role. The delegate reads the two
 * custom roles to draw progress bars and underlined links. TEventGrid owns the model and counts
 * rows from 1, so grid row n is model row n - 1. It hides an event's sub-event rows when the event
 * is collapsed, and passes link clicks to onLinkClicked.
 */
#include "forms/tools/TEventGrid.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// Also used as the view's icon size in the constructor, so the state pictures are drawn at their
// own size.
constexpr int stateIconSize = 14;
const QColor bandColour(228, 228, 228);
const QColor progressColour(0, 0, 255);
const QColor linkColour(0, 0, 255);

// Each byte becomes one character. The explicit length keeps every byte, embedded zeros included.
QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A round picture per state with its mark: i, an hourglass bar, a tick, a cross, an exclamation.
QPixmap statePixmap(int32_t state)
{
    // Draws on a transparent background so only the circle shows in the cell.
    QPixmap pixmap(stateIconSize, stateIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill;
    // Fill by state: 0 blue, 1 orange, 3 red, 4 yellow, and any other value, 2 included, green.
    switch (state) {
    case 0:
        fill = QColor(40, 100, 220);
        break;
    case 1:
        fill = QColor(230, 150, 0);
        break;
    case 3:
        fill = QColor(210, 30, 30);
        break;
    case 4:
        fill = QColor(240, 200, 0);
        break;
    default:
        fill = QColor(30, 160, 60);
        break;
    }
    p.setPen(fill.darker(140));
    p.setBrush(fill);
    // The circle is inset by half a pixel (0.5 to 13.5), so the antialiased one-pixel outline
    // stays inside the 14 by 14 picture.
    p.drawEllipse(QRectF(0.5, 0.5, stateIconSize - 1, stateIconSize - 1));
    // The mark is black on the yellow fill of state 4 and white on every other fill, two pixels
    // wide.
    QPen mark(state == 4 ? Qt::black : Qt::white, 2);
    p.setPen(mark);
    // The centre line, 7.0 for a 14-pixel picture.
    const double c = stateIconSize / 2.0;
    switch (state) {
    case 0:
        p.drawLine(QPointF(c, 6), QPointF(c, 11));
        p.drawPoint(QPointF(c, 3.5));
        break;
    case 1:
        p.drawLine(QPointF(4, c), QPointF(stateIconSize - 4, c));
        break;
    case 3:
        p.drawLine(QPointF(4, 4), QPointF(stateIconSize - 4, stateIconSize - 4));
        p.drawLine(QPointF(stateIconSize - 4, 4), QPointF(4, stateIconSize - 4));
        break;
    case 4:
        p.drawLine(QPointF(c, 3), QPointF(c, 8));
        p.drawPoint(QPointF(c, 10.5));
        break;
    default:
        // The tick runs from (3.5, 7) down to (6, 10) and up to (10.5, 4).
        p.drawLine(QPointF(3.5, c), QPointF(6, 10));
        p.drawLine(QPointF(6, 10), QPointF(10.5, 4));
        break;
    }
    return pixmap;
}

// A 9 by 9 box with a minus sign. A collapsed node gets the extra vertical stroke that turns it
// into a plus.
QIcon nodeIcon(bool collapsed)
{
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 8, 8);
    p.setPen(Qt::black);
    p.drawLine(2, 4, 6, 4);
    if (collapsed)
        p.drawLine(4, 2, 4, 6);
    return QIcon(pixmap);
}

} // namespace

// ---- Model -------------------------------------------------------------------------------------

TEventGridModel::TEventGridModel(QObject *parent) : QAbstractTableModel(parent) {}

QIcon TEventGridModel::stateIcon(int32_t state)
{
    // One cached icon per slot, shared by every model. Each is built on its first request, once
    // the application exists to paint pixmaps.
    static std::array<QIcon, 5> icons;
    // Values outside 0..4 take slot 2, the green tick. For example, state 7 or -1 both show slot
    // 2's picture.
    const std::size_t slot = state >= 0 && state <= 4 ? static_cast<std::size_t>(state) : 2;
    if (icons[slot].isNull())
        icons[slot] = QIcon(statePixmap(static_cast<int32_t>(slot)));
    return icons[slot];
}

void TEventGridModel::setRows(std::vector<EventGrid::Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The flags are rebuilt at the same length as the rows, all expanded, so isCollapsed and
    // setCollapsed index both vectors alike.
    m_collapsed.assign(m_rows.size(), false);
    endResetModel();
}

void TEventGridModel::setCollapsed(int modelRow, bool collapsed)
{
    // An out-of-range row is ignored.
    if (modelRow < 0 || modelRow >= static_cast<int>(m_collapsed.size()))
        return;
    m_collapsed[static_cast<std::size_t>(modelRow)] = collapsed;
    // Only the node icon in column 0 depends on the flag, so only that cell's decoration is
    // refreshed.
    emit dataChanged(index(modelRow, 0), index(modelRow, 0), {Qt::DecorationRole});
}

bool TEventGridModel::isCollapsed(int modelRow) const
{
    return modelRow >= 0 && modelRow < static_cast<int>(m_collapsed.size()) &&
           m_collapsed[static_cast<std::size_t>(modelRow)];
}

int TEventGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TEventGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : EventGrid::columnCount;
}

QVariant TEventGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const EventGrid::Row &row = m_rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Every text is shown as it stands: nothing a script wrote is read as markup.
        if (column == EventGrid::additionalInfoColumn)
            return row.link.empty() ? QStringLiteral("N/A") : QStringLiteral("Click Here");
        // Any other column shows its stored cell text, read as Latin-1.
        return latin1(row.cells[static_cast<std::size_t>(column)]);
    case Qt::DecorationRole:
        // The description column carries the state picture. Column 0 carries the node box only for
        // a row whose span is above 1, that is, one with sub-events below it.
        if (column == EventGrid::descriptionColumn)
            return stateIcon(row.state);
        if (column == 0 && row.span > 1)
            return nodeIcon(isCollapsed(index.row()));
        return {};
    case Qt::ToolTipRole:
        if (column == EventGrid::additionalInfoColumn && !row.link.empty())
            return latin1(row.link);
        return {};
    case Qt::BackgroundRole:
        // Banding follows model rows, not displayed rows. Hiding sub-events can therefore put two
        // rows of the same colour next to each other.
        return index.row() % 2 == 0 ? QVariant(bandColour) : QVariant(QApplication::palette().base());
    case LinkRole:
        // Returned even when empty. The delegate and cellClicked test for emptiness themselves.
        return latin1(row.link);
    case ProgressRole:
        return row.progress;
    default:
        return {};
    }
}

QVariant TEventGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= EventGrid::columnCount)
        return {};
    // section was checked against columnCount above, so the index stays inside headings().
    return QString::fromLatin1(EventGrid::headings()[static_cast<std::size_t>(section)]);
}

// ---- Delegate ----------------------------------------------------------------------------------

void TEventGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const int column = index.column();
    if (column == EventGrid::progressColumn) {
        const int progress = index.data(TEventGridModel::ProgressRole).toInt();
        // When no bar is shown, the cell falls through to the default painting below.
        if (EventGrid::showsProgressBar(progress)) {
            QStyleOptionViewItem background(option);
            initStyleOption(&background, index);
            // The style paints the background with the text removed, so selection and band colours
            // show without the number under the bar.
            background.text.clear();
            QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
            // The bar is inset 2 pixels at the top and left and 3 at the bottom and right.
            const QRect bar = option.rect.adjusted(2, 2, -3, -3);
            painter->save();
            painter->setPen(Qt::black);
            painter->setBrush(Qt::white);
            painter->drawRect(bar);
            QRect done = bar.adjusted(1, 1, 0, 0);
            // The fill starts inside the 1-pixel border and scales with progress. Multiplying
            // before dividing keeps small values: an inner width of 80 at 37% gives 2960 / 100 =
            // 29 pixels.
            done.setWidth(done.width() * progress / 100);
            painter->fillRect(done, progressColour);
            // From 50% the centred text lies over blue, so it turns white.
            painter->setPen(progress >= 50 ? Qt::white : Qt::black);
            painter->drawText(bar, Qt::AlignCenter, QStringLiteral("%1%").arg(progress));
            // Restoring keeps this cell's pen and brush out of the cells painted after it.
            painter->restore();
            return;
        }
    }
    // Only a cell with a link is drawn as one. Empty links fall through to plain "N/A" text.
    if (column == EventGrid::additionalInfoColumn &&
        !index.data(TEventGridModel::LinkRole).toString().isEmpty()) {
        QStyleOptionViewItem link(option);
        initStyleOption(&link, index);
        link.font.setUnderline(true);
        link.palette.setColor(QPalette::Text, linkColour);
        // Setting the highlighted colour too keeps the link blue when its row is selected.
        link.palette.setColor(QPalette::HighlightedText, linkColour);
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &link, painter);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

// ---- Grid --------------------------------------------------------------------------------------

TEventGrid::TEventGrid(QWidget *parent) : QTableView(parent), m_model(this)
{
    // The column widths are those of the original grid, made for the design face.
    setFont(fonts::design());
    // The header is set separately so the headings match the design face used for the column
    // widths.
    horizontalHeader()->setFont(fonts::design());
    // The model is a member parented to the view, so it lives exactly as long as the grid.
    setModel(&m_model);
    setItemDelegate(new TEventGridDelegate(this));
    verticalHeader()->hide();
    // Fixed 18-pixel rows that the user cannot resize.
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setIconSize(QSize(stateIconSize, stateIconSize));
    // Clicks and double clicks go to the private handlers, which decide between following a link
    // and toggling a node.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) { cellClicked(index); });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { cellDoubleClicked(index); });
}

void TEventGrid::setRows(std::vector<EventGrid::Row> rows)
{
    m_model.setRows(std::move(rows));
    // A reset shows every row again; nothing is left hidden from an earlier fill.
    for (int r = 0; r < m_model.rowCount(); ++r)
        if (isRowHidden(r))
            setRowHidden(r, false);
}

void TEventGrid::setNodeExpanded(int gridRow, bool expanded)
{
    const auto &rows = m_model.rows();
    // Grid rows start at 1. A row without sub-events (span 1 or less) is not a node and is
    // ignored.
    const int modelRow = gridRow - 1;
    if (modelRow < 0 || modelRow >= static_cast<int>(rows.size()) ||
        rows[static_cast<std::size_t>(modelRow)].span <= 1)
        return;
    // Asking for the state the node already has changes nothing and sends no refresh.
    if (m_model.isCollapsed(modelRow) == !expanded)
        return;
    m_model.setCollapsed(modelRow, !expanded);
    const int span = rows[static_cast<std::size_t>(modelRow)].span;
    // The span counts the event row itself. A node at model row 4 with span 3 hides or shows rows
    // 5 and 6.
    for (int r = modelRow + 1; r < modelRow + span; ++r)
        setRowHidden(r, !expanded);
}

// Every node is opened through setNodeExpanded, using grid row r + 1.
void TEventGrid::expandAll()
{
    const auto &rows = m_model.rows();
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].span > 1)
            setNodeExpanded(static_cast<int>(r) + 1, true);
}

void TEventGrid::contractAll()
{
    const auto &rows = m_model.rows();
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].span > 1)
            setNodeExpanded(static_cast<int>(r) + 1, false);
}

int TEventGrid::displayedRowCount() const
{
    // Starts at 1 for the heading row. For example, 10 model rows with 4 hidden give 7.
    int shown = 1;
    for (int r = 0; r < m_model.rowCount(); ++r)
        shown += isRowHidden(r) ? 0 : 1;
    return shown;
}

int TEventGrid::currentGridRow() const
{
    const QModelIndex current = currentIndex();
    // With no current cell the answer is 1, the heading row.
    return current.isValid() ? current.row() + 1 : 1;
}

void TEventGrid::selectGridRow(int gridRow)
{
    const int modelRow = gridRow - 1;
    // Rows outside the grid are ignored.
    if (modelRow < 0 || modelRow >= m_model.rowCount())
        return;
    // Setting the current index as well as the selection lets currentGridRow report the chosen row
    // afterwards.
    setCurrentIndex(m_model.index(modelRow, 0));
    selectRow(modelRow);
    scrollToGridRow(gridRow);
}

void TEventGrid::scrollToGridRow(int gridRow)
{
    const int rowCount = m_model.rowCount();
    if (rowCount == 0)
        return;
    // Out-of-range rows are clamped. nextFreeRow (row count + 1), for example, scrolls to the last
    // row. An empty grid returns above.
    const int modelRow = std::clamp(gridRow - 1, 0, rowCount - 1);
    scrollTo(m_model.index(modelRow, 0));
}

// gridText uses these flags, so copied text leaves out hidden columns.
std::array<bool, EventGrid::columnCount> TEventGrid::shownColumns() const
{
    std::array<bool, EventGrid::columnCount> shown{};
    for (int c = 0; c < EventGrid::columnCount; ++c)
        shown[static_cast<std::size_t>(c)] = !isColumnHidden(c);
    return shown;
}

std::string TEventGrid::text() const
{
    return EventGrid::gridText(m_model.rows(), shownColumns());
}

void TEventGrid::cellClicked(const QModelIndex &index)
{
    // Only the additional-info column follows links, and only when a handler is set.
    if (index.column() != EventGrid::additionalInfoColumn || !onLinkClicked)
        return;
    const QString link = index.data(TEventGridModel::LinkRole).toString();
    if (!link.isEmpty())
        onLinkClicked(link.toLatin1().toStdString());
}

void TEventGrid::cellDoubleClicked(const QModelIndex &index)
{
    if (index.isValid() && index.column() != EventGrid::additionalInfoColumn)
        setNodeExpanded(index.row() + 1, m_model.isCollapsed(index.row()));
}
