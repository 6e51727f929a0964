/*
 * Runs the event viewer window: a tree of modes beside a stack of panels, one TEventGrid per page,
 * with a toolbar, menus, a grid popup and two status panels. Store notifications look the event up
 * in the EventListManager singleton and rebuild the affected mode's grid from the store. FillGrid
 * records each mode's next free row. The tree's selection decides which panel shows and which grid
 * the navigation actions work on. Each column's visibility is kept the same in every grid, in the
 * View menu's check marks and in each popup item's data flag (1 when hidden). Link clicks are
 * classified, confirmed through MessageBox and opened through an EventLinkOpener, either the one
 * passed in or one the window owns.
 */
#include "forms/tools/TFormEvent.h"
#include "forms/common/AlwaysOnTop.h"

#include "core/events/EventLink.h"
#include "core/events/EventListManager.h"
#include "forms/common/MessageBox.h"
#include "forms/tools/EventLinkOpener.h"
#include "forms/tools/TEventGrid.h"
#include "widgets/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int hintPanelWidth = 450;
constexpr int countPanelWidth = 200;
// Tag t of the column menu items names column t, so tags 1..5 are grid column indexes.
constexpr const char *columnNames[5] = {"Time", "State", "Description", "Additional Info", "Progress"};

QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

TFormEvent::TFormEvent(MessageBox *boxes, EventLinkOpener *opener, QWidget *owner)
    : QMainWindow(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_boxes(boxes), m_opener(opener),
      m_store(EventListManager::getInstance())
{
    // With no opener supplied, the window makes its own, and m_ownOpener keeps it alive as long as
    // the window.
    if (!m_opener) {
        m_ownOpener = std::make_unique<QtEventLinkOpener>();
        m_opener = m_ownOpener.get();
    }
    setWindowTitle(QStringLiteral("Event Viewer"));
    setFont(fonts::design(fontPointSize));
    resize(windowWidth, windowHeight);
    setMinimumSize(minimumWidth, minimumHeight);

    // The mode panels, each with its grid, stacked beside the tree.
    auto *panels = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(panels);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // Both name tables run in page order, the same order as the tree's children and pageOfMode.
    static const char *panelNames[EventGrid::pageCount] = {
        "PanelControl",   "PanelIP",          "PanelLCCSim", "PanelDiag",     "PanelTest",   "PanelMonitor",
        "PanelIPMonitor", "PanelHDLCMonitor", "PanelScript", "PanelIPScript", "PanelReplay", "PanelSystem"};
    static const char *gridNames[EventGrid::pageCount] = {
        "AdvStringGridControlEvents",   "AdvStringGridIPEvents",          "AdvStringGridLCCSimEvents",
        "AdvStringGridDiagEvents",      "AdvStringGridTestEvents",        "AdvStringGridMonitorEvents",
        "AdvStringGridIPMonitorEvents", "AdvStringGridHDLCMonitorEvents", "AdvStringGridScriptEvents",
        "AdvStringGridIPScriptEvents",  "AdvStringGridReplayEvents",      "AdvStringGridSystemEvents"};
    for (int page = 0; page < EventGrid::pageCount; ++page) {
        auto *panel = new QWidget(panels);
        panel->setObjectName(latin1(panelNames[page]));
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *grid = new TEventGrid(panel);
        grid->setObjectName(latin1(gridNames[page]));
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // Link clicks from every grid come back to GridLinkClick.
        grid->onLinkClicked = [this](const std::string &target) { GridLinkClick(target); };
        // One popup serves all grids. It opens at the clicked point, mapped from the grid's
        // viewport to the screen.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &at) { PopupMenuGrid->popup(grid->viewport()->mapToGlobal(at)); });
        layout->addWidget(grid);
        panelLayout->addWidget(panel);
        // Every panel starts hidden. ShowModePanel or TreeViewModeChange shows exactly one.
        panel->hide();
        m_panels[static_cast<std::size_t>(page)] = panel;
        m_grids[static_cast<std::size_t>(page)] = grid;
    }

    // The tree must exist before the splitter takes it as its first pane.
    buildTree();
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->addWidget(PanelTree);
    Splitter->addWidget(panels);
    // On resize the tree keeps its width and the panels take the rest.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    // Dragging cannot collapse a pane. The tree is hidden only through
    // ActionShowHideEventTreeExecute.
    Splitter->setChildrenCollapsible(false);
    PanelTree->setMinimumWidth(0);
    Splitter->setSizes({treeWidth, windowWidth - treeWidth});
    setCentralWidget(Splitter);

    StatusHint = new QLabel(this);
    StatusHint->setFixedWidth(hintPanelWidth);
    StatusCount = new QLabel(this);
    StatusCount->setFixedWidth(countPanelWidth);
    statusBar()->addPermanentWidget(StatusHint);
    // The count panel stretches over whatever width the hint panel leaves.
    statusBar()->addPermanentWidget(StatusCount, 1);

    // Must come before the lines below. They use the View items, and ClearEvents reads the popup
    // items' flags through ResetColumns.
    buildMenus();

    for (QAction *item : m_viewColumnItems)
        item->setChecked(true);
    // Clears the store singleton as well as the grids, so opening the window starts with no
    // events.
    ClearEvents();
    // Selects the system node in the tree and shows its panel.
    SetMode(EventGrid::systemMode);
}

TFormEvent::~TFormEvent()
{
    // FormDestroy raises m_closing before Qt deletes the children, so late tree-change signals are
    // ignored.
    FormDestroy();
}

void TFormEvent::buildTree()
{
    PanelTree = new QWidget(this);
    auto *layout = new QVBoxLayout(PanelTree);
    layout->setContentsMargins(0, 0, 0, 0);
    TreeViewMode = new QTreeWidget(PanelTree);
    TreeViewMode->setHeaderHidden(true);
    // The tree keeps its width of 165; a small indent keeps the mode names whole.
    TreeViewMode->setIndentation(12);
    TreeViewMode->setIconSize(QSize(16, 16));
    layout->addWidget(TreeViewMode);
    // Child i of the root is page i, which SetMode and GetSelectedMode rely on.
    auto *root = new QTreeWidgetItem(TreeViewMode, {latin1(EventGrid::rootName)});
    root->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
    QIcon child;
    // A closed folder normally, and an open one while the item is selected.
    child.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal, QIcon::Off);
    child.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected, QIcon::Off);
    for (const char *name : EventGrid::pageNames()) {
        auto *item = new QTreeWidgetItem(root, {latin1(name)});
        item->setIcon(0, child);
    }
    root->setExpanded(true);
    connect(TreeViewMode, &QTreeWidget::currentItemChanged, this, [this] { TreeViewModeChange(); });
}

void TFormEvent::buildMenus()
{
    QStyle *look = style();
    // Hint text serves as both status tip and tooltip. The status tip reaches the hint panel
    // through event().
    auto action = [this](const char *text, const char *hint, auto handler) {
        auto *item = new QAction(latin1(text), this);
        item->setStatusTip(latin1(hint));
        item->setToolTip(latin1(hint));
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    ActionNavPreviousEvent =
        action("Previous Event", "Previous Event", [this] { ActionNavPreviousEventExecute(); });
    ActionNavPreviousEvent->setIcon(look->standardIcon(QStyle::SP_ArrowUp));
    ActionNavNextEvent = action("Next Event", "Next Event", [this] { ActionNavNextEventExecute(); });
    ActionNavNextEvent->setIcon(look->standardIcon(QStyle::SP_ArrowDown));
    ActionNavUpOneLevel = action("Up One Level", "Up a Level", [this] { ActionNavUpOneLevelExecute(); });
    ActionNavUpOneLevel->setIcon(look->standardIcon(QStyle::SP_FileDialogToParent));
    ActionShowHideEventTree =
        action("Show/Hide Event Tree", "Show/Hide Event Tree", [this] { ActionShowHideEventTreeExecute(); });
    ActionShowHideEventTree->setIcon(look->standardIcon(QStyle::SP_FileDialogListView));
    ActionShowHideEventTree->setCheckable(true);
    // Properties and Export carry no operation.
    ActionProperties = action("Properties", "Event Properties", [] {});
    ActionProperties->setIcon(look->standardIcon(QStyle::SP_FileDialogInfoView));
    ActionExportEvents = action("Export Events", "Export Events", [] {});
    ActionExportEvents->setIcon(look->standardIcon(QStyle::SP_DialogSaveButton));
    ActionClearEvents = action("Clear Events", "Clear Events", [this] { ActionClearEventsExecute(); });
    ActionClearEvents->setIcon(look->standardIcon(QStyle::SP_TrashIcon));
    ActionExit = action("Exit", "Exit", [this] { ActionExitExecute(); });
    ActionExpandAll = action("Expand All", "Expand All", [this] { ActionExpandAllExecute(); });
    ActionContractAll = action("Contract All", "Contract All", [this] { ActionContractAllExecute(); });
    ActionCopytoClipboard =
        action("Copy to Clipboard", "Copy to Clipboard", [this] { ActionCopytoClipboardExecute(); });

    auto *tools = addToolBar(QStringLiteral("Events"));
    tools->setMovable(false);
    tools->setIconSize(QSize(16, 16));
    tools->addAction(ActionNavPreviousEvent);
    tools->addAction(ActionNavNextEvent);
    tools->addSeparator();
    tools->addAction(ActionNavUpOneLevel);
    tools->addAction(ActionShowHideEventTree);
    tools->addSeparator();
    tools->addAction(ActionProperties);
    tools->addAction(ActionExportEvents);
    tools->addSeparator();
    tools->addAction(ActionClearEvents);
    // The toolbar button made for the show/hide action.
    ToolButtonShowHideTree = qobject_cast<QToolButton *>(tools->widgetForAction(ActionShowHideEventTree));

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(ActionExit);
    QMenu *actions = menuBar()->addMenu(QStringLiteral("&Action"));
    actions->addAction(ActionNavPreviousEvent);
    actions->addAction(ActionNavNextEvent);
    actions->addSeparator();
    actions->addAction(ActionClearEvents);
    MenuView = menuBar()->addMenu(QStringLiteral("&View"));
    MenuView->addAction(ActionShowHideEventTree);
    MenuView->addSeparator();
    for (int tag = 1; tag <= 5; ++tag) {
        QAction *item = MenuView->addAction(latin1(columnNames[tag - 1]));
        item->setCheckable(true);
        // The data is the column tag, which each item's handler also captures.
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { ActionHideColumnsExecute(tag); });
        m_viewColumnItems[static_cast<std::size_t>(tag - 1)] = item;
    }
    MenuView->addSeparator();
    MenuView->addAction(ActionExpandAll);
    MenuView->addAction(ActionContractAll);
    MenuView->addSeparator();
    MenuView->addAction(ActionCopytoClipboard);

    PopupMenuGrid = new QMenu(this);
    PopupMenuGrid->addAction(ActionNavPreviousEvent);
    PopupMenuGrid->addAction(ActionNavNextEvent);
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionClearEvents);
    PopupMenuGrid->addSeparator();
    PopupShowHideEventTree = PopupMenuGrid->addAction(QStringLiteral("Show/Hide Event Tree"));
    // Data 0 while the tree is shown, 1 while it is hidden.
    PopupShowHideEventTree->setData(0);
    connect(PopupShowHideEventTree, &QAction::triggered, this, [this] { ActionShowHideEventTreeExecute(); });
    PopupMenuGrid->addSeparator();
    for (int tag = 1; tag <= 5; ++tag) {
        QAction *item =
            PopupMenuGrid->addAction(QStringLiteral("Show/Hide %1 Column").arg(latin1(columnNames[tag - 1])));
        // Data 0 while the column is shown. The show/hide handlers flip it to 1 when they hide the
        // column.
        item->setData(0);
        connect(item, &QAction::triggered, this, [this, tag] { ActionShowHideColumnExecute(tag); });
        m_popupColumnItems[static_cast<std::size_t>(tag - 1)] = item;
    }
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionExpandAll);
    PopupMenuGrid->addAction(ActionContractAll);
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionCopytoClipboard);
}

int TFormEvent::tagOf(const QAction *item)
{
    // An action without data reads as 0.
    return item->data().toInt();
}

void TFormEvent::AddAlwaysOnTopItem()
{
    // The always-on-top item is added at most once.
    if (!m_alwaysOnTopItem)
        m_alwaysOnTopItem = addAlwaysOnTopItem(this, PopupMenuGrid);
}

void TFormEvent::ToggleAlwaysOnTop()
{
    if (m_alwaysOnTopItem)
        m_alwaysOnTopItem->trigger();
}

// ---- Modes and panels ----------------------------------------------------------------------------

void TFormEvent::SetMode(int mode)
{
    m_mode = mode;
    // The terminal mode is recorded but switches no panel.
    if (mode == modeTerminal)
        return;
    QTreeWidgetItem *root = TreeViewMode->topLevelItem(0);
    QTreeWidgetItem *node = root->child(EventGrid::pageOfMode(mode));
    // Changing the tree's item also emits currentItemChanged, which shows the same panel through
    // TreeViewModeChange.
    if (TreeViewMode->currentItem() != node)
        TreeViewMode->setCurrentItem(node);
    ShowModePanel();
}

int TFormEvent::GetSelectedMode() const
{
    const QTreeWidgetItem *item = TreeViewMode->currentItem();
    // Nothing selected, or the root selected, counts as the system mode.
    if (!item || !item->parent())
        return EventGrid::systemMode;
    return EventGrid::modeOfPage(item->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(item)));
}

bool TFormEvent::rootSelected() const
{
    const QTreeWidgetItem *item = TreeViewMode->currentItem();
    return item && !item->parent();
}

int TFormEvent::GetNextFreeRow(int mode) const
{
    // Unknown modes report 1, the first row.
    if (mode < 0 || mode >= static_cast<int>(m_nextFreeRow.size()))
        return 1;
    return m_nextFreeRow[static_cast<std::size_t>(mode)];
}

TEventGrid *TFormEvent::GridOfMode(int mode) const
{
    return m_grids[static_cast<std::size_t>(EventGrid::pageOfMode(mode))];
}

TEventGrid *TFormEvent::selectedGrid() const
{
    return GridOfMode(GetSelectedMode());
}

void TFormEvent::TreeViewModeChange()
{
    // While the window is destroyed its panels may already be gone.
    if (m_closing)
        return;
    for (QWidget *panel : m_panels)
        panel->hide();
    // Shows the tree's mode panel. m_mode is left as it is.
    m_panels[static_cast<std::size_t>(EventGrid::pageOfMode(GetSelectedMode()))]->show();
}

void TFormEvent::ShowModePanel()
{
    UpdateEventCount();
    for (QWidget *panel : m_panels)
        panel->hide();
    m_panels[static_cast<std::size_t>(EventGrid::pageOfMode(m_mode))]->show();
}

void TFormEvent::UpdateEventCount()
{
    uint64_t total = 0;
    // Sums the store's counts for modes 0 up to countedModes - 1.
    for (int mode = 0; mode < countedModes; ++mode)
        total += m_store->getEventCount(mode);
    StatusCount->setText(QStringLiteral("%1 event(s)").arg(total));
}

// ---- Following the store ------------------------------------------------------------------------

void TFormEvent::EventAdded(uint64_t id)
{
    if (const auto event = m_store->findEvent(id)) {
        // The added event's type becomes the current mode. Its grid is refilled, but no panel is
        // switched.
        m_mode = event->getType();
        FillGrid(m_mode);
    }
    // Counted even when the id is not found.
    UpdateEventCount();
}

void TFormEvent::EventUpdated(uint64_t id)
{
    if (const auto event = m_store->findEvent(id))
        FillGrid(event->getType());
}

void TFormEvent::EventRemoved(uint64_t id)
{
    // Refills only while the store still finds the event.
    EventUpdated(id);
}

void TFormEvent::SubEventAdded(uint64_t id, int32_t index)
{
    // Refills only when both the event and that sub-event are found.
    if (const auto event = m_store->findEvent(id))
        if (event->getSubEvent(index))
            FillGrid(event->getType());
}

void TFormEvent::SubEventUpdated(uint64_t id, int32_t index)
{
    SubEventAdded(id, index);
}

void TFormEvent::SubEventRemoved(uint64_t id, int32_t index)
{
    SubEventAdded(id, index);
}

void TFormEvent::FillGrid(int mode)
{
    // Each mode's rows are read from that mode's own list, whatever mode was added to last.
    TEventGrid *grid = GridOfMode(mode);
    // The grid is rebuilt whole from the store, which also reopens every node.
    grid->setRows(EventGrid::buildRows(*m_store, mode));
    const int nextFree = grid->nextFreeRow();
    if (mode >= 0 && mode < static_cast<int>(m_nextFreeRow.size()))
        m_nextFreeRow[static_cast<std::size_t>(mode)] = nextFree;
    // Scrolls the grid of the tree's selected mode, which may differ from the one refilled.
    // Scrolling clamps the row.
    selectedGrid()->scrollToGridRow(nextFree);
}

// ---- Clearing and columns -----------------------------------------------------------------------

void TFormEvent::InitGrids()
{
    for (TEventGrid *grid : m_grids)
        grid->clearRows();
}

void TFormEvent::ResetColumns()
{
    const auto &widths = EventGrid::initialWidths();
    for (TEventGrid *grid : m_grids) {
        for (int c = 0; c < EventGrid::columnCount; ++c) {
            // Each column is shown at its starting width first.
            grid->setColumnHidden(c, false);
            grid->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
        }
        // Columns the popup marks as hidden (flag 1) are hidden again, so a clear keeps the user's
        // choices.
        for (int tag = 1; tag <= 5; ++tag)
            if (tagOf(m_popupColumnItems[static_cast<std::size_t>(tag - 1)]) == 1)
                grid->setColumnHidden(tag, true);
    }
}

void TFormEvent::ClearEvents()
{
    InitGrids();
    ResetColumns();
    // Clears the store, then every mode's next free row returns to 1.
    m_store->clear();
    m_nextFreeRow.fill(1);
    UpdateEventCount();
}

void TFormEvent::ActionClearEventsExecute()
{
    // Without a MessageBox, or without confirmation, nothing is cleared.
    if (!m_boxes || !m_boxes->confirm(clearQuestion))
        return;
    m_store->clear();
    ClearEvents();
}

void TFormEvent::setColumnShownEverywhere(int column, bool shown)
{
    for (TEventGrid *grid : m_grids)
        grid->setColumnHidden(column, !shown);
}

void TFormEvent::ActionHideColumnsExecute(int tag)
{
    // Tags outside firstHideableColumn..columnCount - 1 are ignored.
    if (tag < EventGrid::firstHideableColumn || tag >= EventGrid::columnCount)
        return;
    TEventGrid *grid = GridOfMode(m_mode);
    // The current mode's grid decides the toggle. A hidden column is shown, and a shown one
    // hidden.
    const bool shown = grid->isColumnHidden(tag);
    QAction *view = m_viewColumnItems[static_cast<std::size_t>(tag - 1)];
    view->setChecked(shown);
    setColumnShownEverywhere(tag, shown);
    QAction *popup = m_popupColumnItems[static_cast<std::size_t>(tag - 1)];
    // Flips the popup flag to match. For column 3 shown: the View item is unchecked, the column
    // hidden everywhere, and the flag goes from 0 to 1.
    popup->setData(tagOf(popup) == 1 ? 0 : 1);
}

void TFormEvent::ActionShowHideColumnExecute(int tag)
{
    if (tag < EventGrid::firstHideableColumn || tag >= EventGrid::columnCount)
        return;
    QAction *popup = m_popupColumnItems[static_cast<std::size_t>(tag - 1)];
    // Flag 1 means the column is hidden now, so this click shows it.
    const bool show = tagOf(popup) == 1;
    popup->setData(show ? 0 : 1);
    m_viewColumnItems[static_cast<std::size_t>(tag - 1)]->setChecked(show);
    setColumnShownEverywhere(tag, show);
}

// ---- Navigation ---------------------------------------------------------------------------------

void TFormEvent::ActionNavPreviousEventExecute()
{
    // With the root selected there is no mode grid to move in.
    if (rootSelected())
        return;
    TEventGrid *grid = selectedGrid();
    // Every node is opened first, so the found row cannot be a hidden sub-event.
    grid->expandAll();
    // A result of 0 means there is no such event, and the selection stays.
    if (const int row = EventGrid::previousEvent(grid->model().rows(), grid->currentGridRow()))
        grid->selectGridRow(row);
    ShowModePanel();
}

void TFormEvent::ActionNavNextEventExecute()
{
    if (rootSelected())
        return;
    TEventGrid *grid = selectedGrid();
    grid->expandAll();
    // The panel is refreshed only when a next event was found.
    if (const int row = EventGrid::nextEvent(grid->model().rows(), grid->currentGridRow())) {
        grid->selectGridRow(row);
        ShowModePanel();
    }
}

void TFormEvent::ActionNavUpOneLevelExecute()
{
    TEventGrid *grid = selectedGrid();
    grid->expandAll();
    // 0 means no higher level, and the selection stays.
    if (const int row = EventGrid::upOneLevel(grid->model().rows(), grid->currentGridRow()))
        grid->selectGridRow(row);
}

void TFormEvent::ActionExpandAllExecute()
{
    TEventGrid *grid = selectedGrid();
    grid->expandAll();
    // Scrolls to the selected mode's next free row, clamped to the last row.
    grid->scrollToGridRow(GetNextFreeRow(GetSelectedMode()));
}

void TFormEvent::ActionContractAllExecute()
{
    TEventGrid *grid = selectedGrid();
    grid->contractAll();
    // The last row still displayed.
    const int rows = grid->model().rowCount();
    // Walks up from the last model row to the first one still displayed. An empty grid scrolls
    // nowhere.
    for (int r = rows - 1; r >= 0; --r) {
        if (!grid->isRowHidden(r)) {
            grid->scrollToGridRow(r + 1);
            break;
        }
    }
}

void TFormEvent::ActionCopytoClipboardExecute()
{
    const std::string text = selectedGrid()->text();
    // The text is Latin-1, as are the grid's cells.
    QApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

// ---- Tree and layout ----------------------------------------------------------------------------

void TFormEvent::ActionShowHideEventTreeExecute()
{
    // Flag 0 means the tree is showing, so this call hides it.
    const bool hide = tagOf(PopupShowHideEventTree) == 0;
    PopupShowHideEventTree->setData(hide ? 1 : 0);
    ActionShowHideEventTree->setChecked(hide);
    QList<int> sizes = Splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (hide) {
        // The width is remembered so showing the tree again restores it.
        m_treeWidth = sizes.value(0);
        PanelTree->hide();
        Splitter->setSizes({0, total});
        // The disabled handle stops the hidden tree being dragged back open.
        Splitter->handle(1)->setEnabled(false);
    } else {
        PanelTree->show();
        const int width = m_treeWidth > 0 ? m_treeWidth : treeWidth;
        // Falls back to treeWidth when nothing was remembered. A total of 800 with width 165 gives
        // {165, 635}.
        Splitter->setSizes({width, std::max(total - width, 0)});
        m_treeWidth = 0;
        Splitter->handle(1)->setEnabled(true);
    }
    // The panels' width changed, so the description column is resized to match.
    FormResize();
}

void TFormEvent::FormResize()
{
    TEventGrid *grid = GridOfMode(m_mode);
    // A hidden description column is left as it is.
    if (grid->isColumnHidden(EventGrid::descriptionColumn))
        return;
    int width = grid->viewport()->width();
    if (!grid->isVisible()) {
        // Not laid out yet: the panels' share of the window.
        width = Splitter->sizes().value(1);
    }
    for (int c = 0; c < EventGrid::columnCount; ++c)
        if (c != EventGrid::descriptionColumn && !grid->isColumnHidden(c))
            width -= grid->columnWidth(c);
    // The description gets the width the other shown columns leave, less 25. A 700-pixel width
    // with 360 in other columns gives 315.
    width -= 25;
    // When nothing is left the widths stay as they were.
    if (width <= 0)
        return;
    // The width is applied to every grid, so all modes match.
    for (TEventGrid *each : m_grids)
        each->setColumnWidth(EventGrid::descriptionColumn, width);
}

// ---- Links --------------------------------------------------------------------------------------

void TFormEvent::GridLinkClick(const std::string &target)
{
    const EventLink link = EventLink::classify(target);
    // A refused link is never opened. Its reason is shown as a warning.
    if (link.kind == EventLink::Kind::Refused) {
        if (m_boxes)
            m_boxes->show(link.reason, MessageBox::Icon::Warning);
        return;
    }
    // Opening needs a MessageBox and the engineer's confirmation.
    if (!m_boxes || !m_boxes->confirm(EventLink::confirmationText(link)))
        return;
    std::string error;
    // When opening fails, the opener's error is shown, or a message naming the link when the error
    // is empty.
    if (!m_opener->openLink(link, error) && m_boxes)
        m_boxes->show(error.empty() ? "\"" + link.url + "\" could not be opened." : error,
                      MessageBox::Icon::Warning);
}

// ---- Window -------------------------------------------------------------------------------------

void TFormEvent::ActionExitExecute()
{
    close();
}

bool TFormEvent::FormKeyDown(int key)
{
    // Only Escape is handled. The caller gets false for every other key.
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void TFormEvent::keyPressEvent(QKeyEvent *event)
{
    // Escape with a modifier, and every other key, go to the base class.
    if (event->modifiers() == Qt::NoModifier && FormKeyDown(event->key()))
        return;
    QMainWindow::keyPressEvent(event);
}

bool TFormEvent::event(QEvent *event)
{
    // The first status panel shows the hint of what is under the mouse.
    if (event->type() == QEvent::StatusTip) {
        // Consuming the event stops the base class also showing the tip in the status bar's
        // message area.
        StatusHint->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TFormEvent::FormDestroy()
{
    // TreeViewModeChange checks this flag to ignore signals during teardown.
    m_closing = true;
    if (m_alwaysOnTopItem) {
        delete m_alwaysOnTopItem;
        // Cleared so ToggleAlwaysOnTop and AddAlwaysOnTopItem never use the deleted item.
        m_alwaysOnTopItem = nullptr;
    }
}
