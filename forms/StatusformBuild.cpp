// The status window's controls: the ten panels at one place, the message page, the LCC tree and
// the address strip. Every control carries its original name as its object name.
#include "components/TEMI94xxMimic.h"
#include "components/TEMIMimic.h"
#include "components/TEMSMimic.h"
#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "components/TMS4IntMimic.h"
#include "components/TMS4Mimic.h"
#include "components/TVMSMimic.h"
#include "forms/Statusform.h"
#include "forms/StatusformText.h"
#include "widgets/Lamp.h"
#include "widgets/StringGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using statusText::Field;

// Lamps whose caption statusText::isGreenWhenOff accepts are drawn green and all others red, and
// result grids default to three columns.
const QColor failureOn(Qt::red);
const QColor lampGreen(Qt::green);
constexpr int resultColumns = 3;
constexpr int editWidth = 90;

// Puts field number `pair` of a row into two grid columns, caption then edit, so pair 1 lands in
// columns 2 and 3; the caption gets an object name only when the field has a labelName.
QLineEdit *addEdit(QGridLayout *layout, int row, int pair, const Field &field)
{
    auto *caption = new QLabel(QString::fromLatin1(field.caption));
    if (field.labelName)
        caption->setObjectName(QString::fromLatin1(field.labelName));
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(field.name));
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("background: silver"));
    edit->setMinimumWidth(editWidth);
    layout->addWidget(caption, row, 2 * pair);
    layout->addWidget(edit, row, 2 * pair + 1);
    return edit;
}

// The lamp goes in `column` and its caption in the next column; both are made without a parent and
// get one when the layout is installed on the group box.
Lamp *addLamp(QGridLayout *layout, int row, int column, const Field &field, const QColor &colour)
{
    auto *lamp = new Lamp(nullptr, colour);
    lamp->setObjectName(QString::fromLatin1(field.name));
    lamp->setFixedSize(15, 15);
    auto *caption = new QLabel(QString::fromLatin1(field.caption));
    if (field.labelName)
        caption->setObjectName(QString::fromLatin1(field.labelName));
    layout->addWidget(lamp, row, column);
    layout->addWidget(caption, row, column + 1);
    return lamp;
}

// How a group places its parts: the picture beside the edits or above them, and the edits in one
// column or more; the lamps always go below, two to a row.
struct Arrangement {
    bool pictureOnTop = false;
    // Divides the edit index in group, so it must be at least 1.
    int editColumns = 1;
};

// A group with an optional picture, its edits and its lamps.
QGroupBox *group(const char *name, const char *caption, QWidget *picture, const std::vector<Field> &edits,
                 const std::vector<Field> &lamps = {}, Arrangement arrangement = {})
{
    auto *box = new QGroupBox(QString::fromLatin1(caption));
    box->setObjectName(QString::fromLatin1(name));
    auto *outer = new QVBoxLayout(box);
    outer->setSpacing(2);
    auto *top = new QHBoxLayout;
    // A fixed size policy keeps the picture at its size hint, so the edits take the spare width.
    if (picture) {
        picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (arrangement.pictureOnTop)
            outer->addWidget(picture, 0, Qt::AlignHCenter);
        else
            top->addWidget(picture);
    }
    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(2);
    // Edits fill each row from left to right: five edits in three columns go to rows 0, 0, 0, 1, 1
    // and pairs 0, 1, 2, 0, 1.
    for (size_t i = 0; i < edits.size(); ++i)
        addEdit(fields, static_cast<int>(i) / arrangement.editColumns,
                static_cast<int>(i) % arrangement.editColumns, edits[i]);
    top->addLayout(fields);
    outer->addLayout(top);
    if (!lamps.empty()) {
        auto *lampGrid = new QGridLayout;
        lampGrid->setVerticalSpacing(1);
        // Lamp i goes to row i / 2 and column (i % 2) * 2, so lamp 3 takes row 1 with its caption
        // in column 3.
        for (size_t i = 0; i < lamps.size(); ++i)
            addLamp(lampGrid, static_cast<int>(i / 2), static_cast<int>(i % 2) * 2, lamps[i],
                    statusText::isGreenWhenOff(lamps[i].caption) ? lampGreen : failureOn);
        outer->addLayout(lampGrid);
    }
    // The stretch keeps the contents at the top when the grid cell is taller than the group.
    outer->addStretch();
    return box;
}

// Only the grid carries an object name, not the box. The grid starts with one row and `columns`
// columns, the first row and first column fixed.
QGroupBox *gridGroup(const char *gridName, const char *caption, int columns = resultColumns)
{
    auto *box = new QGroupBox(QString::fromLatin1(caption));
    auto *layout = new QVBoxLayout(box);
    auto *grid = new StringGrid;
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->cells().setSize(1, columns);
    grid->cells().setFixed(1, 1);
    layout->addWidget(grid);
    return box;
}

// The parent lets the label exist before it is put in a layout; it starts hidden and red, and
// nothing in this file shows it.
QLabel *hiddenLabel(const char *name, const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: red"));
    label->hide();
    return label;
}

} // namespace

// `parent` is used only for the EMS pair, and every caller here passes nullptr. Groups get an
// empty object name.
QWidget *TFormStatus::buildBroadcastGroup(Panel which, const char *prefix, QWidget *parent)
{
    const std::vector<Field> fields = statusText::broadcastFields(prefix);
    if (which != pnEms)
        // Across the whole panel under the page of the MS3 and MS4 kinds, in half of it elsewhere.
        return group("", " BROADCASTS && SOFTWARE MODIFICATION", nullptr, fields, {},
                     {false, which == pnEmi || which == pnVms || which == pnEmi94xx ? 1 : 3});
    // The EMS panel splits them over two groups.
    auto *pair = new QWidget(parent);
    // No margins, so the two boxes sit as one group would in the panel's grid.
    auto *layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    // The EMS split needs at least five broadcast fields: the first three in two columns, the last
    // two in one.
    layout->addWidget(group("", " BROADCASTS", nullptr, {fields[0], fields[1], fields[2]}, {}, {false, 2}));
    layout->addWidget(group("", "SOFTWARE MOD", nullptr, {fields[3], fields[4]}, {}, {false, 1}));
    return pair;
}

// The ten panels and the two pages all share the one area. In StackAll mode the layout does not
// hide the widgets that are not current, so each panel's own visibility decides what is seen, and
// makePanel hides each panel and records it in m_panels under its Panel value.
void TFormStatus::buildPanels(QWidget *area)
{
    auto *stack = new QStackedLayout(area);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto makePanel = [&](Panel which, const char *name) {
        auto *panel = new QWidget;
        panel->setObjectName(QString::fromLatin1(name));
        panel->hide();
        m_panels[which] = panel;
        stack->addWidget(panel);
        return new QGridLayout(panel);
    };

    // EMI.
    {
        QGridLayout *layout = makePanel(pnEmi, "PanelEmiStatus");
        EMIMimicSet = new TEMIMimic;
        EMIMimicStatus = new TEMIMimic;
        layout->addWidget(group("GroupBoxEMISet", " SET COMMAND ", EMIMimicSet, statusText::emiSetFields()),
                          0, 0);
        layout->addWidget(group("GroupBoxEMIStatus", " STATUS REPLY ", EMIMimicStatus,
                                statusText::emiStatusFields(),
                                statusText::emiLamps("EMI", "iLedRoundEMIExpired")),
                          0, 1);
        layout->addWidget(gridGroup("AdvStringGridEMITestResults", " TEST && SET RESULTS "), 1, 0);
        layout->addWidget(buildBroadcastGroup(pnEmi, "EMI", nullptr), 1, 1);
    }
    // EMS.
    {
        QGridLayout *layout = makePanel(pnEms, "PanelEmsStatus");
        EMSMimic = new TEMSMimic;
        // Spans both columns of row 0, with the picture above three edits set in a single row;
        // only the multi message CRC caption gets an object name.
        layout->addWidget(group("GroupBoxEmsMMCommand", " MULTI MESSAGE COMMAND ", EMSMimic,
                                {{"EditMsgLanterns", "MESSAGE LANTERNS"},
                                 {"EditMMCRC", "MULTI MESSAGE CRC", "LabelMMCRC"},
                                 {"EditCalculatedCRC", "CALCULATED CRC"}},
                                {}, {true, 3}),
                          0, 0, 1, 2);
        layout->addWidget(gridGroup("AdvStringGridEMSTest", "TEST RESULTS"), 1, 0);
        layout->addWidget(group("GroupBoxEMSStatus", " STATUS REPLY ", nullptr, {{"EditEMSStatusCRC", "CRC"}},
                                statusText::textPartLamps("EMS", "iLedRoundEMSExpired")),
                          1, 1);
        // The EMS broadcast pair spans both columns under the results and the status reply.
        layout->addWidget(buildBroadcastGroup(pnEms, "EMS", nullptr), 2, 0, 1, 2);
    }
    // VMS, shared by its three kinds.
    {
        QGridLayout *layout = makePanel(pnVms, "PanelVmsStatus");
        VMSMimicSet = new TVMSMimic;
        VMSMimicStatus = new TVMSMimic;
        // Picture on top, with the set edits in two columns.
        layout->addWidget(group("GroupBoxVMSSetCommand", " SET COMMAND ", VMSMimicSet,
                                statusText::vmsSetFields(), {}, {true, 2}),
                          0, 0);
        layout->addWidget(group("GroupBoxVMSStatus", " STATUS REPLY ", VMSMimicStatus,
                                {{"EditVMSStatusCRC", "CRC", "LabelVMSStatusCRC"}}, statusText::vmsLamps(),
                                {true, 1}),
                          0, 1);
        // The set face grid has two columns instead of the default three.
        layout->addWidget(gridGroup("AdvStringGridSetFaceResults", "SET FACE RESULTS", 2), 1, 0);
        layout->addWidget(buildBroadcastGroup(pnVms, "VMS", nullptr), 1, 1);
    }
    // MS3 and MS4, Normal and Int: a page of SET and STATUS, a page of results.
    struct TwoPart {
        Panel which;
        const char *panelName;
        const char *prefix;
        const char *statusPage;
        const char *resultPage;
        const char *textGridCaption;
        bool intelligent;
    };
    const TwoPart twoParts[] = {
        {pnMs3, "PanelMS3Status", "MS3", "MS3 SET/STATUS", "MS3 SET/TEST RESULTS", "EMS TEST RESULTS", false},
        {pnMs4, "PanelMS4Status", "MS4", "MS4 SET/STATUS", "MS4 SET/TEST RESULTS", "MS4 TEST RESULTS", false},
        {pnMs3Int, "PanelMS3IntStatus", "MS3Int", "MS3 (INTELLIGENT MODE) SET/STATUS",
         "MS3 (INTELLIGENT MODE) SET/TEST RESULTS", "EMS TEST RESULTS", true},
        {pnMs4Int, "PanelMS4IntStatus", "MS4Int", "MS4(INTELLIGENT MODE) SET/STATUS",
         "MS4(INTELLIGENT MODE) SET/TEST RESULTS", "MS4 TEST RESULTS", true},
    };
    for (const TwoPart &part : twoParts) {
        QGridLayout *layout = makePanel(part.which, part.panelName);
        auto *tabs = new QTabWidget;
        QWidget *picture = nullptr;
        // The default case covers pnMs4Int; each picture is also kept in its member.
        switch (part.which) {
        case pnMs3:
            picture = MS3MimicSet = new TMS3Mimic;
            break;
        case pnMs4:
            picture = MS4MimicSet = new TMS4Mimic;
            break;
        case pnMs3Int:
            picture = MS3IntMimicSet = new TMS3IntMimic;
            break;
        default:
            picture = MS4IntMimicSet = new TMS4IntMimic;
            break;
        }
        auto *statusPage = new QWidget;
        auto *statusLayout = new QHBoxLayout(statusPage);
        // Object names are built from the prefix, for example "MS4Int" gives "GroupBoxMS4IntSet"
        // and "LabelMS4IntCountDown". Each temporary string lasts to the end of its full
        // expression, which is long enough for the name to be copied into a QString.
        const std::string prefix = part.prefix;
        QGroupBox *set = group(("GroupBox" + prefix + "Set").c_str(), "SET", picture,
                               statusText::twoPartSetFields(part.prefix, part.intelligent), {}, {true, 2});
        statusLayout->addWidget(set);
        // The label goes into the group's outer layout after its stretch, so it sits at the bottom
        // of the SET group.
        if (part.intelligent)
            set->layout()->addWidget(
                hiddenLabel(("Label" + prefix + "CountDown").c_str(), statusText::countDownText, set));
        // Both MS4 kinds get LanternInfo1 and LanternInfo2; clearing the style drops the red that
        // hiddenLabel sets.
        if (part.which == pnMs4 || part.which == pnMs4Int)
            for (int i = 0; i < 2; ++i) {
                QLabel *info = hiddenLabel(("Label" + prefix + "LanternInfo" + std::to_string(i + 1)).c_str(),
                                           statusText::lanternInfo[i], set);
                info->setStyleSheet({});
                set->layout()->addWidget(info);
            }
        // The MS3Int status fields differ from the other kinds; the lamps depend on intelligence
        // and, separately, on MS4Int.
        statusLayout->addWidget(
            group(("GroupBox" + prefix + "Status").c_str(), " STATUS REPLY ", nullptr,
                  statusText::twoPartStatusFields(part.prefix, part.which == pnMs3Int),
                  statusText::twoPartLamps(part.prefix, part.intelligent, part.which == pnMs4Int)));
        tabs->addTab(statusPage, QString::fromLatin1(part.statusPage));
        auto *resultPage = new QWidget;
        auto *resultLayout = new QHBoxLayout(resultPage);
        resultLayout->addWidget(
            gridGroup(("AdvStringGrid" + prefix + "SetTest").c_str(),
                      part.intelligent ? "EMI94xx TEST && SET RESULTS " : "EMI TEST && SET RESULTS "));
        resultLayout->addWidget(gridGroup(("AdvStringGrid" + prefix + "Test").c_str(), part.textGridCaption));
        tabs->addTab(resultPage, QString::fromLatin1(part.resultPage));
        layout->addWidget(tabs, 0, 0);
        // These kinds are not pnEms, so this is a single broadcast group with three edit columns.
        layout->addWidget(buildBroadcastGroup(part.which, part.prefix, nullptr), 1, 0);
    }
    // EMI94xx.
    {
        QGridLayout *layout = makePanel(pnEmi94xx, "PanelEmi94xxStatus");
        EMI94xxMimicSet = new TEMI94xxMimic;
        EMI94xxMimicStatus = new TEMI94xxMimic;
        QGroupBox *set = group("GroupBoxEMI94xxSet", " SET COMMAND ", EMI94xxMimicSet,
                               {{"EditEMI94xxSetAspect", "ASPECT"},
                                {"EditEMI94xxSetAmbers", "AMBER LANTERNS"},
                                {"EditEMI94xxSetReds", "RED LANTERNS"}});
        // The count-down label here has no kind prefix in its name, unlike the two-part ones.
        set->layout()->addWidget(hiddenLabel("LabelCountDown", statusText::countDownText, set));
        layout->addWidget(set, 0, 0);
        layout->addWidget(
            group("GroupBoxEMI94xxStatus", " STATUS REPLY", EMI94xxMimicStatus,
                  {{"EditEMI94xxStatusAspect", "ASPECT"},
                   {"EditEmi94xxDimBright", "DIM/BRIGHT"},
                   {"EditEMI94xxStatusAmber", "AMBER LANTERNS"},
                   {"EditEMI94xxStatusRed", "RED LANTERNS"}},
                  statusText::intelligentLamps("EMI94xx", "iLedRoundEMI94xxExpired",
                                               "STATUS/TEST DATA EXPIRED", "FLASHER SYNCH FAILURE")),
            0, 1);
        layout->addWidget(gridGroup("AdvStringGridEMI94xxSetTestResults", "SET && TEST RESULTS "), 1, 0);
        layout->addWidget(buildBroadcastGroup(pnEmi94xx, "EMI94xx", nullptr), 1, 1);
    }
    // Both pages join the same stack after the panels; neither one uses the area it is given.
    buildMessagePage(area);
    stack->addWidget(PanelMsg);
    buildTreePage(area);
    stack->addWidget(PanelCobsTpr);
}

// The page holds three grids in one MESSAGE box. addGrid gives each grid two rows, with one fixed
// row and the given number of fixed columns.
void TFormStatus::buildMessagePage(QWidget *)
{
    PanelMsg = new QWidget;
    PanelMsg->setObjectName(QStringLiteral("PanelMsg"));
    auto *outer = new QVBoxLayout(PanelMsg);
    auto *box = new QGroupBox(QStringLiteral("MESSAGE"));
    outer->addWidget(box);
    auto *layout = new QVBoxLayout(box);
    auto addGrid = [&](const char *name, int columns, int fixedColumns) {
        auto *grid = new StringGrid;
        grid->setObjectName(QString::fromLatin1(name));
        grid->cells().setSize(2, columns);
        grid->cells().setFixed(1, fixedColumns);
        layout->addWidget(grid);
        return grid;
    };
    StringGrid *messages = addGrid("AdvStringGridMsg", statusText::messageColumns, 1);
    messages->setColumnWidth(0, 130);
    for (int column = 1; column < statusText::messageColumns; ++column)
        messages->setColumnWidth(column, 109);
    // The IP grid is resized to ipGridRowCount rows, wraps its text and starts hidden.
    StringGrid *ip = addGrid("AdvStringGridIpMsg", statusText::ipColumns, 1);
    ip->cells().setSize(statusTables::ipGridRowCount, statusText::ipColumns);
    ip->setColumnWidth(0, 130);
    ip->setColumnWidth(1, 436);
    ip->setColumnWidth(2, 109);
    ip->setWordWrap(true);
    ip->hide();
    // The broadcast grid has no fixed column; its first row holds the titles, so broadcastTitles
    // needs one entry per column.
    StringGrid *broadcast = addGrid("AdvStringGridBroadcast", statusText::broadcastColumns, 0);
    for (int column = 0; column < statusText::broadcastColumns; ++column) {
        broadcast->setColumnWidth(column, 225);
        broadcast->cells().setCell(0, column, QString::fromLatin1(statusText::broadcastTitles[column]));
    }
    broadcast->setMaximumHeight(70);
}

// The tree page starts hidden. The form is the connection's context object, so expansions stop
// reaching transponderExpanded once the form is gone.
void TFormStatus::buildTreePage(QWidget *)
{
    PanelCobsTpr = new QWidget;
    PanelCobsTpr->setObjectName(QStringLiteral("PanelCobsTpr"));
    PanelCobsTpr->hide();
    auto *layout = new QVBoxLayout(PanelCobsTpr);
    TreeViewLCCTpr = new QTreeWidget;
    TreeViewLCCTpr->setObjectName(QStringLiteral("TreeViewLCCTpr"));
    TreeViewLCCTpr->setToolTip(QStringLiteral("Static and Dynamic Data"));
    TreeViewLCCTpr->setHeaderHidden(true);
    QObject::connect(TreeViewLCCTpr, &QTreeWidget::itemExpanded, this,
                     [this](QTreeWidgetItem *node) { transponderExpanded(node); });
    layout->addWidget(TreeViewLCCTpr);
}
