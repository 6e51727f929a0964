#include "forms/main/TFormMain.h"

#include "core/log/LogDisplayer.h"
#include "core/log/LogView.h"
#include "core/log/Logger.h"
#include "forms/common/MessageBox.h"
#include "forms/tools/TFormFilter.h"
#include "modes/LogFilterActions.h"
#include "modes/ModeMachine.h"
#include "widgets/IntegerField.h"

#include <QAbstractListModel>
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <deque>

// The log list, its filters and the detail of one entry.

namespace {

constexpr const char *viewMenuCaption = "&View";
constexpr int logDrainIntervalMs = 25;
constexpr const char *clearLogsQuestion =
    "This will clear the logging windows.\n\nAre you sure you want to continue?";

// The summary lines of the list, kept as the display adds and drops them: whole lines appended at
// the end and removed from the front, as one insertion or removal each, so a burst costs one
// update of the view.
class LogLineModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        return m_lines[static_cast<size_t>(index.row())];
    }
    void append(const std::vector<std::string> &lines)
    {
        if (lines.empty())
            return;
        const int first = rowCount();
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(lines.size()) - 1);
        for (const std::string &line : lines)
            m_lines.push_back(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
        endInsertRows();
    }
    void removeFront(int count)
    {
        count = std::min(count, rowCount());
        if (count <= 0)
            return;
        beginRemoveRows(QModelIndex(), 0, count - 1);
        m_lines.erase(m_lines.begin(), m_lines.begin() + count);
        endRemoveRows();
    }
    void clear()
    {
        beginResetModel();
        m_lines.clear();
        endResetModel();
    }

private:
    std::deque<QString> m_lines;
};

// The display's view of the main window's log pane. A selection made from here is not the
// engineer's click, so it does not ask for the selected entry's detail.
class MainLogView : public LogView {
public:
    MainLogView(QListView *list, LogLineModel *model, QPlainTextEdit *memo)
        : m_list(list), m_model(model), m_memo(memo)
    {
    }

    void addLines(const std::vector<std::string> &lines) override { m_model->append(lines); }
    void deleteFirstLines(int count) override { m_model->removeFront(count); }
    int getLineCount() const override { return m_model->rowCount(); }
    int getSelectedIndex() const override
    {
        const QModelIndex current = m_list->currentIndex();
        return current.isValid() && m_list->selectionModel()->isSelected(current) ? current.row() : -1;
    }
    void setSelectedIndex(int index) override
    {
        settingSelection = true;
        if (index < 0 || index >= m_model->rowCount()) {
            m_list->selectionModel()->clear();
        } else {
            const QModelIndex at = m_model->index(index);
            m_list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
            m_list->scrollTo(at);
        }
        settingSelection = false;
    }
    void clearLines() override
    {
        settingSelection = true;
        m_model->clear();
        settingSelection = false;
    }
    void setDetailText(const std::string &text) override
    {
        m_memo->setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
    void clearDetail() override { m_memo->clear(); }

    bool settingSelection = false;

private:
    QListView *m_list;
    LogLineModel *m_model;
    QPlainTextEdit *m_memo;
};

} // namespace

QMenu *TFormMain::MenuNamed(const char *caption)
{
    for (QAction *existing : menuBar()->actions())
        if (existing->text() == QString::fromLatin1(caption) && existing->menu())
            return existing->menu();
    return menuBar()->addMenu(QString::fromLatin1(caption));
}

void TFormMain::SetUpLogList(QWidget *central)
{
    // The log takes the lower half of the window, below the commands, the panels and the picture.
    auto *pane = new QSplitter(Qt::Vertical, this);
    QWidget *top = takeCentralWidget();
    pane->addWidget(top ? top : central);
    auto *logSplitter = new QSplitter(Qt::Vertical, pane);
    ListBoxLogger = new QListView(logSplitter);
    ListBoxLogger->setObjectName(QStringLiteral("ListBoxLogger"));
    ListBoxLogger->setUniformItemSizes(true);
    ListBoxLogger->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBoxLogger->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *model = new LogLineModel(ListBoxLogger);
    ListBoxLogger->setModel(model);
    MemoLogger = new QPlainTextEdit(logSplitter);
    MemoLogger->setObjectName(QStringLiteral("MemoLogger"));
    MemoLogger->setReadOnly(true);
    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    fixed.setStyleHint(QFont::Monospace);
    ListBoxLogger->setFont(fixed);
    MemoLogger->setFont(fixed);
    logSplitter->addWidget(ListBoxLogger);
    logSplitter->addWidget(MemoLogger);
    logSplitter->setStretchFactor(0, 3);
    logSplitter->setStretchFactor(1, 1);
    pane->addWidget(logSplitter);
    pane->setStretchFactor(0, 1);
    pane->setStretchFactor(1, 1);
    pane->setChildrenCollapsible(false);
    setCentralWidget(pane);

    TimerLogDrain.setSingleShot(true);
    TimerLogDrain.setInterval(logDrainIntervalMs);
    connect(&TimerLogDrain, &QTimer::timeout, this, [this] {
        if (!m_closing && m_logDisplayer)
            m_logDisplayer->drainPending();
    });

    auto view = std::make_shared<MainLogView>(ListBoxLogger, model, MemoLogger);
    m_logView = view;
    m_logDisplayer = std::make_shared<LogDisplayer>(view.get(), m_services.sink);
    m_logger->setDisplayer(m_logDisplayer.get());
    connect(ListBoxLogger->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, view = view.get()] {
                if (!view->settingSelection)
                    ListBoxLoggerClick();
            });

    const auto makeAction = [this](const char *caption, const char *hint, QKeySequence key,
                                   void (TFormMain::*handler)()) {
        auto *action = new QAction(QString::fromLatin1(caption), this);
        action->setToolTip(QString::fromLatin1(hint));
        action->setStatusTip(QString::fromLatin1(hint));
        action->setShortcut(key);
        // The list and the detail box have the keys while they have the focus, as do the menus.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    ActionAutoScroll =
        makeAction("Auto Scroll", "Auto Scroll Log window", QKeySequence(QStringLiteral("Ctrl+A")),
                   &TFormMain::ActionAutoScrollExecute);
    ActionAutoScroll->setCheckable(true);
    ActionAutoScroll->setChecked(true);
    ActionDeleteLogs = makeAction("Clear Logs", "Clear Log window", QKeySequence(QStringLiteral("Ctrl+L")),
                                  &TFormMain::ActionDeleteLogsExecute);
    ActionRefreshLogs = makeAction("Refresh Logs", "Refresh Logs", QKeySequence(QStringLiteral("Ctrl+O")),
                                   &TFormMain::ActionRefreshLogsExecute);
    ActionShowFilterForm =
        makeAction("Filter...", "Open Log Filter dialog", QKeySequence(QStringLiteral("Ctrl+F")),
                   &TFormMain::ActionShowFilterFormExecute);
    // Ctrl+A belongs to Auto Scroll; Filter On Address answers to the key of its menu entries.
    ActionFilterOnAddress =
        makeAction("Filter On Address", "Show Logs for currently selected address",
                   QKeySequence(QStringLiteral("Ctrl+D")), &TFormMain::ActionFilterOnAddressExecute);
    ActionFilterOnAddress->setCheckable(true);
    ActionFilterShowAll = makeAction("Show All", "", QKeySequence(), &TFormMain::ActionFilterShowAllExecute);
    ActionFilterHideAll = makeAction("Hide All", "", QKeySequence(), &TFormMain::ActionFilterHideAllExecute);

    QMenu *filterOnType = new QMenu(QStringLiteral("Filter On Type"), this);
    filterOnType->addAction(ActionFilterShowAll);
    filterOnType->addAction(ActionFilterHideAll);
    filterOnType->addSeparator();
    std::map<std::string, QMenu *> subMenus;
    for (const char *caption : LogFilterActions::menus())
        subMenus[caption] = filterOnType->addMenu(QString::fromLatin1(caption));
    for (const LogFilterActions::Row &row : LogFilterActions::rows()) {
        QMenu *sub = subMenus[row.menu];
        if (row.separatorBefore)
            sub->addSeparator();
        auto *action = sub->addAction(QString::fromLatin1(row.caption));
        action->setObjectName(QString::fromLatin1(row.name));
        action->setCheckable(true);
        action->setChecked(true);
        const std::string name = row.name;
        connect(action, &QAction::triggered, this, [this, name] { ActionFilterExecute(name); });
        m_filterActions[name] = action;
    }

    QMenu *viewMenu = MenuNamed(viewMenuCaption);
    viewMenu->addSeparator();
    viewMenu->addAction(ActionAutoScroll);
    viewMenu->addAction(ActionDeleteLogs);
    viewMenu->addAction(ActionRefreshLogs);
    viewMenu->addSeparator();
    viewMenu->addAction(ActionShowFilterForm);
    viewMenu->addAction(ActionFilterOnAddress);
    viewMenu->addMenu(filterOnType);

    LoggerMenu = new QMenu(this);
    LoggerMenu->addAction(ActionAutoScroll);
    LoggerMenu->addSeparator();
    LoggerMenu->addAction(ActionDeleteLogs);
    LoggerMenu->addAction(ActionRefreshLogs);
    LoggerMenu->addSeparator();
    LoggerMenu->addAction(ActionShowFilterForm);
    LoggerMenu->addAction(ActionFilterOnAddress);
    ListBoxLogger->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBoxLogger, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { LoggerMenu->popup(ListBoxLogger->viewport()->mapToGlobal(at)); });

    SetUpReplayControls();
}

// Qt toggles a checkable action (click, key or trigger) before its handlers run, so the tick is
// already the new state; it stays the window's copy of the logger's entry.
void TFormMain::ActionFilterExecute(const std::string &name)
{
    const auto found = m_filterActions.find(name);
    if (found == m_filterActions.end())
        return;
    for (const LogFilterActions::Row &row : LogFilterActions::rows()) {
        if (name != row.name)
            continue;
        // The action has already been toggled by the click: its tick is the new state.
        const bool shown = found->second->isChecked();
        LogFilterActions::apply(*m_logger, row, shown);
        return;
    }
}

void TFormMain::ActionFilterShowAllExecute()
{
    for (const auto &[name, action] : m_filterActions)
        action->setChecked(true);
    m_logger->setAllFilters(true);
}

void TFormMain::ActionFilterHideAllExecute()
{
    for (const auto &[name, action] : m_filterActions)
        action->setChecked(false);
    m_logger->setAllFilters(false);
}

void TFormMain::ActionShowFilterFormExecute()
{
    {
        TFormFilter dialog(this, m_logger.get());
        dialog.exec();
    }
    ReadFilterTicks();
}

void TFormMain::ReadFilterTicks()
{
    for (const LogFilterActions::Row &row : LogFilterActions::rows())
        m_filterActions[row.name]->setChecked(LogFilterActions::tick(*m_logger, row));
}

void TFormMain::ActionFilterOnAddressExecute()
{
    // The click has toggled the tick already.
    ApplyAddressFilter();
}

void TFormMain::ApplyAddressFilter()
{
    if (!ActionFilterOnAddress || !m_logger)
        return;
    if (!ActionFilterOnAddress->isChecked())
        m_logger->clearAddressFilter();
    else if (ipLink())
        m_logger->setIpAddressFilter(m_ipStation);
    else
        m_logger->setAddressFilter(hdlcLink() ? m_tprAddress : iIntegerOutputOctAddress->value());
}

void TFormMain::ActionAutoScrollExecute()
{
    // The click has toggled the tick already.
    m_logDisplayer->setAutoScroll(ActionAutoScroll->isChecked());
    UpdateStatusBar();
}

void TFormMain::ActionDeleteLogsExecute()
{
    if (m_services.boxes->confirm(clearLogsQuestion))
        m_logger->clearHistory();
}

void TFormMain::ActionRefreshLogsExecute()
{
    m_logger->refreshDisplay();
}

void TFormMain::ListBoxLoggerClick()
{
    m_logDisplayer->showSelectedDetail();
}

// Entries can arrive thousands a second: the list takes what is waiting once per short interval,
// so the window is repainted at a steady rate however fast the traffic comes.
void TFormMain::OnLogEntriesWaiting(intptr_t, intptr_t)
{
    if (!m_closing && m_logDisplayer && !TimerLogDrain.isActive())
        TimerLogDrain.start();
}

// After a refill the display's auto scroll comes back as it was.
void TFormMain::OnLogAutoScroll(intptr_t on, intptr_t)
{
    if (m_closing || !m_logDisplayer)
        return;
    m_logDisplayer->setAutoScroll(on != 0);
    UpdateStatusBar();
}
