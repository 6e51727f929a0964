#pragma once
#include "core/events/EventGridRows.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class EventLinkOpener;
class EventListManager;
class MessageBox;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEventGrid;

// "Event Viewer": the events that test scripts record, one grid per tester mode under a tree of
// the modes, each event on a row with its sub-events on indented rows below it. The window only
// displays; it changes the store only when the engineer clears the history. The main window makes
// it once, tells it the mode and forwards the store's notifications to it.
class TFormEvent : public QMainWindow {
public:
    static constexpr int windowWidth = 776;
    static constexpr int windowHeight = 617;
    static constexpr int minimumWidth = 633;
    static constexpr int minimumHeight = 478;
    static constexpr int treeWidth = 165;
    static constexpr int fontPointSize = 8;
    static constexpr int modeTerminal = 12;
    // Modes counted for the event total (13 counts nothing).
    static constexpr int countedModes = 14;
    static constexpr const char *clearQuestion =
        "This will clear all event history.\n\nAre you sure you want to continue?";

    // The boxes ask before clearing and before a link is opened; the opener opens confirmed
    // links (null: the desktop's handler).
    explicit TFormEvent(MessageBox *boxes, EventLinkOpener *opener = nullptr, QWidget *owner = nullptr);
    ~TFormEvent() override;

    void AddAlwaysOnTopItem();
    void SetMode(int mode);
    void ClearEvents();
    void EventAdded(uint64_t id);
    void EventUpdated(uint64_t id);
    void EventRemoved(uint64_t id);
    void SubEventAdded(uint64_t id, int32_t index);
    void SubEventUpdated(uint64_t id, int32_t index);
    void SubEventRemoved(uint64_t id, int32_t index);

    int GetMode() const { return m_mode; }
    int GetSelectedMode() const;
    int GetNextFreeRow(int mode) const;
    // The grid that shows a mode's events.
    TEventGrid *GridOfMode(int mode) const;

    // Handlers.
    bool FormKeyDown(int key);
    void FormDestroy();
    void TreeViewModeChange();
    void ActionNavPreviousEventExecute();
    void ActionNavNextEventExecute();
    void ActionNavUpOneLevelExecute();
    void ActionShowHideEventTreeExecute();
    // tag 1 to 5: " TIME" to " PROGRESS".
    void ActionHideColumnsExecute(int tag);
    void ActionShowHideColumnExecute(int tag);
    void ActionShowHideColumnTimeExecute() { ActionShowHideColumnExecute(1); }
    void ActionShowHideColumnStateExecute() { ActionShowHideColumnExecute(2); }
    void ActionShowHideColumnDescriptionExecute() { ActionShowHideColumnExecute(3); }
    void ActionShowHideColumnAdditionalInfoExecute() { ActionShowHideColumnExecute(4); }
    void ActionShowHideColumnProgressExecute() { ActionShowHideColumnExecute(5); }
    void ActionExpandAllExecute();
    void ActionContractAllExecute();
    void ActionCopytoClipboardExecute();
    void ActionClearEventsExecute();
    void ActionExitExecute();
    void FormResize();
    void ToggleAlwaysOnTop();
    // A "Click Here" link followed: checked, confirmed, then opened (never run).
    void GridLinkClick(const std::string &target);

    void UpdateEventCount();
    void ShowModePanel();
    void FillGrid(int mode);

    QTreeWidget *TreeViewMode = nullptr;
    QWidget *PanelTree = nullptr;
    QSplitter *Splitter = nullptr;
    std::array<QWidget *, EventGrid::pageCount> m_panels{};
    std::array<TEventGrid *, EventGrid::pageCount> m_grids{};
    QLabel *StatusHint = nullptr;
    QLabel *StatusCount = nullptr;
    QMenu *PopupMenuGrid = nullptr;
    QMenu *MenuView = nullptr;
    QAction *ActionNavPreviousEvent = nullptr;
    QAction *ActionNavNextEvent = nullptr;
    QAction *ActionNavUpOneLevel = nullptr;
    QAction *ActionShowHideEventTree = nullptr;
    QAction *ActionProperties = nullptr;
    QAction *ActionExportEvents = nullptr;
    QAction *ActionClearEvents = nullptr;
    QAction *ActionExit = nullptr;
    QAction *ActionExpandAll = nullptr;
    QAction *ActionContractAll = nullptr;
    QAction *ActionCopytoClipboard = nullptr;
    // The pop-up item "Show/Hide Event Tree": tag 1 while the tree is hidden.
    QAction *PopupShowHideEventTree = nullptr;
    QToolButton *ToolButtonShowHideTree = nullptr;
    // Index 0 to 4 = tags 1 to 5. The View items are checked while their column is shown; the
    // pop-up items carry tag 1 while it is hidden.
    std::array<QAction *, 5> m_viewColumnItems{};
    std::array<QAction *, 5> m_popupColumnItems{};
    QAction *m_alwaysOnTopItem = nullptr;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildMenus();
    void buildTree();
    void InitGrids();
    void ResetColumns();
    void setColumnShownEverywhere(int column, bool shown);
    TEventGrid *selectedGrid() const;
    bool rootSelected() const;
    static int tagOf(const QAction *item);

    MessageBox *m_boxes;
    std::unique_ptr<EventLinkOpener> m_ownOpener;
    EventLinkOpener *m_opener;
    EventListManager *m_store;
    int m_mode = EventGrid::systemMode;
    std::array<int, EventGrid::pageCount + 1> m_nextFreeRow{};
    int m_treeWidth = treeWidth;
    bool m_closing = false;
};
