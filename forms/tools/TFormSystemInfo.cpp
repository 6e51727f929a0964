/*
 * Builds a fixed-size, always-on-top dialog with two tabs: one shows the version, build time,
 * operating system and timer resolution, and the other shows a property grid for one serial port
 * at a time. The constructor examines all portCount ports once, through the given examiner or
 * examineInSys, and stores the records in m_ports; nothing later examines a port again. showEvent
 * calls FormShow on each show that the program itself asks for. FormShow writes the About texts,
 * resets the combo box to COM1 and shows that port. Choosing another entry in the combo box calls
 * ShowPort with the index plus one. ShowPort hides the grid for a port with no properties, and
 * otherwise resizes the grid and refills it from the stored record.
 */
#include "forms/tools/TFormSystemInfo.h"

#include "core/base/CommPropertiesText.h"
#include "core/base/Utilities.h"
#include "core/base/Version.h"
#include "core/settings/Configuration.h"
#include "core/threads/Timer.h"
#include "forms/common/AlwaysOnTop.h"
#include "widgets/Fonts.h"
#include "widgets/StringGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int fontPointSize = 8;
constexpr int pictureSide = 32;
constexpr int rowHeight = 20;
constexpr int captionWidth = 144;
constexpr int valueWidth = 350;

QString latin1(const std::string &text)
{
    // fromLatin1 maps each byte to one character, so no byte of the text fails to convert.
    return QString::fromLatin1(text.c_str());
}

QLabel *picture(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(pictureSide, pictureSide);
    // The icon comes from the parent's style, so parent must not be null; the label is owned by
    // the parent.
    label->setPixmap(parent->style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(pictureSide, pictureSide));
    return label;
}

TFormSystemInfo::PortRecord examineInSys(int port)
{
    TFormSystemInfo::PortRecord record;
    record.path = Configuration::getInstance()->getPortPath(port);
    // The path is kept even when the examination gives no properties, though ShowPort then shows
    // only INACCESSIBLE.
    record.properties = platform::examineSerialPort("/", record.path);
    return record;
}

} // namespace

TFormSystemInfo::TFormSystemInfo(QWidget *parent, PortExaminer examine)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("System Information"));
    setFixedSize(clientWidth, clientHeight);
    setFont(fonts::design(fontPointSize));
    // An empty std::function is replaced here, so the loop below always has an examiner to call.
    if (!examine)
        examine = examineInSys;
    // Port n goes to index n-1, so ports 1 to 255 fill every slot. This runs before any widget
    // exists, and each reopening of the dialog shows these same records.
    for (int port = 1; port <= portCount; ++port)
        m_ports[static_cast<std::size_t>(port - 1)] = examine(port);

    PageControl = new QTabWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl);
    buildAboutPage();
    buildPortsPage();
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // The tab is matched by its widget and not by its position, so only entering the Serial
        // Ports tab moves the focus to the combo box.
        if (PageControl->widget(index) == TabSheetSerialDrivers)
            TabSheetSerialDriversEnter();
    });
    addAlwaysOnTopItem(this);
}

void TFormSystemInfo::buildAboutPage()
{
    TabSheetAbout = new QWidget;
    auto *rows = new QGridLayout;
    QFont bold = font();
    bold.setBold(true);
    // captions and values are parallel arrays of four entries each, and the loop count of 4 must
    // match both. Writing through the member pointers sets LabelVersion, LabelBuildTimestamp,
    // LabelOSVersion and LabelTimer.
    const char *captions[] = {"Version:", "Build Timestamp:", "Operating System:", "Timer:"};
    QLabel **values[] = {&LabelVersion, &LabelBuildTimestamp, &LabelOSVersion, &LabelTimer};
    for (int i = 0; i < 4; ++i) {
        auto *caption = new QLabel(QString::fromLatin1(captions[i]), TabSheetAbout);
        caption->setFont(bold);
        *values[i] = new QLabel(TabSheetAbout);
        (*values[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(caption, i, 0);
        rows->addWidget(*values[i], i, 1);
    }
    // Column 1 takes all the spare width, so the values get the room the captions leave.
    rows->setColumnStretch(1, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(rows, 1);
    top->addWidget(picture(TabSheetAbout), 0, Qt::AlignTop);
    auto *page = new QVBoxLayout(TabSheetAbout);
    page->addLayout(top);
    page->addStretch(1);
    PageControl->addTab(TabSheetAbout, QStringLiteral("About"));
}

void TFormSystemInfo::buildPortsPage()
{
    TabSheetSerialDrivers = new QWidget;
    ComboBoxPort = new QComboBox(TabSheetSerialDrivers);
    for (int port = 1; port <= portCount; ++port)
        ComboBoxPort->addItem(QStringLiteral("COM%1").arg(port));
    // The signal is connected only after the items are added. Adding the first item makes it
    // current and emits currentIndexChanged, and at that point StringGridComms does not exist yet.
    connect(ComboBoxPort, &QComboBox::currentIndexChanged, this, [this](int) { ComboBoxPortChange(); });
    LabelCom = new QLabel(TabSheetSerialDrivers);
    LabelCom->setTextInteractionFlags(Qt::TextSelectableByMouse);

    StringGridComms = new StringGrid(TabSheetSerialDrivers);
    StringGridComms->setObjectName(QStringLiteral("StringGridComms"));
    // The grid starts with gridRows rows and one caption column plus three value columns; ShowPort
    // resizes the columns for each port.
    StringGridComms->cells().setSize(gridRows, 1 + minimumValueColumns);
    StringGridComms->cells().setFixed(1, 1);
    StringGridComms->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridComms->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridComms->setWordWrap(false);
    StringGridComms->verticalHeader()->setDefaultSectionSize(rowHeight);
    StringGridComms->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGridComms->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGridComms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Its value columns run on past the window: the grid scrolls to them.
    StringGridComms->setProperty("quarnelScrolls", true);

    auto *top = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("PORT:"), TabSheetSerialDrivers);
    QFont bold = font();
    bold.setBold(true);
    caption->setFont(bold);
    top->addWidget(caption);
    top->addWidget(ComboBoxPort);
    top->addWidget(LabelCom, 1);
    top->addWidget(picture(TabSheetSerialDrivers), 0, Qt::AlignTop);
    auto *page = new QVBoxLayout(TabSheetSerialDrivers);
    page->addLayout(top);
    page->addWidget(StringGridComms, 1);
    PageControl->addTab(TabSheetSerialDrivers, QStringLiteral("Serial Ports"));
}

void TFormSystemInfo::FormShow()
{
    // The About texts are written on every show, not at construction.
    LabelVersion->setText(
        latin1(formatText("Version %s (Issue: %s)", getVersionText().c_str(), getIssueText().c_str())));
    LabelBuildTimestamp->setText(latin1(getBuildDateText()));
    // The kernel names itself ("Linux 6.1.0-18-amd64").
    LabelOSVersion->setText(latin1(formatText("%s version %d.%d", getWindowsVersionName().c_str(),
                                              getWindowsMajorVersion(), getWindowsMinorVersion())));
    LabelTimer->setText(latin1(formatText("Nominal timer resolution: %llu Hz",
                                          static_cast<unsigned long long>(Timer::getFrequency()))));
    {
        // The blocker keeps setCurrentIndex from calling ComboBoxPortChange. ShowPort(1) below
        // then runs exactly once, even when the index was already 0 and no signal would have been
        // emitted.
        const QSignalBlocker quiet(ComboBoxPort);
        ComboBoxPort->setCurrentIndex(0);
    }
    ShowPort(1);
}

void TFormSystemInfo::ComboBoxPortChange()
{
    // An empty combo box has index -1, which gives port 0; ShowPort's range check rejects it.
    ShowPort(ComboBoxPort->currentIndex() + 1);
}

void TFormSystemInfo::TabSheetSerialDriversEnter()
{
    ComboBoxPort->setFocus();
}

void TFormSystemInfo::ShowPort(int port)
{
    if (port < 1 || port > portCount)
        return;
    const PortRecord &record = m_ports[static_cast<std::size_t>(port - 1)];
    // The grid is hidden for a port with no properties and shown for a port with them, so
    // switching between such ports never leaves a stale grid visible.
    StringGridComms->setVisible(record.properties.has_value());
    if (!record.properties) {
        LabelCom->setText(QStringLiteral("INACCESSIBLE"));
        return;
    }
    // The port's device path, where the other platform's name alone said which port it was.
    LabelCom->setText(latin1(record.path));
    const std::vector<CommPropertiesRow> rows = describeCommProperties(*record.properties);
    // As many value columns as the longest list needs: nothing is cut off.
    const int values = std::max<int>(minimumValueColumns, static_cast<int>(commPropertiesColumnCount(rows)));
    StringGridModel &cells = StringGridComms->cells();
    cells.setSize(gridRows, 1 + values);
    StringGridComms->setColumnWidth(0, captionWidth);
    cells.setCell(0, 0, QStringLiteral("Property"));
    for (int column = 1; column <= values; ++column) {
        StringGridComms->setColumnWidth(column, valueWidth);
        cells.setCell(0, column, QStringLiteral("Value"));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row 0 holds the headings, so property i goes to grid row i+1 and its values go to
        // columns 1 onward.
        const int row = static_cast<int>(i) + 1;
        cells.setCell(row, 0, latin1(rows[i].caption));
        for (std::size_t c = 0; c < rows[i].values.size(); ++c)
            cells.setCell(row, static_cast<int>(c) + 1, latin1(rows[i].values[c]));
    }
}

void TFormSystemInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show caused by the window system, such as restoring the window from minimized, is
    // spontaneous and leaves the selected port and the texts as they are.
    if (!event->spontaneous())
        FormShow();
}

void TFormSystemInfo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the dialog here and is not passed on to QDialog.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
