/*
 * Provides the Script Viewer window: an editor page plus one read-only page per loaded script on
 * top, a panel of command buttons to its right, debug pages below and status panels along the
 * bottom. Script commands such as run, step, pause, open and close are not carried out here but
 * sent as requests through the Signaller; results come back through AddScriptLine, the error and
 * message adders, UpdateVariables, ApplyRunControls and the status setters. Each script page owns
 * a UniformRowView and a ScriptPageModel, held in three vectors that share one index, the script
 * number, which scriptTree bounds-checks for every per-script call. The flags m_saved,
 * m_scriptLoaded and m_newScript decide whether RUN or STEP first asks to save or reload, and
 * calls that need the interpreter return early until SetProcessor has supplied one.
 */
#include "forms/script/TFormScript.h"

#include "core/base/Utilities.h"
#include "core/settings/Signaller.h"
#include "core/settings/Validation.h"
#include "forms/common/AlwaysOnTop.h"
#include "forms/common/MessageBox.h"
#include "forms/script/ScriptPageModel.h"
#include "modes/StatisticsPages.h"
#include "platform/ProgramFolder.h"
#include "script/Processor.h"
#include "script/ScriptFolder.h"
#include "script/ScriptViewRules.h"
#include "statistics/DynamicStatistics.h"
#include "widgets/CompactTabs.h"
#include "widgets/Fonts.h"
#include "widgets/StringGrid.h"
#include "widgets/TextEditor.h"
#include "widgets/UniformRowView.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// The editor is page 0 of PageControlScripts; the other three are PageControlScriptDebug pages in
// the order the constructor adds them (Current Statement 0, Variables 1, Syntax Errors 2, Runtime
// Errors 3, Messages 4, Dynamic Stats 5, Dynamic Variables 6).
constexpr int editorPage = 0;
constexpr int syntaxErrorsPage = 2;
constexpr int runtimeErrorsPage = 3;
constexpr int dynamicStatsPage = 5;
// Pixel widths for the four status panels and the three statistics columns; eventFilter subtracts
// the first two column widths to fit the third.
constexpr int statusPanelWidths[4] = {200, 140, 150, 140};
constexpr int statsColumnWidths[3] = {300, 200, 200};

const std::string noFile = scriptview::noFile;

// Converts byte for byte with an explicit length, so embedded NUL bytes are kept and nothing is
// decoded as UTF-8.
QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The three node pictures: an empty margin, a red breakpoint, a grey ring for a refused one.
QIcon drawNodeIcon(int picture)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Any other picture value, such as the empty margin, leaves the pixmap fully transparent.
    if (picture == TFormScript::Breakpoint) {
        p.setPen(Qt::darkRed);
        p.setBrush(Qt::red);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    } else if (picture == TFormScript::BreakpointRefused) {
        p.setPen(QPen(Qt::gray, 2));
        p.drawEllipse(QRectF(3, 3, 10, 10));
    }
    return QIcon(pixmap);
}

// A speed button's picture: a small coloured mark of the command.
QIcon buttonIcon(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(colour.darker());
    p.setBrush(colour);
    p.drawRect(2, 2, 10, 10);
    return QIcon(pixmap);
}

// Items run top to bottom and wrap into further columns of fixed 170 by 17 cells, re-laid out on
// resize, so a long list grows sideways rather than down.
QListWidget *multiColumnList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setGridSize(QSize(170, 17));
    return list;
}

// Rebuilds a list through refill while restoring both scroll positions, so the repeated refresh of
// the variable lists does not throw the view back to the start.
void keepTop(QListWidget *list, const std::function<void()> &refill)
{
    const int vertical = list->verticalScrollBar()->value();
    const int horizontal = list->horizontalScrollBar()->value();
    list->clear();
    refill();
    list->verticalScrollBar()->setValue(vertical);
    list->horizontalScrollBar()->setValue(horizontal);
}

} // namespace

// Builds the window top to bottom: editor tabs and button panel (stretch 3), debug tabs (stretch
// 2), then the status row. It then wires the signals, installs the save-path chooser, and ends
// with no script shown.
TFormScript::TFormScript(MessageBox &messageBox, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_messageBox(messageBox),
      m_signaller(Signaller::getInstance())
{
    setWindowTitle(QStringLiteral("Script Viewer"));
    // Each picture is drawn once and shared with every page's model through m_nodeIcons; the array
    // index is the picture value a model stores for a line.
    for (int picture = 0; picture < 3; ++picture)
        m_nodeIcons[picture] = drawNodeIcon(picture);
    setFixedSize(formWidth, formHeight);
    setFont(fonts::design());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    outer->setSpacing(4);
    auto *top = new QHBoxLayout;
    outer->addLayout(top, 3);

    PageControlScripts = new QTabWidget(this);
    PageControlScripts->setTabPosition(QTabWidget::South);
    PageControlScripts->setUsesScrollButtons(true);
    TabSheetScriptEditor = new QWidget;
    auto *editorLayout = new QVBoxLayout(TabSheetScriptEditor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    OvcTextFileEditorScript = new TextEditor(TabSheetScriptEditor);
    const QFont mono = fonts::fixed(10);
    OvcTextFileEditorScript->setFont(mono);
    // Tab stops fall every eight spaces of the fixed font.
    OvcTextFileEditorScript->setTabStopDistance(QFontMetricsF(mono).horizontalAdvance(QLatin1Char(' ')) * 8);
    OvcTextFileEditorScript->setContextMenuPolicy(Qt::CustomContextMenu);
    editorLayout->addWidget(OvcTextFileEditorScript);
    PageControlScripts->addTab(TabSheetScriptEditor, QStringLiteral("Editor"));
    top->addWidget(PageControlScripts, 1);

    auto *panel = new QVBoxLayout;
    panel->setSpacing(2);
    top->addLayout(panel);
    // Each command is a checkable tool button with a caption beside it. Only PAUSE hands back its
    // label, because ApplyRunControls rewrites that caption.
    auto addButton = [&](const char *caption, const QColor &colour, QLabel **label = nullptr) {
        auto *row = new QHBoxLayout;
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setIcon(buttonIcon(colour));
        button->setFixedSize(26, 24);
        auto *text = new QLabel(QString::fromLatin1(caption), this);
        text->setMinimumWidth(92);
        row->addWidget(button);
        row->addWidget(text);
        panel->addLayout(row);
        if (label)
            *label = text;
        return button;
    };
    SpeedButtonRun = addButton("RUN", Qt::green);
    SpeedButtonStep = addButton("STEP", QColor(0x80, 0xc0, 0xff));
    SpeedButtonPause = addButton("PAUSE", Qt::yellow, &LabelPause);
    SpeedButtonHalt = addButton("HALT", Qt::red);
    SpeedButtonReset = addButton("RESET", QColor(0xff, 0xa0, 0x40));
    panel->addSpacing(8);
    SpeedButtonEdit = addButton("EDIT SCRIPT", Qt::white);
    SpeedButtonUpdate = addButton("UPDATE", Qt::white);
    SpeedButtonOpen = addButton("OPEN SCRIPT", Qt::white);
    SpeedButtonNew = addButton("NEW SCRIPT", Qt::white);
    SpeedButtonClose = addButton("CLOSE SCRIPT", Qt::white);
    SpeedButtonSave = addButton("SAVE SCRIPT", Qt::white);
    panel->addSpacing(8);
    SpeedButtonExit = addButton("EXIT", Qt::lightGray);
    panel->addStretch(1);

    PageControlScriptDebug = new QTabWidget(this);
    // Seven pages side by side: tabs as the style draws them, narrow enough that all captions show.
    useCompactTabs(PageControlScriptDebug);
    MemoCurrentStatement = new QPlainTextEdit(this);
    MemoCurrentStatement->setReadOnly(true);
    MemoCurrentStatement->setLineWrapMode(QPlainTextEdit::NoWrap);
    ListBoxVariables = multiColumnList(this);
    ListBoxSyntaxErrors = new QListWidget(this);
    ListBoxRuntimeErrors = new QListWidget(this);
    ListBoxMessages = new QListWidget(this);
    TabSheetDynamicStats = new QWidget(this);
    auto *statsLayout = new QVBoxLayout(TabSheetDynamicStats);
    statsLayout->setContentsMargins(0, 0, 0, 0);
    AdvStringGridDynamicStats = new StringGrid(TabSheetDynamicStats);
    AdvStringGridDynamicStats->cells().setSize(minimumStatsRows, 3);
    AdvStringGridDynamicStats->cells().setFixed(1, 1);
    AdvStringGridDynamicStats->verticalHeader()->setDefaultSectionSize(21);
    AdvStringGridDynamicStats->setAlternatingRowColors(true);
    // The viewport is watched so that eventFilter can refit the last column whenever the grid is
    // resized.
    AdvStringGridDynamicStats->viewport()->installEventFilter(this);
    statsLayout->addWidget(AdvStringGridDynamicStats);
    ListBoxDynVar = multiColumnList(this);
    PageControlScriptDebug->addTab(MemoCurrentStatement, QStringLiteral("Current Statement"));
    PageControlScriptDebug->addTab(ListBoxVariables, QStringLiteral("Variables"));
    PageControlScriptDebug->addTab(ListBoxSyntaxErrors, QStringLiteral("Syntax Errors"));
    PageControlScriptDebug->addTab(ListBoxRuntimeErrors, QStringLiteral("Runtime Errors"));
    PageControlScriptDebug->addTab(ListBoxMessages, QStringLiteral("Messages"));
    // The constructor's own UpdateDynamicStats call replaces this caption straight away with the
    // statistics group name.
    PageControlScriptDebug->addTab(TabSheetDynamicStats, QStringLiteral("Dyanmic Stats"));
    PageControlScriptDebug->addTab(ListBoxDynVar, QStringLiteral("Dynamic Variables"));
    outer->addWidget(PageControlScriptDebug, 2);

    auto *status = new QHBoxLayout;
    status->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[i]->setFixedWidth(statusPanelWidths[i]);
        status->addWidget(StatusPanels[i]);
    }
    status->addStretch(1);
    outer->addLayout(status);

    PopupMenuScriptOptions = new QMenu(this);
    ToggleBreakpoint = PopupMenuScriptOptions->addAction(QStringLiteral("Toggle Breakpoint"));
    ClearAllBreakpoints = PopupMenuScriptOptions->addAction(QStringLiteral("Clear All Breakpoints"));
    PopupMenuScriptOptions->addSeparator();
    Cut = PopupMenuScriptOptions->addAction(QStringLiteral("Cut"));
    Cut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    Copy = PopupMenuScriptOptions->addAction(QStringLiteral("&Copy"));
    Copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    Paste = PopupMenuScriptOptions->addAction(QStringLiteral("Paste"));
    Paste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    Delete = PopupMenuScriptOptions->addAction(QStringLiteral("Delete"));
    Delete->setShortcut(QKeySequence(QStringLiteral("Del")));
    PopupMenuScriptOptions->addSeparator();
    Undo = PopupMenuScriptOptions->addAction(QStringLiteral("Undo"));
    Undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    Redo = PopupMenuScriptOptions->addAction(QStringLiteral("Redo"));
    Redo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));

    connect(ToggleBreakpoint, &QAction::triggered, this, [this] { ToggleBreakpointClick(); });
    connect(ClearAllBreakpoints, &QAction::triggered, this, [this] { ClearAllBreakpointsClick(); });
    connect(Cut, &QAction::triggered, this, [this] { CutClick(); });
    connect(Copy, &QAction::triggered, this, [this] { CopyClick(); });
    connect(Paste, &QAction::triggered, this, [this] { PasteClick(); });
    connect(Delete, &QAction::triggered, this, [this] { DeleteClick(); });
    connect(Undo, &QAction::triggered, this, [this] { UndoClick(); });
    connect(Redo, &QAction::triggered, this, [this] { RedoClick(); });
    connect(OvcTextFileEditorScript, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenuScriptOptions->popup(OvcTextFileEditorScript->mapToGlobal(at));
    });
    connect(OvcTextFileEditorScript, &QPlainTextEdit::textChanged, this,
            [this] { OvcTextFileEditorScriptChange(); });
    connect(OvcTextFileEditorScript, &QPlainTextEdit::selectionChanged, this,
            [this] { OvcTextFileEditorScriptClick(); });

    connect(SpeedButtonRun, &QToolButton::clicked, this, [this] { ActionRunExecute(); });
    connect(SpeedButtonStep, &QToolButton::clicked, this, [this] { ActionStepExecute(); });
    connect(SpeedButtonPause, &QToolButton::clicked, this, [this] { ActionPauseExecute(); });
    connect(SpeedButtonHalt, &QToolButton::clicked, this, [this] { ActionHaltExecute(); });
    connect(SpeedButtonReset, &QToolButton::clicked, this, [this] { ActionResetExecute(); });
    connect(SpeedButtonEdit, &QToolButton::clicked, this, [this] { SpeedButtonEditClick(); });
    connect(SpeedButtonUpdate, &QToolButton::clicked, this, [this] { ActionUpdateExecute(); });
    connect(SpeedButtonOpen, &QToolButton::clicked, this, [this] { ActionOpenExecute(); });
    connect(SpeedButtonNew, &QToolButton::clicked, this, [this] { ActionNewExecute(); });
    connect(SpeedButtonClose, &QToolButton::clicked, this, [this] { ActionCloseExecute(); });
    connect(SpeedButtonSave, &QToolButton::clicked, this, [this] { ActionSaveExecute(); });
    connect(SpeedButtonExit, &QToolButton::clicked, this, [this] { ActionExitExecute(); });
    // m_clearing is set while pages are inserted or deleted in bulk, because currentChanged fires
    // for those intermediate states and would otherwise rewrite m_scriptName and the editor
    // controls.
    connect(PageControlScripts, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_clearing)
            PageControlScriptsChange(index);
    });
    connect(ListBoxSyntaxErrors, &QListWidget::itemDoubleClicked, this,
            [this] { ListBoxSyntaxErrorsDblClick(); });
    connect(ListBoxRuntimeErrors, &QListWidget::itemDoubleClicked, this,
            [this] { ListBoxRuntimeErrorsDblClick(); });

    // Held in a replaceable function member, and called by ActionSaveExecute only for a new
    // script, which treats a missing function like a cancel. It returns false on cancel and
    // appends .tsr only when the chosen name has no extension, so "demo" becomes "demo.tsr" while
    // "demo.txt" is kept.
    chooseSavePath = [this](const std::string &folder, std::string &path) {
        const QString chosen = QFileDialog::getSaveFileName(this, QString(), latin1(folder + "/*.tsr"),
                                                            QStringLiteral("Script Files (*.tsr)"));
        if (chosen.isEmpty())
            return false;
        path = chosen.toStdString();
        if (std::filesystem::path(path).extension().empty())
            path += ".tsr";
        return true;
    };

    for (int column = 0; column < 3; ++column)
        AdvStringGridDynamicStats->setColumnWidth(column, statsColumnWidths[column]);
    // The statistics grid is refreshed every second while the window is up; a hidden window has
    // nothing to show, and every show refreshes it at once, so the timer waits while it is hidden.
    TimerScript = new QTimer(this);
    TimerScript->setInterval(1000);
    connect(TimerScript, &QTimer::timeout, this, [this] { UpdateDynamicStats(); });

    // The window starts as if no script were loaded: RUN and STEP enabled, the other run buttons
    // off, an empty read-only editor, and a filled statistics grid before the timer ever fires.
    InitControls();
    emptyEditor();
    UpdateDynamicStats();
}

TFormScript::~TFormScript()
{
    // The always-on-top item is owned here. ClearScripts then runs while the child widgets still
    // exist, because QWidget deletes children only after this body.
    delete AlwaysOnTopItem;
    AlwaysOnTopItem = nullptr;
    ClearScripts();
}

void TFormScript::AddAlwaysOnTopItem()
{
    AlwaysOnTopItem = addAlwaysOnTopItem(this);
}

void TFormScript::SetProcessor(Processor *processor)
{
    m_processor = processor;
}

std::string TFormScript::scriptFolder()
{
    return platform::programPath("Data/Script");
}

// Signals are blocked while clearing, so textChanged never reaches OvcTextFileEditorScriptChange
// and marks a script unsaved. The editor ends read-only with grey text and no file, which
// ActionUpdateExecute treats as nothing to update.
void TFormScript::emptyEditor()
{
    OvcTextFileEditorScript->blockSignals(true);
    OvcTextFileEditorScript->clear();
    OvcTextFileEditorScript->document()->setModified(false);
    OvcTextFileEditorScript->blockSignals(false);
    m_editorFile.clear();
    OvcTextFileEditorScript->setReadOnly(true);
    QPalette pal = OvcTextFileEditorScript->palette();
    pal.setColor(QPalette::Text, Qt::gray);
    OvcTextFileEditorScript->setPalette(pal);
}

// Resets the button panel to the state with no script open and marks everything saved with no
// saved path. The breakpoint items follow m_editorActive, as breakpoints apply only to script
// pages.
void TFormScript::InitControls()
{
    SpeedButtonRun->setEnabled(true);
    SpeedButtonStep->setEnabled(true);
    SpeedButtonPause->setEnabled(false);
    SpeedButtonHalt->setEnabled(false);
    SpeedButtonReset->setEnabled(false);
    for (QToolButton *button :
         {SpeedButtonRun, SpeedButtonStep, SpeedButtonPause, SpeedButtonHalt, SpeedButtonReset})
        button->setChecked(false);
    SpeedButtonEdit->setEnabled(true);
    SpeedButtonUpdate->setEnabled(true);
    SpeedButtonNew->setEnabled(true);
    SpeedButtonOpen->setEnabled(true);
    SpeedButtonClose->setEnabled(false);
    SpeedButtonSave->setEnabled(false);
    for (QAction *item : {Cut, Copy, Paste, Delete, Undo, Redo})
        item->setEnabled(false);
    ToggleBreakpoint->setEnabled(!m_editorActive);
    ClearAllBreakpoints->setEnabled(!m_editorActive);
    m_savedPath = noFile;
    m_saved = true;
    PageControlScripts->setTabText(editorPage, QStringLiteral("Editor"));
}

// Applies run-button states decided by the caller. PAUSE takes both its enabled and its pressed
// state from them, and the label saved through addButton gets the Latin-1 caption.
void TFormScript::ApplyRunControls(const scriptview::RunControls &controls)
{
    SpeedButtonRun->setEnabled(controls.run);
    SpeedButtonStep->setEnabled(controls.step);
    SpeedButtonPause->setEnabled(controls.pause);
    SpeedButtonPause->setChecked(controls.pauseDown);
    LabelPause->setText(QString::fromLatin1(controls.pauseCaption));
    SpeedButtonHalt->setEnabled(controls.halt);
    SpeedButtonReset->setEnabled(controls.reset);
}

void TFormScript::ClearScripts()
{
    emptyEditor();
    // The flag stays set through the deletions, so the page changes they cause never reach
    // PageControlScriptsChange.
    m_clearing = true;
    for (QWidget *tab : m_scriptTabs)
        delete tab; // the tree goes with its page
    m_scriptTabs.clear();
    // Deleting a page widget removes it from the tab widget and takes its view and model with it,
    // since the view is a child of the page and the model of the view; the vectors are therefore
    // cleared only afterwards.
    m_scriptTrees.clear();
    m_scriptModels.clear();
    m_clearing = false;
    MemoCurrentStatement->clear();
    ListBoxVariables->clear();
    ListBoxDynVar->clear();
    ListBoxSyntaxErrors->clear();
    ListBoxRuntimeErrors->clear();
    ListBoxMessages->clear();
    m_syntaxErrorScripts.clear();
    m_runtimeErrorScripts.clear();
    // The script lists and first-error flags are reset together with the error lists, so the next
    // error again jumps the script pages to its line.
    m_showFirstSyntaxError = true;
    m_showFirstRuntimeError = true;
    InitControls();
}

// Prepares for a new run without removing script pages. Statistics, error and message lists are
// cleared, the editor is emptied and left inactive, RESET is enabled and HALT disabled. The
// variables and the current statement stay as they are.
void TFormScript::ResetView()
{
    DynamicStatistics::getInstance()->reset();
    ListBoxSyntaxErrors->clear();
    ListBoxRuntimeErrors->clear();
    ListBoxMessages->clear();
    m_syntaxErrorScripts.clear();
    m_runtimeErrorScripts.clear();
    m_showFirstSyntaxError = true;
    m_showFirstRuntimeError = true;
    m_editorActive = false;
    SpeedButtonRun->setChecked(false);
    SpeedButtonPause->setChecked(false);
    SpeedButtonStep->setChecked(false);
    SpeedButtonHalt->setEnabled(false);
    SpeedButtonReset->setEnabled(true);
    m_savedPath = noFile;
    PageControlScripts->setTabText(editorPage, QStringLiteral("Editor"));
    emptyEditor();
    UpdateDynamicStats();
}

// Builds one script page at tab position pageIndex and appends its page, view and model to the
// three vectors. The vector index is therefore the order of creation, not the tab position. Every
// new page marks the script as not loaded.
void TFormScript::AddScriptTab(const std::string &name, int pageIndex)
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    // A node per line, without header, root, lines or expand buttons, all of one height: the view
    // makes a node only as it shows it, so a script of millions of lines costs no more than it
    // shows.
    auto *tree = new UniformRowView(tab);
    // The model shares the three drawn icons and is parented to the view, so it is deleted with
    // the page.
    auto *model = new ScriptPageModel(m_nodeIcons, 3, tree);
    tree->setModel(model);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setFont(fonts::design(9));
    // The highlight stays visible while the focus is elsewhere.
    QPalette pal = tree->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    tree->setPalette(pal);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &at) {
        PopupMenuScriptOptions->popup(tree->viewport()->mapToGlobal(at));
    });
    tree->viewport()->installEventFilter(this);
    layout->addWidget(tree);
    // insertTab can change the current page, and m_clearing keeps that change away from
    // PageControlScriptsChange.
    m_clearing = true;
    PageControlScripts->insertTab(pageIndex, tab, latin1(name));
    m_clearing = false;
    m_scriptTabs.push_back(tab);
    m_scriptTrees.push_back(tree);
    m_scriptModels.push_back(model);
    m_scriptLoaded = false;
}

void TFormScript::AddScriptLine(int script, int line)
{
    // Negative indices and a missing processor are ignored, so nothing is created for them.
    if (!m_processor || script < 0 || line < 0)
        return;
    const std::string name = m_processor->getScriptName(script);
    // A script index may jump past the pages there are: every missing page is added, so that page
    // i + 1 always holds script i.
    const int needed = scriptview::pagesNeeded(scriptPageCount(), script);
    // Each added page takes the next vector index and sits at tab position index + 1, after the
    // editor. Only the page for this script reuses the name already fetched; the others ask the
    // processor for theirs.
    while (scriptPageCount() < needed) {
        const int index = scriptPageCount();
        AddScriptTab(index == script ? name : m_processor->getScriptName(index), index + 1);
    }
    PageControlScripts->setTabText(PageControlScripts->indexOf(m_scriptTabs[script]), latin1(name));
    // The nodes show the lines as the interpreter stored them; that store is kept as loaded.
    ScriptPageModel *model = m_scriptModels[script];
    if (line < model->rowCount())
        return;
    model->setLines(m_processor->getScriptLines(script));
    model->growTo(line + 1);
}

UniformRowView *TFormScript::scriptTree(int script) const
{
    // This bounds check serves every per-script accessor; an index outside the pages gives null,
    // which callers treat as no page.
    if (script < 0 || script >= scriptPageCount())
        return nullptr;
    return m_scriptTrees[script];
}

int TFormScript::nodeCount(int script) const
{
    return scriptTree(script) ? m_scriptModels[script]->rowCount() : 0;
}

QString TFormScript::nodeText(int script, int line) const
{
    return scriptTree(script) ? m_scriptModels[script]->rowText(line) : QString();
}

int TFormScript::currentNode(int script) const
{
    const UniformRowView *tree = scriptTree(script);
    const QModelIndex current = tree ? tree->currentIndex() : QModelIndex();
    // -1 when the page does not exist or no node is current; ToggleBreakpointAt ignores -1.
    return current.isValid() ? current.row() : -1;
}

void TFormScript::ShowLine(int script, int line)
{
    UniformRowView *tree = scriptTree(script);
    if (!tree)
        return;
    // The page comes to the front even when the line is out of range, so an error that points past
    // the last node still shows its script.
    PageControlScripts->setCurrentWidget(m_scriptTabs[script]);
    if (line < 0 || line >= nodeCount(script))
        return;
    const QModelIndex node = m_scriptModels[script]->index(line);
    tree->setCurrentIndex(node);
    tree->scrollTo(node, QAbstractItemView::PositionAtCenter);
}

void TFormScript::ShowStatement(int script, int line)
{
    // The statement text comes from the processor's peekLineText, and only for a line that has a
    // node on that page.
    if (!m_processor || !scriptTree(script) || line < 0 || line >= nodeCount(script))
        return;
    MemoCurrentStatement->setPlainText(latin1(m_processor->peekLineText(script, line)));
}

void TFormScript::UpdateVariables()
{
    if (!m_processor)
        return;
    // The 26 fixed variables, indices 0 to 25, are listed first. Named data follows in a separate
    // list: counters, then each array flattened to one row per element, then text fields as "name:
    // text".
    keepTop(ListBoxVariables, [this] {
        for (int n = 0; n < 26; ++n)
            ListBoxVariables->addItem(latin1(scriptview::variableText(n, m_processor->getVariable(n))));
    });
    // The named data is fetched once, so the refill lists a single snapshot.
    const Processor::NamedData data = m_processor->getNamedData();
    keepTop(ListBoxDynVar, [&] {
        for (const auto &[name, value] : data.counters)
            ListBoxDynVar->addItem(latin1(scriptview::namedValueText(name, value)));
        for (const auto &[name, values] : data.arrays)
            for (std::size_t k = 0; k < values.size(); ++k)
                ListBoxDynVar->addItem(latin1(scriptview::namedValueText(
                    scriptview::arrayElementName(name, static_cast<int>(k)), values[k])));
        for (const auto &[name, text] : data.fields)
            ListBoxDynVar->addItem(latin1(name + ": " + text));
    });
}

// Shared by both error lists. It adds the text, brings that debug page forward, selects row 0, and
// records the script so that row n can later be traced to its page. It moves the script pages to
// the line only for the first error since the last reset.
void TFormScript::showError(QListWidget *list, int page, std::vector<int> &scripts, bool &showFirst,
                            int script, int line, const std::string &text)
{
    list->addItem(latin1(text));
    PageControlScriptDebug->setCurrentIndex(page);
    list->setCurrentRow(0);
    scripts.push_back(script);
    if (showFirst) {
        ShowLine(script, line);
        showFirst = false;
    }
}

void TFormScript::AddSyntaxError(int script, int line, const std::string &text)
{
    showError(ListBoxSyntaxErrors, syntaxErrorsPage, m_syntaxErrorScripts, m_showFirstSyntaxError, script,
              line, text);
}

void TFormScript::AddRuntimeError(int script, int line, const std::string &text)
{
    showError(ListBoxRuntimeErrors, runtimeErrorsPage, m_runtimeErrorScripts, m_showFirstRuntimeError, script,
              line, text);
}

void TFormScript::errorDoubleClick(bool syntax)
{
    QListWidget *list = syntax ? ListBoxSyntaxErrors : ListBoxRuntimeErrors;
    const std::vector<int> &scripts = syntax ? m_syntaxErrorScripts : m_runtimeErrorScripts;
    const int n = list->currentRow();
    // Row n of the list and entry n of the script vector line up because showError appends both
    // together. The line is asked of the processor again by the same index, so a row the processor
    // no longer reports does nothing.
    if (!m_processor || n < 0 || n >= static_cast<int>(scripts.size()))
        return;
    int line = 0;
    std::string text;
    const bool found =
        syntax ? m_processor->getSyntaxError(n, line, text) : m_processor->getRuntimeError(n, line, text);
    if (found)
        ShowLine(scripts[n], line);
}

void TFormScript::ListBoxSyntaxErrorsDblClick()
{
    errorDoubleClick(true);
}
void TFormScript::ListBoxRuntimeErrorsDblClick()
{
    errorDoubleClick(false);
}

void TFormScript::AddMessage(const std::string &text)
{
    ListBoxMessages->addItem(latin1(text));
    // Keeps at most scriptview::maximumMessages rows by dropping the oldest; takeItem hands the
    // item back, hence the delete. The newest row is selected so the list follows it.
    if (ListBoxMessages->count() > scriptview::maximumMessages)
        delete ListBoxMessages->takeItem(0);
    ListBoxMessages->setCurrentRow(ListBoxMessages->count() - 1);
}

void TFormScript::SetStatus(const std::string &fileName, const std::string &runState,
                            const std::string &elapsed)
{
    // Only panels 1 to 3 are ever written; panel 0 stays empty.
    StatusPanels[1]->setText(latin1(fileName));
    StatusPanels[2]->setText(latin1(runState));
    StatusPanels[3]->setText(latin1(elapsed));
}

void TFormScript::SetDeviceAddress(uint8_t address)
{
    // Choosing a serial address or an IP device decides which counts UpdateDynamicStats shows. The
    // grid is refreshed at once rather than on the next tick.
    m_deviceAddress = address;
    m_ipDevice = false;
    UpdateDynamicStats();
}

void TFormScript::SetDeviceIp(const std::string &text)
{
    m_deviceIp = text;
    m_ipDevice = true;
    UpdateDynamicStats();
}

void TFormScript::SetEditorActive(bool active)
{
    m_editorActive = active;
    // Breakpoint items are enabled only while a script page, not the editor, is active.
    ToggleBreakpoint->setEnabled(!active);
    ClearAllBreakpoints->setEnabled(!active);
}

void TFormScript::UpdateDynamicStats()
{
    DynamicStatistics *stats = DynamicStatistics::getInstance();
    const int n = stats->getStatCount();
    StringGridModel &grid = AdvStringGridDynamicStats->cells();
    // The grid grows with the script's statistics (its design size is the least). It is emptied and
    // filled anew, but only the cells whose text differs are written: a tick that finds nothing new
    // leaves the window alone.
    const int rows = std::max(minimumStatsRows, n + 1);
    constexpr int columns = 3;
    // Texts are first built in a flat row-major buffer at index row * 3 + column (row 2, column 1
    // is entry 7). Cells never assigned stay empty strings.
    std::vector<QString> texts(static_cast<std::size_t>(rows) * columns);
    const auto text = [&texts](int row, int column) -> QString & {
        return texts[static_cast<std::size_t>(row) * columns + column];
    };
    const QString group = latin1(stats->getGroupName());
    // The tab is renamed only when the group name changes, so a tick with the same name does not
    // touch the tab bar.
    if (PageControlScriptDebug->tabText(dynamicStatsPage) != group)
        PageControlScriptDebug->setTabText(dynamicStatsPage, group);
    uint32_t ipAddress = 0;
    uint16_t port = 0;
    // Only an IP device is parsed. An address that does not parse shows the not-configured text
    // and zero counts, while the total column still shows getIpTotal.
    const bool ipAccepted = m_ipDevice && parseIpAddressAndPort(m_deviceIp, ipAddress, port);
    if (m_ipDevice)
        text(0, 1) = latin1(ipAccepted ? m_deviceIp : std::string(scriptview::ipNotConfigured));
    else
        text(0, 1) = latin1(statisticspages::serialHeader(m_deviceAddress));
    text(0, 2) = QString::fromLatin1(scriptview::runningTotal);
    for (int i = 0; i < n; ++i) {
        const std::string name = stats->getStatName(i);
        text(i + 1, 0) = latin1(name);
        if (m_ipDevice) {
            text(i + 1, 1) = ipAccepted ? QString::number(stats->getCountByName(m_deviceIp, name)) : "0";
            text(i + 1, 2) = QString::number(stats->getIpTotal(name));
        } else {
            // Address 0 holds the totals, as the next line reads them. With address 0 selected,
            // the device column is left empty rather than repeating the total.
            if (m_deviceAddress != 0)
                text(i + 1, 1) = QString::number(stats->getCount(m_deviceAddress, name));
            text(i + 1, 2) = QString::number(stats->getCount(0, name));
        }
    }
    // The grid is resized only when its shape changes; every cell is then passed to setCell.
    if (grid.rowCount() != rows || grid.columnCount() != columns)
        grid.setSize(rows, columns);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            grid.setCell(row, column, text(row, column));
}

// Run controls.

void TFormScript::runOrStep(bool step)
{
    // Three cases. A new script asks to save, and on refusal nothing is requested. A saved and
    // loaded script is requested at once. Otherwise it asks to update, and the request goes out
    // whether or not the user agrees.
    auto request = [this, step] {
        if (step)
            m_signaller->requestStepScript();
        else
            m_signaller->requestRunScript();
    };
    const std::string tail = ".\n\n Do you want to save it first?";
    if (m_newScript) {
        if (m_messageBox.confirm("There is at least one new script." + tail)) {
            // Save then update reloads the script through the main window before the run or step
            // request is sent.
            ActionSaveExecute();
            ActionUpdateExecute();
            request();
        }
        return;
    }
    if (m_saved && m_scriptLoaded) {
        request();
        return;
    }
    const std::string question = step ? "A script has been modified." : "A script has been modified";
    if (m_messageBox.confirm(question + ".\n\n Do you want to update it first?")) {
        ActionSaveExecute();
        ActionUpdateExecute();
    }
    request();
}

void TFormScript::ActionRunExecute()
{
    runOrStep(false);
}
void TFormScript::ActionStepExecute()
{
    runOrStep(true);
}
void TFormScript::ActionPauseExecute()
{
    m_signaller->requestPauseScript();
}
void TFormScript::ActionHaltExecute()
{
    m_signaller->requestHaltScript();
}
void TFormScript::ActionResetExecute()
{
    m_signaller->requestResetScript();
}

// Editing and files.

void TFormScript::SpeedButtonEditClick()
{
    // The button acts momentarily and is unchecked at once. Editor mode is set even when the
    // editor is already in front, and in that case nothing is reloaded. Otherwise the page
    // switches first, and a non-empty editor is replaced only after confirmation.
    SpeedButtonEdit->setChecked(false);
    SetEditorActive(true);
    if (PageControlScripts->currentIndex() == editorPage)
        return;
    PageControlScripts->setCurrentIndex(editorPage);
    SpeedButtonClose->setEnabled(false);
    if (!OvcTextFileEditorScript->document()->isEmpty()) {
        if (!m_messageBox.confirm("This will clear the script editor and any unsaved changed will be lost"
                                  ".\n\n Are you sure you want to continue?"))
            return;
    }
    ActionEditExecute();
}

// Reloads the editor for m_scriptName. With no script it opens an empty, writable editor for a new
// one. Otherwise it looks the name up in the script folder, falling back to m_scriptPath when that
// file exists with the same file name. A script found nowhere leaves the editor empty but
// writable. Signals stay blocked throughout so the load does not mark the script modified.
void TFormScript::ActionEditExecute()
{
    PageControlScripts->setTabText(editorPage, QStringLiteral("Editor"));
    OvcTextFileEditorScript->blockSignals(true);
    OvcTextFileEditorScript->clear();
    OvcTextFileEditorScript->document()->setModified(false);
    OvcTextFileEditorScript->setReadOnly(false);
    m_editorFile.clear();
    QPalette pal = OvcTextFileEditorScript->palette();
    pal.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    OvcTextFileEditorScript->setPalette(pal);
    if (m_scriptName == noFile) {
        PageControlScripts->setTabText(editorPage, QStringLiteral("Editor (New Script)"));
        OvcTextFileEditorScript->blockSignals(false);
        return;
    }
    PageControlScripts->setTabText(editorPage, latin1("Editor (" + m_scriptName + ")"));
    std::string path;
    bool found = ScriptFolder::find(scriptFolder(), m_scriptName, path);
    if (!found && !m_scriptPath.empty() && m_scriptPath != noFile &&
        scriptview::fileNameOfPath(m_scriptPath) == scriptview::fileNameOfPath(m_scriptName) &&
        std::filesystem::is_regular_file(m_scriptPath)) {
        // A script saved outside the script folder is edited from where it lies.
        path = m_scriptPath;
        found = true;
    }
    if (found && OvcTextFileEditorScript->loadFile(path))
        m_editorFile = path;
    OvcTextFileEditorScript->blockSignals(false);
}

void TFormScript::OvcTextFileEditorScriptChange()
{
    // Any edit that leaves the document modified enables SAVE and marks the script both unsaved
    // and not loaded, so RUN and STEP will ask first.
    if (OvcTextFileEditorScript->isModified()) {
        SpeedButtonSave->setEnabled(true);
        m_scriptLoaded = false;
        m_saved = false;
    }
    Undo->setEnabled(OvcTextFileEditorScript->document()->isUndoAvailable());
    Redo->setEnabled(OvcTextFileEditorScript->document()->isRedoAvailable());
}

void TFormScript::OvcTextFileEditorScriptClick()
{
    // Runs on every selection change. Cut, copy and delete need a selection, and paste follows
    // m_clipboardFilled, which only this form's cut, copy and paste set, not the system clipboard.
    const bool selected = OvcTextFileEditorScript->textCursor().hasSelection();
    Cut->setEnabled(selected);
    Copy->setEnabled(selected);
    Delete->setEnabled(selected);
    Paste->setEnabled(m_clipboardFilled);
}

void TFormScript::CutClick()
{
    OvcTextFileEditorScript->cut();
    m_clipboardFilled = true;
    SpeedButtonSave->setEnabled(true);
    m_saved = false;
    m_scriptLoaded = false;
    OvcTextFileEditorScriptChange();
}

void TFormScript::CopyClick()
{
    OvcTextFileEditorScript->copy();
    m_clipboardFilled = true;
}

void TFormScript::PasteClick()
{
    OvcTextFileEditorScript->paste();
    m_clipboardFilled = true;
    SpeedButtonSave->setEnabled(true);
    m_saved = false;
    m_scriptLoaded = false;
    OvcTextFileEditorScriptChange();
}

void TFormScript::DeleteClick()
{
    OvcTextFileEditorScript->textCursor().removeSelectedText();
    SpeedButtonSave->setEnabled(true);
    m_saved = false;
    m_scriptLoaded = false;
    OvcTextFileEditorScriptChange();
}

void TFormScript::UndoClick()
{
    // The change handler runs before and after the step, so Undo and Redo availability reflects
    // the document after it.
    OvcTextFileEditorScriptChange();
    OvcTextFileEditorScript->undo();
    SpeedButtonSave->setEnabled(true);
    m_saved = false;
    OvcTextFileEditorScriptChange();
}

void TFormScript::RedoClick()
{
    OvcTextFileEditorScriptChange();
    OvcTextFileEditorScript->redo();
    SpeedButtonSave->setEnabled(true);
    m_saved = false;
    OvcTextFileEditorScriptChange();
}

bool TFormScript::saveEditorTo(const std::string &path)
{
    // Script files keep CR LF line ends.
    const QByteArray text = OvcTextFileEditorScript->toPlainText().toLatin1().replace("\n", "\r\n");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.constData(), text.size());
    // The stream is closed before it is tested, so a failure while flushing is caught as well.
    // Only a successful write clears the modified flag.
    out.close();
    if (!out) {
        m_messageBox.show("Could not write " + path, MessageBox::Icon::Error);
        return false;
    }
    OvcTextFileEditorScript->document()->setModified(false);
    return true;
}

void TFormScript::ActionSaveExecute()
{
    SpeedButtonSave->setChecked(false);
    // An existing script is written in place only when edited. An unmodified one, or one with no
    // known path, is simply marked saved.
    if (!m_newScript) {
        if (OvcTextFileEditorScript->isModified()) {
            // The editor writes to the file it loaded; one it did not find is written where the
            // script was opened from.
            const std::string path = !m_editorFile.empty() ? m_editorFile : m_scriptPath;
            // A failed write keeps the change unsaved, so that RUN, STEP and the main window's
            // open and close still ask before it is lost.
            if (!path.empty() && path != noFile && !saveEditorTo(path)) {
                m_saved = false;
                return;
            }
        }
        m_saved = true;
        SpeedButtonSave->setEnabled(false);
        return;
    }
    // A new script asks for a path, starting in the script folder when that exists. Cancel or a
    // failed write leaves it unsaved and still new.
    const std::string folder = std::filesystem::is_directory(scriptFolder()) ? scriptFolder() : std::string();
    std::string path;
    if (!chooseSavePath || !chooseSavePath(folder, path)) {
        m_saved = false;
        return;
    }
    if (!saveEditorTo(path)) {
        m_saved = false;
        return;
    }
    // After the first save the script is no longer new: path, editor file, saved path and name all
    // refer to the chosen file, and the editor tab shows the name.
    m_saved = true;
    SpeedButtonSave->setEnabled(false);
    m_scriptPath = path;
    m_editorFile = path;
    m_newScript = false;
    m_scriptName = scriptview::scriptNameFromPath(path, scriptFolder());
    m_savedPath = path;
    PageControlScripts->setTabText(editorPage, latin1("Editor (" + m_scriptName + ")"));
}

void TFormScript::ActionUpdateExecute()
{
    SpeedButtonUpdate->setChecked(false);
    // Acts only from an editable editor page. It halts the script first and saves when the script
    // is new or modified. It reloads only when the save succeeded and the script is not yet
    // loaded, so a cancelled or failed save stops here.
    if (PageControlScripts->currentIndex() != editorPage || OvcTextFileEditorScript->isReadOnly())
        return;
    ActionHaltExecute();
    if (m_newScript || !m_saved)
        ActionSaveExecute();
    if (m_saved && !m_scriptLoaded)
        ReloadScript();
}

void TFormScript::ReloadScript()
{
    const std::string path = m_scriptPath;
    // Drops every page and the debug lists, then returns to script view before asking the main
    // window to open the script again.
    ClearScripts();
    m_scriptPath = path;
    m_reloadRequested = true;
    SetEditorActive(false);
    m_signaller->requestOpenScript();
    // Page 1 does not exist until the main window has loaded the script again.
    PageControlScripts->setCurrentIndex(1);
}

void TFormScript::ActionNewExecute()
{
    SpeedButtonNew->setChecked(false);
    // With a new script already pending, the last page is brought forward. If that page still
    // carries the new-script caption, the user must save first; otherwise another new script is
    // requested. Without one, m_scriptName is reset so EDIT opens an empty editor for it.
    if (m_newScript) {
        PageControlScripts->setCurrentIndex(PageControlScripts->count() - 1);
        if (PageControlScripts->tabText(PageControlScripts->count() - 1) == scriptview::newScriptCaption) {
            m_messageBox.show("Please save the existing new script first!", MessageBox::Icon::Information);
            return;
        }
        m_signaller->requestNewScript();
        m_savedPath = noFile;
        SpeedButtonClose->setEnabled(true);
        return;
    }
    m_signaller->requestNewScript();
    m_savedPath = noFile;
    m_scriptName = noFile;
    SpeedButtonClose->setEnabled(true);
}

void TFormScript::ActionOpenExecute()
{
    SpeedButtonOpen->setChecked(false);
    m_signaller->requestOpenScript();
}

void TFormScript::ActionCloseExecute()
{
    SpeedButtonClose->setChecked(false);
    // CLOSE does nothing while the editor page is in front.
    if (PageControlScripts->currentIndex() != editorPage)
        m_signaller->requestCloseScript();
}

void TFormScript::ActionExitExecute()
{
    SpeedButtonExit->setChecked(false);
    // Goes through close(), so closeEvent tells the main window, just as Escape does.
    close();
}

void TFormScript::PageControlScriptsChange(int index)
{
    if (index < 0)
        return;
    // On the editor page, SAVE follows the document's modified state unless it is read-only, and
    // Cut follows m_clipboardFilled as Paste does. On a script page every editing action and SAVE
    // are disabled, and CLOSE follows OPEN.
    if (index == editorPage) {
        SpeedButtonClose->setEnabled(false);
        SetEditorActive(true);
        SpeedButtonSave->setEnabled(OvcTextFileEditorScript->isModified() &&
                                    !OvcTextFileEditorScript->isReadOnly());
        Undo->setEnabled(OvcTextFileEditorScript->document()->isUndoAvailable());
        Redo->setEnabled(OvcTextFileEditorScript->document()->isRedoAvailable());
        Paste->setEnabled(m_clipboardFilled);
        Cut->setEnabled(m_clipboardFilled);
        return;
    }
    for (QAction *item : {Undo, Redo, Cut, Copy, Paste, Delete})
        item->setEnabled(false);
    SpeedButtonSave->setEnabled(false);
    SpeedButtonClose->setEnabled(SpeedButtonOpen->isEnabled());
    SetEditorActive(false);
    const std::string caption = PageControlScripts->tabText(index).toLatin1().toStdString();
    // m_scriptName takes the page caption, or the saved path while the page is still an unsaved
    // new script, so that EDIT knows which file to load.
    if (caption != scriptview::newScriptCaption)
        m_scriptName = caption;
    else if (m_savedPath != noFile)
        m_scriptName = m_savedPath;
}

// Breakpoints.

void TFormScript::setPicture(int script, int line, int picture)
{
    if (scriptTree(script))
        m_scriptModels[script]->setPicture(line, picture);
}

int TFormScript::nodePicture(int script, int line) const
{
    return scriptTree(script) ? m_scriptModels[script]->picture(line) : -1;
}

// Three outcomes. A line with any picture, grey ring included, is cleared. A bare executable line
// gets a breakpoint. A bare line that cannot execute gets the grey ring, and the processor is told
// it has none. An out-of-range line or a missing processor changes nothing but still repaints.
void TFormScript::ToggleBreakpointAt(int script, int line)
{
    UniformRowView *tree = scriptTree(script);
    if (!tree)
        return;
    if (line >= 0 && line < nodeCount(script) && m_processor) {
        if (nodePicture(script, line) != NoBreakpoint) {
            setPicture(script, line, NoBreakpoint);
            m_processor->setBreakpoint(script, line, false);
        } else if (m_processor->isExecutableLine(script, line)) {
            setPicture(script, line, Breakpoint);
            m_processor->setBreakpoint(script, line, true);
        } else {
            setPicture(script, line, BreakpointRefused);
            m_processor->setBreakpoint(script, line, false);
        }
    }
    tree->viewport()->update();
}

void TFormScript::ToggleBreakpointClick()
{
    // The page in front is looked up among the script pages: a new script's page is inserted
    // after the page that was in front, so page index - 1 is not always the script index.
    const auto at = std::find(m_scriptTabs.begin(), m_scriptTabs.end(), PageControlScripts->currentWidget());
    if (at == m_scriptTabs.end())
        return;
    const int script = static_cast<int>(at - m_scriptTabs.begin());
    ToggleBreakpointAt(script, currentNode(script));
}

void TFormScript::ClearAllBreakpointsClick()
{
    // The processor is cleared first, then every page's pictures, refused rings included.
    if (m_processor)
        m_processor->clearBreakpoints();
    for (ScriptPageModel *model : m_scriptModels)
        model->clearPictures();
}

// Maps a watched viewport back to its script index, or -1 for anything else, such as the
// statistics grid.
int TFormScript::scriptOfTree(QObject *viewport) const
{
    for (std::size_t i = 0; i < m_scriptTrees.size(); ++i)
        if (m_scriptTrees[i]->viewport() == viewport)
            return static_cast<int>(i);
    return -1;
}

bool TFormScript::eventFilter(QObject *watched, QEvent *event)
{
    // The last column, the running total, takes the room the page has left beside the first two,
    // so that no column runs past the grid's edge.
    if (event->type() == QEvent::Resize && watched == AdvStringGridDynamicStats->viewport()) {
        // A viewport 650 wide leaves 650 - 300 - 200 = 150 for the total column. Below 500 the
        // width is held at 1, and above 700 it is capped at 200.
        const int left =
            AdvStringGridDynamicStats->viewport()->width() - statsColumnWidths[0] - statsColumnWidths[1];
        AdvStringGridDynamicStats->setColumnWidth(2, std::min(statsColumnWidths[2], std::max(left, 1)));
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const int script = scriptOfTree(watched);
        if (script >= 0) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            UniformRowView *tree = m_scriptTrees[script];
            const QModelIndex node = tree->indexAt(mouse->position().toPoint());
            // A right click only moves the current node, so the popup's Toggle Breakpoint acts on
            // that line. A left click inside the margin toggles the line under it, and a click
            // below the last node passes -1, which changes nothing.
            if (mouse->button() == Qt::RightButton) {
                if (node.isValid())
                    tree->setCurrentIndex(node);
            } else if (mouse->position().x() < scriptview::breakpointMargin) {
                ToggleBreakpointAt(script, node.isValid() ? node.row() : -1);
            }
        }
    }
    // The event is never consumed, so the view still handles every click and resize.
    return QWidget::eventFilter(watched, event);
}

void TFormScript::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormScript::closeEvent(QCloseEvent *event)
{
    // Every close is accepted, after the main window has been told.
    m_signaller->signalScriptWindowClosed();
    event->accept();
}

void TFormScript::showEvent(QShowEvent *event)
{
    // Refreshes before the timer starts, so a window just shown does not wait a second for current
    // figures.
    UpdateDynamicStats();
    TimerScript->start();
    QWidget::showEvent(event);
}

void TFormScript::hideEvent(QHideEvent *event)
{
    TimerScript->stop();
    QWidget::hideEvent(event);
}
