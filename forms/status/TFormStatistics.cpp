#include "forms/status/TFormStatistics.h"
#include "forms/common/AlwaysOnTop.h"

#include "core/base/Utilities.h"
#include "forms/common/MessageBox.h"
#include "forms/status/StatusTables.h"
#include "widgets/Fonts.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

namespace {

using State = StatisticsWindowState;

constexpr int pageControlWidth = 529;
constexpr int pageControlHeight = 577;
constexpr int rowHeight = 21;
constexpr int columnCount = 3;
constexpr int fontPointSize = 8;
constexpr int octalBase = 8;
constexpr int octalDigits = 3;
const QColor bandColour(228, 228, 228);

struct Widths {
    int caption;
    int device;
    int total;
};
constexpr Widths usualWidths{203, 163, 143};
constexpr Widths hdlcMessageWidths{207, 153, 133};
constexpr Widths msWidths{203, 150, 140};

struct PageRow {
    const char *tab;
    const char *grid;
    Widths widths;
};

// In the order of the page control. The serial "Comms " tab ends with a blank; the LCC one does not.
const PageRow pageRows[State::pageCount] = {
    {"Comms ", "AdvStringGridComStats", usualWidths},
    {"Messages", "AdvStringGridMsgStats", usualWidths},
    {"Comms", "AdvStringGridHDLCDriver", usualWidths},
    {"Messages", "AdvStringGridHDLCFrameStats", hdlcMessageWidths},
    {"EMI", "AdvStringGridEMIStats", usualWidths},
    {"EMS", "AdvStringGridEMSStats", usualWidths},
    {"VMS", "AdvStringGridVMSStats", usualWidths},
    {"MS3", "AdvStringGridMS3Stats", msWidths},
    {"MS4", "AdvStringGridMS4Stats", msWidths},
    {"EMI94xx", "AdvStringGridEMI94xxStats", usualWidths},
    {"Transponder", "AdvStringGridTransponder", usualWidths},
};

// The pages each fill pass writes.
constexpr int lccPasses[] = {State::pageHdlcDriver, State::pageHdlcFrameStats};
constexpr int commsPasses[] = {State::pageComStats, State::pageMsgStats};
constexpr int devicePasses[] = {State::pageEmi, State::pageEms,     State::pageVms,        State::pageMs3,
                                State::pageMs4, State::pageEmi94xx, State::pageTransponder};

QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.c_str());
}

void applyWidths(StringGrid *grid, const Widths &widths)
{
    grid->setColumnWidth(0, widths.caption);
    grid->setColumnWidth(1, widths.device);
    grid->setColumnWidth(2, widths.total);
}

} // namespace

TFormStatistics::TFormStatistics(MessageBox *boxes, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_boxes(boxes)
{
    setWindowTitle(QStringLiteral("Statistics"));
    setFixedSize(clientWidth, clientHeight);
    setFont(fonts::design(fontPointSize));
    buildPages();
    buildSelectionArea();
    buildActions();
    PageControlStats->setCurrentIndex(State::initialPage);

    // The refresh runs while the window is shown (showEvent, hideEvent): a hidden window does no
    // work, and showing it brings every grid up to date first.
    StatTimer.setInterval(timerIntervalMs);
    connect(&StatTimer, &QTimer::timeout, this, &TFormStatistics::StatTimerTimer);
    UpdateDisplay();
}

void TFormStatistics::buildPages()
{
    PageControlStats = new QTabWidget(this);
    PageControlStats->setGeometry(0, 0, pageControlWidth, pageControlHeight);
    PageControlStats->tabBar()->installEventFilter(this);
    for (int page = 0; page < State::pageCount; ++page) {
        auto *grid = new StringGrid(PageControlStats);
        grid->setObjectName(QString::fromLatin1(pageRows[page].grid));
        grid->setSelectionMode(QAbstractItemView::NoSelection);
        // A caption wider than its column keeps both ends, so "... Incomplete" and "... Complete"
        // rows stay apart.
        grid->setWordWrap(false);
        grid->setTextElideMode(Qt::ElideMiddle);
        grid->verticalHeader()->setDefaultSectionSize(rowHeight);
        grid->setAlternatingRowColors(true);
        QPalette colours = grid->palette();
        colours.setColor(QPalette::Base, colours.color(QPalette::Window));
        colours.setColor(QPalette::AlternateBase, bandColour);
        grid->setPalette(colours);
        grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: silver; }"));
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &at) { PopupMenuStats->popup(grid->viewport()->mapToGlobal(at)); });
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        PageControlStats->addTab(grid, QString::fromLatin1(pageRows[page].tab));
        m_grids[page] = grid;
    }
}

void TFormStatistics::buildSelectionArea()
{
    constexpr int top = pageControlHeight + 20;
    constexpr int height = 21;
    LabelAddress = new QLabel(QStringLiteral("Address"), this);
    LabelAddress->setGeometry(8, top, 54, height);

    iIntegerOutputOctAddress = new IntegerField(octalBase, octalDigits, this);
    iIntegerOutputOctAddress->setGeometry(64, top, 40, height);
    iIntegerOutputOctAddress->setMaxLength(octalDigits);
    iIntegerOutputOctAddress->setValue(1);
    iIntegerOutputOctAddress->onUserChange = [this](int value) { iIntegerOutputOctAddressChangeUser(value); };
    iIntegerOutputOctAddress->installEventFilter(this);
    OvcSpinnerAddress = new Spinner(this);
    OvcSpinnerAddress->setGeometry(104, top, 16, height);
    OvcSpinnerAddress->onStep = [this](int step) { OvcSpinnerAddressClick(step); };
    StaticTextHexAddress = new QLabel(QStringLiteral(" 01H"), this);
    StaticTextHexAddress->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticTextHexAddress->setGeometry(124, top, 36, height);

    ComboBoxIPAddress = new QComboBox(this);
    ComboBoxIPAddress->setGeometry(64, top, 132, height);
    ComboBoxIPAddress->installEventFilter(this);
    ComboBoxIPAddress->hide();
    connect(ComboBoxIPAddress, &QComboBox::activated, this, [this](int) { ComboBoxIPAddressChange(); });

    auto *labelType = new QLabel(QStringLiteral("Type"), this);
    labelType->setGeometry(202, top, 26, height);
    StaticTextType = new QLabel(QStringLiteral("UNDEFINED"), this);
    StaticTextType->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticTextType->setGeometry(230, top, 90, height);
    // Shown with one ampersand: a label here takes no mnemonic.
    auto *labelIpPort = new QLabel(QStringLiteral("IP & Port Address"), this);
    labelIpPort->setObjectName(QStringLiteral("LabelIPPort"));
    labelIpPort->setGeometry(326, top, 86, height);
    StaticTextIPPort = new QLabel(QStringLiteral("UNDEFINED"), this);
    StaticTextIPPort->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticTextIPPort->setGeometry(412, top, 114, height);
}

void TFormStatistics::buildActions()
{
    PopupMenuStats = new QMenu(this);
    ActionResetStatistics = PopupMenuStats->addAction(QStringLiteral("Reset Statistics"));
    ActionUpdateStatistics = PopupMenuStats->addAction(QStringLiteral("Refresh"));
    PopupMenuStats->addSeparator();
    ActionCopytoClipboard = PopupMenuStats->addAction(QStringLiteral("Copy to Clipboard"));
    connect(ActionResetStatistics, &QAction::triggered, this, &TFormStatistics::ActionResetStatisticsExecute);
    connect(ActionUpdateStatistics, &QAction::triggered, this,
            &TFormStatistics::ActionUpdateStatisticsExecute);
    connect(ActionCopytoClipboard, &QAction::triggered, this, &TFormStatistics::ActionCopytoClipboardExecute);
    PageControlStats->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControlStats, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenuStats->popup(PageControlStats->mapToGlobal(at)); });
}

// The window has no system menu here: "Always On Top" is a checkable item of its own menu.
void TFormStatistics::AddAlwaysOnTopItem()
{
    if (!m_alwaysOnTopItem)
        m_alwaysOnTopItem = addAlwaysOnTopItem(this, PopupMenuStats);
}

void TFormStatistics::ToggleAlwaysOnTop()
{
    if (m_alwaysOnTopItem)
        m_alwaysOnTopItem->trigger();
}

void TFormStatistics::SetMode(int mode)
{
    m_state.setMode(mode);
    UpdateDeviceType();
    UpdateDisplay();
}

void TFormStatistics::SetLCCNumber(uint8_t number)
{
    m_state.setLccNumber(number);
}

void TFormStatistics::SetAddress(uint8_t address)
{
    m_state.setAddress(address);
    showAddressing(false);
    iIntegerOutputOctAddress->setValue(m_state.selection().address);
    setHexText(m_state.selection().address);
    // The MS3 and MS4 sums follow the new device at the next tick, as they always have.
    UpdateDisplay();
    UpdateDeviceType();
}

void TFormStatistics::SetIPAddress(const std::string &name)
{
    m_state.setIpAddress(name);
    showAddressing(true);
    StaticTextIPPort->setText(latin1(name));
    FillIpDeviceList();
    UpdateDisplay();
    UpdateDeviceType();
}

void TFormStatistics::showAddressing(bool ip)
{
    ComboBoxIPAddress->setVisible(ip);
    iIntegerOutputOctAddress->setVisible(!ip);
    OvcSpinnerAddress->setVisible(!ip);
    StaticTextHexAddress->setVisible(!ip);
}

void TFormStatistics::setHexText(int value)
{
    StaticTextHexAddress->setText(latin1(statusTables::hexAddressText(value)));
}

void TFormStatistics::UpdateDisplay()
{
    const State::Display shown = m_state.display();
    for (int page = 0; page < State::pageCount; ++page)
        PageControlStats->setTabVisible(page, shown.visible[page]);
    if (shown.activate >= 0)
        PageControlStats->setCurrentIndex(shown.activate);
    setWindowTitle(latin1(shown.caption));
    FillLccPages();
    FillCommsPages();
    FillDevicePages();
}

void TFormStatistics::UpdateDeviceType()
{
    const State::DeviceType shown = m_state.updateDeviceType();
    if (!shown.addressLabel.empty())
        LabelAddress->setText(latin1(shown.addressLabel));
    StaticTextType->setText(latin1(shown.type));
    StaticTextIPPort->setText(latin1(shown.ipPort));
    if (m_state.lccPages())
        return;
    showAddressing(m_state.ipAddressing());
    if (m_state.ipAddressing()) {
        // The first item equal to the shown text (exact, case-sensitive), else the first item.
        const int found = ComboBoxIPAddress->findText(latin1(shown.ipPort));
        ComboBoxIPAddress->setCurrentIndex(found >= 0 ? found : 0);
    }
}

void TFormStatistics::FillIpDeviceList()
{
    ComboBoxIPAddress->clear();
    for (const std::string &name : State::ipDeviceList())
        ComboBoxIPAddress->addItem(latin1(name));
    ComboBoxIPAddress->setCurrentIndex(0);
}

void TFormStatistics::fillPage(int page)
{
    const StatisticsPage rows = m_state.fill(page);
    StringGrid *grid = m_grids[page];
    StringGridModel &cells = grid->cells();
    if (cells.rowCount() != static_cast<int>(rows.size())) {
        // A new row count rebuilds the model: the current row and the widths are put back.
        const int current = grid->currentIndex().row();
        cells.setSize(static_cast<int>(rows.size()), columnCount);
        cells.setFixed(1, 1);
        applyWidths(grid, pageRows[page].widths);
        if (current >= 0)
            grid->setCurrentIndex(cells.index(std::min(current, cells.rowCount() - 1), 0));
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        cells.setCell(row, 0, latin1(rows[r].caption));
        cells.setCell(row, 1, latin1(rows[r].device));
        cells.setCell(row, 2, latin1(rows[r].total));
    }
}

void TFormStatistics::FillLccPages()
{
    for (int page : lccPasses)
        fillPage(page);
}

void TFormStatistics::FillCommsPages()
{
    for (int page : commsPasses)
        fillPage(page);
}

void TFormStatistics::FillDevicePages()
{
    for (int page : devicePasses)
        fillPage(page);
}

void TFormStatistics::ResetStatistics()
{
    m_state.resetStatistics();
    UpdateDisplay();
}

void TFormStatistics::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
    StatTimer.start();
}

void TFormStatistics::hideEvent(QHideEvent *event)
{
    StatTimer.stop();
    QWidget::hideEvent(event);
}

void TFormStatistics::FormShow()
{
    UpdateDisplay();
    if (m_state.ipAddressing())
        ComboBoxIPAddress->setFocus();
    else
        iIntegerOutputOctAddress->setFocus();
}

bool TFormStatistics::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    const bool back = key == Qt::Key_Left;
    const int current = PageControlStats->currentIndex();
    if (PageControlStats->tabBar()->hasFocus() || current == (back ? 0 : State::pageCount - 1))
        return false;
    // The next visible page that way, round from one end of the visible pages to the other.
    int page = current;
    do
        page = (page + (back ? -1 : 1) + State::pageCount) % State::pageCount;
    while (!PageControlStats->isTabVisible(page) && page != current);
    PageControlStats->setCurrentIndex(page);
    PageControlStats->setFocus();
    return true;
}

bool TFormStatistics::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees the keys before its controls, as its design asks.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == iIntegerOutputOctAddress && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            OvcSpinnerAddressClick(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
        if (FormKeyDown(key))
            return true;
    }
    for (int page = 0; page < State::pageCount; ++page) {
        StringGrid *grid = m_grids[page];
        if (event->type() == QEvent::KeyRelease && watched == grid) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                GridRowReleased(page, grid->currentIndex().row());
        } else if (event->type() == QEvent::MouseButtonRelease && watched == grid->viewport()) {
            GridRowReleased(page, grid->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormStatistics::GridRowReleased(int page, int row)
{
    if (row < 0 || !m_state.rowReleased(page, row))
        return;
    if (page == State::pageComStats)
        FillCommsPages();
    else
        FillDevicePages();
}

void TFormStatistics::StatTimerTimer()
{
    FillLccPages();
    FillCommsPages();
    FillDevicePages();
}

void TFormStatistics::ActionResetStatisticsExecute()
{
    if (m_boxes && m_boxes->confirm(resetQuestion))
        ResetStatistics();
}

void TFormStatistics::ActionUpdateStatisticsExecute()
{
    UpdateDisplay();
}

void TFormStatistics::ActionCopytoClipboardExecute()
{
    // No cell can be selected, so the grid copies every cell.
    m_grids[PageControlStats->currentIndex()]->copySelection();
}

void TFormStatistics::OvcSpinnerAddressClick(int step)
{
    const int value = State::steppedAddress(iIntegerOutputOctAddress->value(), step);
    iIntegerOutputOctAddress->setValue(value);
    iIntegerOutputOctAddressChangeUser(value);
}

void TFormStatistics::iIntegerOutputOctAddressChangeUser(int value)
{
    setHexText(value);
    SetAddress(State::typedAddress(value));
}

void TFormStatistics::ComboBoxIPAddressChange()
{
    SetIPAddress(ComboBoxIPAddress->currentText().toLatin1().toStdString());
}
