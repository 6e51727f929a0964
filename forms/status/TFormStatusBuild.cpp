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
#include "forms/status/TFormStatus.h"
#include "forms/status/TFormStatusText.h"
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

#include <string_view>

namespace {

using statusText::Field;

// The lamps' colours, as the indicator pack drew them: a failure lamp red when on and maroon when
// off; the lamps that are green when off light lime.
const QColor failureOn(Qt::red);
// Maroon and dark green are the off colours; addLamp picks the red/maroon pair or the
// lime/dark-green pair for each lamp by its caption.
const QColor failureOff(0x80, 0x00, 0x00);
const QColor greenOn(0x00, 0xFF, 0x00);
const QColor greenOff(0x00, 0x80, 0x00);
// The default column count of a result grid made by gridGroup; the VMS set face grid asks for two
// instead.
constexpr int resultColumns = 3;
constexpr int editWidth = 78;
constexpr int editHeight = 20;
constexpr int lampSide = 15;
constexpr int resultRowHeight = 18;
// The gap in pixels between the EMS picture's dots, used both across and down.
constexpr int emsCellSpacing = 2;
// Group contents get this margin on the left, right and bottom, and half of it (3) at the top
// under the caption.
constexpr int groupMargin = 6;
constexpr int spacing = 3;

// A field takes two grid columns: its caption at 2*pair and its edit at 2*pair+1, so pair 2 lands
// in columns 4 and 5. The edit is read-only and of one fixed size, so edits line up in columns
// whatever their text. The caption gets an object name only when the field gives a labelName;
// otherwise tests cannot find it by name.
QLineEdit *addEdit(QGridLayout *layout, int row, int pair, const Field &field)
{
    auto *caption = new QLabel(QString::fromLatin1(field.caption));
    if (field.labelName)
        caption->setObjectName(QString::fromLatin1(field.labelName));
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(field.name));
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("background: silver"));
    edit->setFixedSize(editWidth, editHeight);
    layout->addWidget(caption, row, 2 * pair);
    layout->addWidget(edit, row, 2 * pair + 1);
    return edit;
}

// The green-or-red choice rests only on the caption text given to statusText::isGreenWhenOff. The
// lamp goes in `column` and its caption in the column after it, so callers must leave two columns
// per lamp.
Lamp *addLamp(QGridLayout *layout, int row, int column, const Field &field)
{
    const bool green = statusText::isGreenWhenOff(field.caption);
    auto *lamp = new Lamp(nullptr, green ? greenOn : failureOn, green ? greenOff : failureOff);
    lamp->setObjectName(QString::fromLatin1(field.name));
    lamp->setFixedSize(lampSide, lampSide);
    auto *caption = new QLabel(QString::fromLatin1(field.caption));
    if (field.labelName)
        caption->setObjectName(QString::fromLatin1(field.labelName));
    layout->addWidget(lamp, row, column);
    layout->addWidget(caption, row, column + 1);
    return lamp;
}

// Label and edit pairs, `columns` pairs to a row.
QGridLayout *edits(const std::vector<Field> &fields, int columns = 1)
{
    // Field i goes to row i / columns and pair i % columns. For example, five fields in three
    // columns fill pairs 0 to 2 of row 0 and pairs 0 and 1 of row 1. The stretch column 2*columns
    // is the first one past the last pair.
    auto *layout = new QGridLayout;
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(spacing);
    for (size_t i = 0; i < fields.size(); ++i)
        addEdit(layout, static_cast<int>(i) / columns, static_cast<int>(i) % columns, fields[i]);
    // Room left over goes beside the pairs, not between a label and its edit.
    layout->setColumnStretch(2 * columns, 1);
    return layout;
}

// Lamps with their captions, `columns` to a row.
QGridLayout *lamps(const std::vector<Field> &fields, int columns = 2)
{
    // The column passed on is (i % columns) * 2, so each lamp sits in an even column and its
    // caption in the odd one after it. With two columns, field 3 goes to row 1, lamp at column 2
    // and caption at column 3. The vertical spacing of 1 packs lamps closer than edits.
    auto *layout = new QGridLayout;
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(1);
    for (size_t i = 0; i < fields.size(); ++i)
        addLamp(layout, static_cast<int>(i) / columns, static_cast<int>(i) % columns * 2, fields[i]);
    layout->setColumnStretch(2 * columns, 1);
    return layout;
}

// The group takes the content layout as its own, so each layout can go into one box only. Callers
// pass "" for groups that tests do not look up.
QGroupBox *box(const char *name, const char *caption, QLayout *content)
{
    auto *group = new QGroupBox(QString::fromLatin1(caption));
    group->setObjectName(QString::fromLatin1(name));
    content->setContentsMargins(groupMargin, groupMargin / 2, groupMargin, groupMargin);
    group->setLayout(content);
    return group;
}

// column() and row() differ only in direction and spacing: `spacing` (3) between stacked items and
// 6 between side-by-side ones.
QVBoxLayout *column()
{
    auto *layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout *row()
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(6);
    return layout;
}

// A picture keeps the size its shape chose; the layout only places it. It starts at its design
// size: made without a parent it would start at a window's size, and keep that shape once shown.
QWidget *fixed(TMimicFrame *picture)
{
    picture->resize(picture->designSize());
    picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return picture;
}

// A group with a picture on the left and the edits beside it, then lamps below.
QGroupBox *pictureGroup(const char *name, const char *caption, TMimicFrame *picture,
                        const std::vector<Field> &fields, const std::vector<Field> &lampFields = {})
{
    // The edits' column gets stretch factor 1, so spare width goes to the edits' side and not
    // around the fixed-size picture. The stretches under the edits and at the bottom keep
    // everything at the top of the group when the panel row is taller.
    auto *outer = column();
    auto *top = row();
    top->addWidget(fixed(picture), 0, Qt::AlignTop);
    auto *right = column();
    right->addLayout(edits(fields));
    right->addStretch();
    top->addLayout(right, 1);
    outer->addLayout(top);
    if (!lampFields.empty())
        outer->addLayout(lamps(lampFields));
    outer->addStretch();
    return box(name, caption, outer);
}

// The grid starts as one header row by `columns`; its data rows are added later. Its group is
// unnamed, so tests find the grid by gridName. The column widths are set afterwards by halfGrid in
// buildPanels.
QGroupBox *gridGroup(const char *gridName, const char *caption, int columns = resultColumns)
{
    auto *layout = new QVBoxLayout;
    auto *grid = new StringGrid;
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->cells().setSize(1, columns);
    grid->cells().setFixed(1, 1);
    grid->verticalHeader()->setDefaultSectionSize(resultRowHeight);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(grid);
    return box("", caption, layout);
}

// The column widths of a result grid: the names, then the pictures.
void resultColumnWidths(StringGrid *grid, std::initializer_list<int> widths)
{
    // Widths are applied from column 0 in order; any column past the list keeps the grid's default
    // width.
    int column = 0;
    for (int width : widths)
        grid->setColumnWidth(column++, width);
}

// Red text, hidden until other code shows it. With a null parent, the label belongs to whatever
// layout it is then added to.
QLabel *hiddenLabel(const char *name, const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: red"));
    label->hide();
    return label;
}

} // namespace

// The group sits in the panel's lower right half for EMI, VMS and EMI94xx, so it uses one pair per
// row there. For the MS3 and MS4 kinds it spans the panel, so three pairs go to a row.
QWidget *TFormStatus::buildBroadcastGroup(Panel which, const char *prefix, QWidget *parent)
{
    const std::vector<Field> fields = statusText::broadcastFields(prefix);
    if (which != pnEms)
        // Across the whole panel under the page of the MS3 and MS4 kinds, in half of it elsewhere.
        return box("", " BROADCASTS && SOFTWARE MODIFICATION",
                   edits(fields, which == pnEmi || which == pnVms || which == pnEmi94xx ? 1 : 3));
    // The EMS panel splits them over two groups.
    auto *pair = new QWidget(parent);
    // The EMS split takes fields 0–2 as broadcasts and 3–4 as software modification, so
    // broadcastFields must return at least five fields. Zero margins keep the two groups flush
    // with the panel's other groups, and the stretch factors give them widths of 2:1.
    auto *layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box("", " BROADCASTS", edits({fields[0], fields[1], fields[2]}, 2)), 2);
    layout->addWidget(box("", "SOFTWARE MOD", edits({fields[3], fields[4]}, 1)), 1);
    return pair;
}

void TFormStatus::buildPanels(QWidget *area)
{
    // In StackAll mode the stacked layout does not hide all but the current widget. Which panel is
    // seen is therefore decided by each panel's own hide() and show(), and every panel starts
    // hidden.
    auto *stack = new QStackedLayout(area);
    stack->setStackingMode(QStackedLayout::StackAll);
    // Storing the panel in m_panels is what lets panel(which) return it. Each panel is a
    // two-column grid whose halves share the width equally.
    auto makePanel = [&](Panel which, const char *name) {
        auto *panel = new QWidget;
        panel->setObjectName(QString::fromLatin1(name));
        panel->hide();
        m_panels[which] = panel;
        stack->addWidget(panel);
        auto *layout = new QGridLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        // Two halves of one width; the result grids take the height left.
        layout->setColumnStretch(0, 1);
        layout->setColumnStretch(1, 1);
        return layout;
    };
    // The names column of a grid in a half panel, then its pictures.
    const auto halfGrid = [this](const char *name, std::initializer_list<int> widths) {
        resultColumnWidths(grid(name), widths);
    };

    // EMI.
    {
        // Row 0 holds SET beside STATUS, and row 1 the result grid beside the broadcasts. Row 1
        // gets the spare height.
        QGridLayout *layout = makePanel(pnEmi, "PanelEmiStatus");
        EMIMimicSet = new TEMIMimic;
        EMIMimicStatus = new TEMIMimic;
        layout->addWidget(
            pictureGroup("GroupBoxEMISet", " SET COMMAND ", EMIMimicSet, statusText::emiSetFields()), 0, 0);
        layout->addWidget(pictureGroup("GroupBoxEMIStatus", " STATUS REPLY ", EMIMimicStatus,
                                       statusText::emiStatusFields(),
                                       statusText::emiLamps("EMI", "iLedRoundEMIExpired")),
                          0, 1);
        layout->addWidget(gridGroup("AdvStringGridEMITestResults", " TEST && SET RESULTS "), 1, 0);
        layout->addWidget(buildBroadcastGroup(pnEmi, "EMI", nullptr), 1, 1);
        layout->setRowStretch(1, 1);
        halfGrid("AdvStringGridEMITestResults", {110, 110, 85});
    }
    // EMS.
    {
        QGridLayout *layout = makePanel(pnEms, "PanelEmsStatus");
        // One picture serves both the multi-message command and the status, unlike EMI and VMS,
        // which have separate SET and STATUS pictures.
        EMSMimic = new TEMSMimic;
        // The gaps between the dots make an 18 x 4 sign 488 x 184. The picture's window comes
        // with the window, so each device's sign then takes its own design size.
        EMSMimic->SetCellHSpacing(emsCellSpacing);
        EMSMimic->SetCellVSpacing(emsCellSpacing);
        auto *command = column();
        command->addWidget(fixed(EMSMimic), 0, Qt::AlignHCenter);
        EMSMimic->HandleNeeded();
        command->addLayout(edits({{"EditMsgLanterns", "MESSAGE LANTERNS"},
                                  {"EditMMCRC", "MULTI MESSAGE CRC", "LabelMMCRC"},
                                  {"EditCalculatedCRC", "CALCULATED CRC"}},
                                 3));
        // The command group spans both columns of row 0, the test grid and status share row 1, and
        // the broadcasts span row 2.
        layout->addWidget(box("GroupBoxEmsMMCommand", " MULTI MESSAGE COMMAND ", command), 0, 0, 1, 2);
        layout->addWidget(gridGroup("AdvStringGridEMSTest", "TEST RESULTS"), 1, 0);
        auto *status = column();
        status->addLayout(edits({{"EditEMSStatusCRC", "CRC"}}));
        status->addLayout(lamps(statusText::textPartLamps("EMS", "iLedRoundEMSExpired")));
        status->addStretch();
        layout->addWidget(box("GroupBoxEMSStatus", " STATUS REPLY ", status), 1, 1);
        layout->addWidget(buildBroadcastGroup(pnEms, "EMS", nullptr), 2, 0, 1, 2);
        layout->setRowStretch(1, 1);
        halfGrid("AdvStringGridEMSTest", {110, 85, 110});
    }
    // VMS, shared by its three kinds: the pictures above their edits and lamps.
    {
        QGridLayout *layout = makePanel(pnVms, "PanelVmsStatus");
        VMSMimicSet = new TVMSMimic;
        VMSMimicStatus = new TVMSMimic;
        auto *set = column();
        set->addWidget(fixed(VMSMimicSet), 0, Qt::AlignHCenter);
        set->addLayout(edits(statusText::vmsSetFields(), 2));
        set->addStretch();
        layout->addWidget(box("GroupBoxVMSSetCommand", " SET COMMAND ", set), 0, 0);
        auto *status = column();
        status->addWidget(fixed(VMSMimicStatus), 0, Qt::AlignHCenter);
        status->addLayout(edits({{"EditVMSStatusCRC", "CRC", "LabelVMSStatusCRC"}}));
        status->addLayout(lamps(statusText::vmsLamps()));
        status->addStretch();
        layout->addWidget(box("GroupBoxVMSStatus", " STATUS REPLY ", status), 0, 1);
        // The set face grid has two columns, matching the two widths given to halfGrid below.
        layout->addWidget(gridGroup("AdvStringGridSetFaceResults", "SET FACE RESULTS", 2), 1, 0);
        layout->addWidget(buildBroadcastGroup(pnVms, "VMS", nullptr), 1, 1);
        layout->setRowStretch(1, 1);
        halfGrid("AdvStringGridSetFaceResults", {110, 110});
    }
    // MS3 and MS4, Normal and Int: a page of SET over STATUS, a page of results, the broadcasts
    // under both.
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
        TMimicFrame *picture = nullptr;
        // The switch both stores the picture in its own member and keeps it in `picture` for the
        // shared layout code; the default case is pnMs4Int.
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
        auto *statusLayout = new QVBoxLayout(statusPage);
        statusLayout->setContentsMargins(4, 4, 4, 4);
        statusLayout->setSpacing(4);
        const std::string prefix = part.prefix;
        const std::vector<Field> setFields = statusText::twoPartSetFields(part.prefix, part.intelligent);
        // The SET commands' edits beside the picture; the Normal kinds have their multi-message
        // edits under it, the Int kinds all of them beside it.
        const size_t beside = part.intelligent ? setFields.size() : setFields.size() - 3;
        auto *setLayout = column();
        auto *top = row();
        auto *left = column();
        left->addWidget(fixed(picture), 0, Qt::AlignHCenter);
        auto *right = column();
        right->addLayout(edits({setFields.begin(), setFields.begin() + static_cast<long>(beside)}));
        // The count-down label is named from the prefix, for example "LabelMS3IntCountDown", so
        // each Int panel has its own.
        if (part.intelligent)
            right->addWidget(
                hiddenLabel(("Label" + prefix + "CountDown").c_str(), statusText::countDownText, nullptr));
        right->addStretch();
        if (!part.intelligent)
            left->addLayout(edits({setFields.begin() + static_cast<long>(beside), setFields.end()}, 3));
        top->addLayout(left);
        top->addLayout(right, 1);
        setLayout->addLayout(top);
        // Only the MS4 kinds get the two lantern info labels, named for example
        // "LabelMS4LanternInfo1" and "LabelMS4LanternInfo2". Clearing the style drops the red that
        // hiddenLabel gave them.
        if (part.which == pnMs4 || part.which == pnMs4Int)
            for (int i = 0; i < 2; ++i) {
                QLabel *info = hiddenLabel(("Label" + prefix + "LanternInfo" + std::to_string(i + 1)).c_str(),
                                           statusText::lanternInfo[i], nullptr);
                info->setStyleSheet({});
                setLayout->addWidget(info);
            }
        setLayout->addStretch();
        statusLayout->addWidget(box(("GroupBox" + prefix + "Set").c_str(), "SET", setLayout));
        auto *status = row();
        auto *statusEdits = column();
        // The second argument is true only for the MS3 Int panel, and in the lamps call below the
        // third argument is true only for the MS4 Int panel.
        statusEdits->addLayout(edits(statusText::twoPartStatusFields(part.prefix, part.which == pnMs3Int)));
        statusEdits->addStretch();
        status->addLayout(statusEdits);
        auto *statusLamps = column();
        statusLamps->addLayout(
            lamps(statusText::twoPartLamps(part.prefix, part.intelligent, part.which == pnMs4Int)));
        statusLamps->addStretch();
        status->addLayout(statusLamps, 1);
        // Stretch factor 1 gives the status group all the spare height of the page under the SET
        // group.
        statusLayout->addWidget(box(("GroupBox" + prefix + "Status").c_str(), " STATUS REPLY ", status), 1);
        tabs->addTab(statusPage, QString::fromLatin1(part.statusPage));
        auto *resultPage = new QWidget;
        auto *resultLayout = new QHBoxLayout(resultPage);
        resultLayout->setContentsMargins(4, 4, 4, 4);
        // The grid names come from the prefix, for example "AdvStringGridMS4IntSetTest" and
        // "AdvStringGridMS4IntTest"; grid() and the result code look them up by these names.
        const std::string setGrid = "AdvStringGrid" + prefix + "SetTest";
        const std::string textGrid = "AdvStringGrid" + prefix + "Test";
        resultLayout->addWidget(gridGroup(setGrid.c_str(), part.intelligent ? "EMI94xx TEST && SET RESULTS "
                                                                            : "EMI TEST && SET RESULTS "));
        resultLayout->addWidget(gridGroup(textGrid.c_str(), part.textGridCaption));
        tabs->addTab(resultPage, QString::fromLatin1(part.resultPage));
        // The tabs span both columns in row 0 and take the spare height; the broadcasts span row
        // 1.
        layout->addWidget(tabs, 0, 0, 1, 2);
        layout->addWidget(buildBroadcastGroup(part.which, part.prefix, nullptr), 1, 0, 1, 2);
        layout->setRowStretch(0, 1);
        halfGrid(setGrid.c_str(), {110, 110, 85});
        halfGrid(textGrid.c_str(), {110, 85, 110});
    }
    // EMI94xx.
    {
        QGridLayout *layout = makePanel(pnEmi94xx, "PanelEmi94xxStatus");
        EMI94xxMimicSet = new TEMI94xxMimic;
        EMI94xxMimicStatus = new TEMI94xxMimic;
        QGroupBox *set = pictureGroup("GroupBoxEMI94xxSet", " SET COMMAND ", EMI94xxMimicSet,
                                      {{"EditEMI94xxSetAspect", "ASPECT"},
                                       {"EditEMI94xxSetAmbers", "AMBER LANTERNS"},
                                       {"EditEMI94xxSetReds", "RED LANTERNS"}});
        // The count-down label is added to the group's outer column after its trailing stretch, so
        // it sits at the bottom. Unlike the Int kinds, its name has no prefix.
        set->layout()->addWidget(hiddenLabel("LabelCountDown", statusText::countDownText, set));
        layout->addWidget(set, 0, 0);
        layout->addWidget(
            pictureGroup("GroupBoxEMI94xxStatus", " STATUS REPLY", EMI94xxMimicStatus,
                         {{"EditEMI94xxStatusAspect", "ASPECT"},
                          {"EditEmi94xxDimBright", "DIM/BRIGHT"},
                          {"EditEMI94xxStatusAmber", "AMBER LANTERNS"},
                          {"EditEMI94xxStatusRed", "RED LANTERNS"}},
                         statusText::intelligentLamps("EMI94xx", "iLedRoundEMI94xxExpired",
                                                      "STATUS/TEST DATA EXPIRED", "FLASHER SYNCH FAILURE")),
            0, 1);
        layout->addWidget(gridGroup("AdvStringGridEMI94xxSetTestResults", "SET && TEST RESULTS "), 1, 0);
        layout->addWidget(buildBroadcastGroup(pnEmi94xx, "EMI94xx", nullptr), 1, 1);
        layout->setRowStretch(1, 1);
        halfGrid("AdvStringGridEMI94xxSetTestResults", {125, 90, 90});
    }
    // The message page and the tree page join the same stack after the eight sign panels. Only the
    // tree page is hidden when built; PanelMsg is not.
    buildMessagePage(area);
    stack->addWidget(PanelMsg);
    buildTreePage(area);
    stack->addWidget(PanelCobsTpr);
}

void TFormStatus::buildMessagePage(QWidget *)
{
    PanelMsg = new QWidget;
    PanelMsg->setObjectName(QStringLiteral("PanelMsg"));
    auto *outer = new QVBoxLayout(PanelMsg);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *layout = column();
    layout->setSpacing(4);
    // Each grid starts with two rows, the first of them fixed, and `fixedColumns` fixed columns.
    // The broadcast grid passes 0, so all its columns are data columns.
    auto addGrid = [&](const char *name, int columns, int fixedColumns, std::initializer_list<int> widths) {
        auto *grid = new StringGrid;
        grid->setObjectName(QString::fromLatin1(name));
        grid->cells().setSize(2, columns);
        grid->cells().setFixed(1, fixedColumns);
        grid->verticalHeader()->setDefaultSectionSize(statusText::messageRowHeight);
        // Every row and column is shown: the grids are sized to their cells.
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        resultColumnWidths(grid, widths);
        layout->addWidget(grid);
        return grid;
    };
    addGrid("AdvStringGridMsg", statusText::messageColumns, 1, {130, 109, 109, 109, 109, 109});
    // The IP grid takes its own row count from statusTables and wraps words so a long byte list
    // fits its taller rows. It starts hidden while the serial grid is shown.
    StringGrid *ip = addGrid("AdvStringGridIpMsg", statusText::ipColumns, 1, {130, 436, 109});
    ip->cells().setSize(statusTables::ipGridRowCount, statusText::ipColumns);
    ip->setWordWrap(true);
    ip->hide();
    // Its titles and rows, and the grids' fit, come with the first reset of the display.
    addGrid("AdvStringGridBroadcast", statusText::broadcastColumns, 0, {225, 225, 225});
    // The stretch keeps the fixed-size grids together at the top of the MESSAGE group.
    layout->addStretch();
    outer->addWidget(box("GroupBoxMessage", "MESSAGE", layout));
}

void TFormStatus::fitMessageGrids()
{
    // Each grid is looked up by name under PanelMsg, so this must run after buildMessagePage. It
    // sizes each grid to its present rows and columns, so it must run again whenever their count
    // changes.
    for (const char *name : {"AdvStringGridMsg", "AdvStringGridIpMsg", "AdvStringGridBroadcast"}) {
        auto *shown = PanelMsg->findChild<StringGrid *>(QString::fromLatin1(name));
        // The IP grid's data rows are tall enough for a wrapped list of bytes.
        const bool ipGrid = std::string_view(name) == "AdvStringGridIpMsg";
        // Height is both frame edges plus every row. The IP grid's header row uses
        // messageRowHeight and its data rows ipMessageRowHeight. For instance, a two-row grid with
        // a frame of 1 and row height h is 2 + 2h high.
        int height = 2 * shown->frameWidth();
        for (int row = 0; row < shown->cells().rowCount(); ++row) {
            const int rowHeight =
                ipGrid && row > 0 ? statusText::ipMessageRowHeight : statusText::messageRowHeight;
            shown->setRowHeight(row, rowHeight);
            height += rowHeight;
        }
        // Width is both frame edges plus every column as set. With the six widths given to the
        // message grid and a frame of 1, that is 2 + 130 + 5 × 109 = 677.
        int width = 2 * shown->frameWidth();
        for (int column = 0; column < shown->cells().columnCount(); ++column)
            width += shown->columnWidth(column);
        // A fixed size exactly equal to the cells, with both scroll bars off, shows every cell
        // with no room left over.
        shown->setFixedSize(width, height);
    }
}

void TFormStatus::buildTreePage(QWidget *)
{
    // The tree page starts hidden like the sign panels, and its header is hidden, so only the
    // nodes show.
    PanelCobsTpr = new QWidget;
    PanelCobsTpr->setObjectName(QStringLiteral("PanelCobsTpr"));
    PanelCobsTpr->hide();
    auto *layout = new QVBoxLayout(PanelCobsTpr);
    TreeViewLCCTpr = new QTreeWidget;
    TreeViewLCCTpr->setObjectName(QStringLiteral("TreeViewLCCTpr"));
    TreeViewLCCTpr->setToolTip(QStringLiteral("Static and Dynamic Data"));
    TreeViewLCCTpr->setHeaderHidden(true);
    // Passing `this` as context ends the connection when the window is destroyed. Expanding any
    // node calls transponderExpanded with that node.
    QObject::connect(TreeViewLCCTpr, &QTreeWidget::itemExpanded, this,
                     [this](QTreeWidgetItem *node) { transponderExpanded(node); });
    layout->addWidget(TreeViewLCCTpr);
}
