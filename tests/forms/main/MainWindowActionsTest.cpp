// Every command the main window offers, as the engineer reaches it: each menu entry in its place
// with its caption and key, enabled in the modes where it may run, and doing its job when used; the
// tool bars and the device panels likewise; and the windows it opens (script viewer, terminal,
// About) with what they show.
#include "support/SdlcOutstation.h"
#include "support/qt/Gallery.h"
#include "support/qt/MainWindowFixture.h"

#include "comms/hdlc/SccDevice.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "components/TMS3IntMimic.h"
#include "configuration/Transponder.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"
#include "forms/common/QtMessageBox.h"
#include "forms/main/TFormWarning.h"
#include "forms/script/TFormScript.h"
#include "forms/script/TFormTerminal.h"
#include "forms/settings/TFormSignConfig.h"
#include "forms/status/TFormStatistics.h"
#include "forms/status/TFormStatus.h"
#include "forms/tools/TFormEvent.h"
#include "forms/tools/TFormResults.h"
#include "forms/tools/TFormSystemInfo.h"
#include "forms/tools/TFormViewConfig.h"
#include "modes/ModeMachine.h"
#include "script/Processor.h"
#include "widgets/IntegerField.h"
#include "widgets/Lamp.h"
#include "widgets/TextEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using CM = ControlMatrix;
namespace fs = std::filesystem;

constexpr uint8_t reportDevice = 10; // 012, the device of the shipped DeviceReport script

// The modes the tables check the enables in (the IP monitor has no entry).
enum Mode : unsigned {
    inNone = 0,
    inOff = 1U << 0,
    inTpr = 1U << 1,
    inIp = 1U << 2,
    inLcc = 1U << 3,
    inDiag = 1U << 4,
    inTest = 1U << 5,
    inMon5 = 1U << 6,
    inMonHdlc = 1U << 7,
    inScr = 1U << 8,
    inIpScr = 1U << 9,
    inTer = 1U << 10,
    inAll = (1U << 11) - 1,
    // LCC mode keeps the window busy while it polls.
    idleModes = inAll & ~inLcc,
};

// What else an entry waits for besides its mode.
enum class Needs { nothing, siteData, configuration, changedConfiguration, script, replayLog, ipDevice };

// What the window holds when the enables are read.
struct Situation {
    unsigned mode = inOff;
    bool siteData = false;
    bool configuration = false;
    bool changedConfiguration = false;
    bool script = false;
    bool replayLog = false;

    bool has(Needs needs) const
    {
        switch (needs) {
        case Needs::nothing:
            return true;
        case Needs::siteData:
            return siteData;
        case Needs::configuration:
            return configuration;
        case Needs::changedConfiguration:
            return changedConfiguration;
        case Needs::script:
            return script;
        case Needs::replayLog:
            return replayLog;
        case Needs::ipDevice:
            return false; // no situation here lists an IP device
        }
        return false;
    }
    bool allows(unsigned modes, Needs needs) const { return (modes & mode) != 0 && has(needs); }
};

// The effects of the table read the window and what was noted: all public.
class MainWindowActions : public testing::Test {
public:
    void SetUp() override
    {
        f.window->FormCreate();
        f.boxes.shown.clear();
        f.devices.addDevice({.address = reportDevice});
        // What the window asks of the shell and of file dialogs is noted, and answered with nothing.
        f.window->m_fileDialog = [this](const TFormMain::FileDialogRequest &r) {
            fileDialogs.push_back(r.title);
            if (fileAnswers.empty())
                return fileAnswer;
            const std::string answer = fileAnswers.front();
            fileAnswers.pop_front();
            return answer;
        };
        f.window->OpenLogDialog = [this](const std::string &) {
            ++logDialogs;
            return logAnswer;
        };
        f.window->m_openDocument = [this](const std::string &path, const std::string &,
                                          const TFormMain::OpenFailed &) { documents.push_back(path); };
        f.window->m_startProgram = [this](const std::string &program, const std::string &) {
            programs.push_back(program);
            return true;
        };
        // Each modal window that comes up is noted by its title and closed as Escape would, or,
        // once after acceptNext is set, accepted as OK would.
        QObject::connect(&modalCloser, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            modals.push_back(modal->windowTitle().toStdString());
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (dialog && acceptNext)
                dialog->accept();
            else if (dialog)
                dialog->reject();
            else
                modal->close();
            acceptNext = false;
        });
        modalCloser.start(5);
        f.window->show();
        activateMain();
    }

    // A key on the main window, as the engineer presses it there (not into one of its fields,
    // which keep the letters for themselves).
    void press(Qt::Key key)
    {
        activateMain();
        f.window->setFocus();
        QTest::keyClick(f.window, key);
    }

    void activateMain()
    {
        QApplication::setActiveWindow(f.window);
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    }

    // The windows the View entries open, closed again, so that the next entry opens its own.
    void closeViewers()
    {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 f.window->FormStatistics, f.window->FormStatus, f.window->FormEvent, f.window->FormScript,
                 f.window->FormViewConfig, f.window->FormResults, f.window->SystemInformation})
            if (w)
                w->hide();
    }

    void forgetWhatHappened()
    {
        f.boxes.shown.clear();
        modals.clear();
        fileDialogs.clear();
        documents.clear();
        programs.clear();
        logDialogs = 0;
        f.links.offers.clear();
        f.files.captions.clear();
    }

    QMenu *menu(const char *caption)
    {
        for (QAction *a : f.window->menuBar()->actions())
            if (a->text() == QString::fromLatin1(caption))
                return a->menu();
        return nullptr;
    }

    QToolBar *toolBar(const char *title)
    {
        for (QToolBar *bar : f.window->findChildren<QToolBar *>())
            if (bar->windowTitle() == QString::fromLatin1(title))
                return bar;
        return nullptr;
    }

    bool boxSays(const std::string &part) const
    {
        for (const auto &b : f.boxes.shown)
            if (b.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    bool modalSeen(const std::string &title) const
    {
        return std::find(modals.begin(), modals.end(), title) != modals.end();
    }

    void enterTpr()
    {
        f.links.answers = {LinkChooser::TprSign};
        f.window->m_actions[CM::actF2]->trigger();
        ASSERT_EQ(f.window->mode(), modeTpr);
        f.window->FormWarning->hide();
        activateMain();
    }

    // What an IP device needs to be listed: its configured and live description.
    void configureIpEmi(const std::string &name)
    {
        auto tpr = linksite::transponder();
        ipEmi = std::make_unique<StaticEMI>(tpr.get(), "A1/0002", sfEMI, "EMI447", "SN7", name);
        ipEmiLive = std::make_unique<DynamicEMI>(tpr.get(), name, false);
        tpr->addStaticSignByName(ipEmi.get());
        tpr->addDynamicSignByName(ipEmiLive.get());
    }

    // The shipped scripts in the program folder's script folder.
    void installScripts()
    {
        const fs::path from = fs::path(QUARNEL_SOURCE_DIR) / "assets/files/Data/Script";
        fs::create_directories(f.folder.path() / "Data");
        fs::copy(from, f.folder.path() / "Data/Script", fs::copy_options::recursive);
    }

    std::unique_ptr<StaticEMI> ipEmi;
    std::unique_ptr<DynamicEMI> ipEmiLive;
    MainWindowFixture f;
    QTimer modalCloser;
    bool acceptNext = false;
    std::vector<std::string> modals;
    std::vector<std::string> fileDialogs;
    std::vector<std::string> documents;
    std::vector<std::string> programs;
    std::string fileAnswer;
    std::deque<std::string> fileAnswers; // answered first, one per dialog
    std::string logAnswer;
    int logDialogs = 0;
};

using Effect = std::function<bool(MainWindowActions &)>;

// A caption written with an accelerator is compared as it stands; one written without is
// compared without the window's accelerator mark.
bool sameCaption(const QString &shown, const char *expected)
{
    const QString want = QString::fromLatin1(expected);
    if (want.contains(QLatin1Char('&')))
        return shown == want;
    return QString(shown).remove(QLatin1Char('&')) == want;
}

std::string describe(const QKeySequence &key)
{
    return key.toString().toStdString();
}

// An entry of the menu bar: its place, caption and key, the modes it is enabled in and what else it
// waits for, and what it does when chosen in OFF.
struct MenuRow {
    const char *menu;
    int position;
    const char *caption; // nullptr: a separator
    QKeySequence key;    // in OFF
    unsigned modes;
    Effect done;                  // in OFF; nullptr where the entry cannot run in OFF
    Needs needs = Needs::nothing; // besides the mode
};

std::vector<MenuRow> menuRows()
{
    const auto box = [](const char *part) {
        return [part](MainWindowActions &t) { return t.boxSays(part); };
    };
    const auto modal = [](const char *title) {
        return [title](MainWindowActions &t) { return t.modalSeen(title); };
    };
    const auto fileDialog = [](const char *title) {
        return [title](MainWindowActions &t) {
            return std::find(t.fileDialogs.begin(), t.fileDialogs.end(), title) != t.fileDialogs.end();
        };
    };
    const auto shows = [](auto TFormMain::*window) {
        return [window](MainWindowActions &t) {
            const QWidget *w = t.f.window->*window;
            return w && w->isVisible();
        };
    };
    const auto offered = [](MainWindowActions &t) { return t.f.links.offers.size() == 1; };
    const auto chooser = [](const char *caption) {
        return [caption](MainWindowActions &t) {
            return t.f.files.captions == std::vector<std::string>{caption};
        };
    };
    const QKeySequence none;
    return {
        {"&File", 0, "Open COBS Data...", none, idleModes & ~inTer,
         box("The matrix and message components of MS3 and MS4")},
        {"&File", 1, "Open Configuration...", none, idleModes, fileDialog("Open Configuration File")},
        {"&File", 2, "Open Script...", none, inOff | inScr | inIpScr, fileDialog("Open Script File")},
        {"&File", 3, "Open Log...", none, inOff, [](MainWindowActions &t) { return t.logDialogs == 1; }},
        {"&File", 4, nullptr, none, inNone, nullptr},
        {"&File", 5, "Close COBS Data...", none, idleModes & ~inTer, nullptr, Needs::siteData},
        {"&File", 6, "Close Configuration", none, idleModes, nullptr, Needs::configuration},
        {"&File", 7, "Close Script", none, inOff | inScr | inIpScr, nullptr, Needs::script},
        {"&File", 8, "Close Log", none, inOff, nullptr, Needs::replayLog},
        {"&File", 9, nullptr, none, inNone, nullptr},
        {"&File", 10, "Save Configuration...", none, idleModes, nullptr, Needs::changedConfiguration},
        {"&File", 11, nullptr, none, inNone, nullptr},
        {"&File", 12, "&Explorer", none, inAll, [](MainWindowActions &t) { return t.documents.size() == 1; }},
        {"&File", 13, "Exit", none, inAll, box("Are you sure you want to exit?")},

        {"&Mode", 0, "Basic Control Mode", QKeySequence(Qt::Key_F2), inAll & ~(inTpr | inIp | inLcc),
         offered},
        {"&Mode", 1, "Diagnostic Mode", QKeySequence(Qt::Key_F3), inAll & ~inDiag,
         chooser("Select Diagnostics Package")},
        {"&Mode", 2, "Test Mode", QKeySequence(Qt::Key_F4), inAll & ~inTest, chooser("Select Test Package")},
        {"&Mode", 3, "Monitor Mode", QKeySequence(Qt::Key_F5), inAll & ~(inMon5 | inMonHdlc), offered},
        {"&Mode", 4, "Script Mode", QKeySequence(Qt::Key_F6), inAll & ~(inScr | inIpScr), offered},
        {"&Mode", 5, "Replay/OFF Mode", QKeySequence(Qt::Key_F7), inAll & ~(inOff | inTer), nullptr},
        {"&Mode", 6, nullptr, none, inNone, nullptr},
        {"&Mode", 7, "&Play", none, inOff, nullptr, Needs::replayLog},
        {"&Mode", 8, "Pa&use", QKeySequence(Qt::Key_U), inOff, nullptr, Needs::replayLog},
        {"&Mode", 9, "S&tep", none, inOff, nullptr, Needs::replayLog},
        {"&Mode", 10, "St&op", QKeySequence(Qt::Key_O), inOff, nullptr, Needs::replayLog},
        {"&Mode", 11, "Spee&d", none, inOff, nullptr, Needs::replayLog},
        {"&Mode", 12, "&Record", none, inAll & ~inTer,
         [](MainWindowActions &t) { return !t.f.window->Rec1->isChecked(); }},
        {"&Mode", 13, nullptr, none, inNone, nullptr},
        {"&Mode", 14, "Auto Ste&p", QKeySequence(Qt::Key_P), inTpr | inIp | inDiag | inTest, nullptr},
        {"&Mode", 15, "Abor&t", QKeySequence(Qt::Key_T), inTpr | inIp | inDiag | inTest, nullptr},

        {"&View", 0, "Communication Statistics", QKeySequence(Qt::Key_F8), inAll,
         shows(&TFormMain::FormStatistics)},
        {"&View", 1, "Sign Status", QKeySequence(Qt::Key_F9), inAll, shows(&TFormMain::FormStatus)},
        {"&View", 2, "Event Viewer", QKeySequence(Qt::Key_F10), inAll, shows(&TFormMain::FormEvent)},
        {"&View", 3, "Script Viewer", QKeySequence(Qt::Key_F11), inAll, shows(&TFormMain::FormScript)},
        {"&View", 4, "Information", QKeySequence(Qt::CTRL | Qt::Key_I), inAll,
         shows(&TFormMain::FormViewConfig)},
        {"&View", 5, nullptr, none, inNone, nullptr},
        {"&View", 6, "Auto Scroll", QKeySequence(Qt::CTRL | Qt::Key_A), inAll,
         [](MainWindowActions &t) {
             return t.f.window->m_statusPanels[1]->text() == QStringLiteral("Manual");
         }},
        {"&View", 7, "Clear Logs", QKeySequence(Qt::CTRL | Qt::Key_L), inAll,
         [](MainWindowActions &t) { return t.f.boxes.shown.size() == 1; }},
        {"&View", 8, "Refresh Logs", QKeySequence(Qt::CTRL | Qt::Key_O), inAll, nullptr},
        {"&View", 9, nullptr, none, inNone, nullptr},
        {"&View", 10, "Reset All", none, idleModes, box("This will reset all data.")},
        {"&View", 11, "Reset Statistics", QKeySequence(Qt::CTRL | Qt::Key_S), idleModes,
         box("This will reset all statistics values.")},
        {"&View", 12, "Reset Status Data", QKeySequence(Qt::CTRL | Qt::Key_R), idleModes,
         box("This will reset all status data.")},
        {"&View", 13, "Reset Sign Configuration", QKeySequence(Qt::CTRL | Qt::Key_C), idleModes,
         box("This will reset all sign configuration data.")},
        {"&View", 14, "Reset Event Viewer", QKeySequence(Qt::CTRL | Qt::Key_E), idleModes,
         box("This will clear all event history.")},
        {"&View", 15, nullptr, none, inNone, nullptr},
        {"&View", 16, "Filter...", QKeySequence(Qt::CTRL | Qt::Key_F), inAll, modal("Filter")},
        {"&View", 17, "Filter On Address", QKeySequence(Qt::CTRL | Qt::Key_D), inAll,
         [](MainWindowActions &t) { return t.f.window->ActionFilterOnAddress->isChecked(); }},
        {"&View", 18, "Filter On Type", none, inAll, nullptr},

        {"&Configure", 0, "Serial", QKeySequence(Qt::CTRL | Qt::Key_1), idleModes,
         modal("Serial Configuration")},
        {"&Configure", 1, "Timing", QKeySequence(Qt::CTRL | Qt::Key_2), idleModes,
         modal("Timing Configuration")},
        {"&Configure", 2, "Broadcasts", QKeySequence(Qt::CTRL | Qt::Key_3), idleModes,
         modal("Broadcast Configuration")},
        {"&Configure", 3, "Sign", QKeySequence(Qt::CTRL | Qt::Key_4), idleModes, modal("Sign Configuration")},
        {"&Configure", 4, "Performance", QKeySequence(Qt::CTRL | Qt::Key_5), idleModes,
         modal("Performance Configuration")},

        {"&Tools", 0, "Terminal", none, inOff,
         [](MainWindowActions &t) {
             return t.f.window->mode() == modeTerminal && t.f.window->FormTerminal->isVisible();
         }},
        {"&Tools", 1, "Log Viewer", none, inAll, shows(&TFormMain::FormResults)},
        {"&Tools", 2, "Pellvane", none, inAll, [](MainWindowActions &t) { return t.programs.size() == 1; }},

        {"&Help", 0, "ReadMe", none, inAll, box("Error Code: (004)")},
        {"&Help", 1, "User Manual", QKeySequence(Qt::Key_F1), inAll, box("Error Code: (005)")},
        {"&Help", 2, "About...", none, inAll,
         [](MainWindowActions &t) {
             const TFormSystemInfo *about = t.f.window->SystemInformation;
             return about->isVisible() &&
                    about->LabelVersion->text().startsWith(QStringLiteral("Version 4.03")) &&
                    layoutCheck::faults(*about).isEmpty();
         }},
    };
}

// The menus: every entry in its place with its caption and key, enabled where it may run, and each
// that may run in OFF doing its job when chosen there (by its key where it has one). A missing
// entry, a dead handler or an entry enabled where it must not run fails here.
TEST_F(MainWindowActions, EveryMenuEntryIsInPlaceAndDoesItsJob)
{
    using Row = MenuRow;
    const std::vector<Row> rows = menuRows();
    // The menu bar and each menu's length.
    QStringList bar;
    for (QAction *a : f.window->menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, QStringList({"&File", "&Mode", "&View", "&Configure", "&Tools", "&Help"}));
    std::map<std::string, int> lengths;
    for (const Row &r : rows)
        lengths[r.menu] = std::max(lengths[r.menu], r.position + 1);
    for (const auto &[caption, length] : lengths) {
        ASSERT_NE(menu(caption.c_str()), nullptr) << caption;
        EXPECT_EQ(menu(caption.c_str())->actions().size(), length) << caption;
    }
    const auto entry = [&](const Row &r) -> QAction * {
        QMenu *m = menu(r.menu);
        return m && r.position < m->actions().size() ? m->actions()[r.position] : nullptr;
    };
    const auto checkEnables = [&](Mode mode) {
        const Situation situation{.mode = mode};
        for (const Row &r : rows) {
            QAction *a = entry(r);
            if (!a || !r.caption)
                continue;
            EXPECT_EQ(a->isEnabled(), situation.allows(r.modes, r.needs))
                << r.menu << " " << r.caption << " in mode " << mode;
        }
    };

    // In OFF: the places, captions and keys, then each entry used.
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.menu) + " " + std::to_string(r.position));
        QAction *a = entry(r);
        ASSERT_NE(a, nullptr);
        if (!r.caption) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        EXPECT_TRUE(sameCaption(a->text(), r.caption)) << a->text().toStdString();
        EXPECT_EQ(a->shortcut(), r.key) << describe(a->shortcut());
    }
    checkEnables(inOff);
    for (const Row &r : rows) {
        if (!r.done || !Situation{}.allows(r.modes, r.needs))
            continue;
        SCOPED_TRACE(std::string(r.menu) + " " + r.caption);
        closeViewers();
        forgetWhatHappened();
        activateMain();
        f.window->setFocus();
        if (r.key.isEmpty())
            entry(r)->trigger();
        else
            QTest::keySequence(f.window, r.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.done(*this); }, patientWaitMs));
        // Back to OFF for the next entry.
        if (f.window->mode() == modeTerminal)
            QTest::keyClick(f.window->FormTerminal->MemoStatement, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->mode() == modeOff; }, patientWaitMs));
    }
    closeViewers();

    // In TPR and in the terminal mode, the enables; F7 in TPR goes back to OFF.
    enterTpr();
    checkEnables(inTpr);
    QTest::keyClick(f.window, Qt::Key_F7);
    EXPECT_EQ(f.window->mode(), modeOff);
    f.window->ActionShowTerminalExecute();
    ASSERT_EQ(f.window->mode(), modeTerminal);
    checkEnables(inTer);
    f.window->FormTerminal->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->mode() == modeOff; }, patientWaitMs));
}

// Every action and tool bar button is enabled exactly where it may run: in each mode, and in OFF
// after each File entry, cancelled and carried out. A tool bar button shows its action's enable (one
// that looks live while its action is off fails here), and PLAY and PAUSE stay up while nothing
// replays. The commands A .. M are shown and enabled as each mode offers them.
TEST_F(MainWindowActions, EveryActionIsEnabledWhereItMayRun)
{
    TFormMain &w = *f.window;
    const std::vector<MenuRow> menus = menuRows();
    QToolBar *modesBar = toolBar("Modes");
    QToolBar *viewersBar = toolBar("Viewers");
    ASSERT_NE(modesBar, nullptr);
    ASSERT_NE(viewersBar, nullptr);

    // The controls outside the menus.
    struct ControlRow {
        const char *name;
        std::function<bool()> enabled;
        unsigned modes;
        Needs needs = Needs::nothing;
    };
    const auto action = [&](CM::Action a) { return [&w, a] { return w.m_actions[a]->isEnabled(); }; };
    const unsigned configure = idleModes & ~inTer;
    const std::vector<ControlRow> controls = {
        {"F12", action(CM::actF12), idleModes},
        {"Seek", action(CM::actSeek), inTpr},
        {"Configure (address)", action(CM::actConf), configure},
        {"Configure (IP)", action(CM::actIpConfig), configure},
        {"Configure (OFF)", action(CM::actDeviceConfig), configure},
        {"Connect", action(CM::actConnect), inIp, Needs::ipDevice},
        {"No Connection", [&w] { return w.NoConnection->isEnabled(); }, inIp},
        {"OCT", [&w] { return w.iIntegerOutputOctAddress->isEnabled(); }, idleModes},
        {"IP list", [&w] { return w.ComboBoxIP->isEnabled(); }, idleModes},
    };
    // Each tool bar button and the action it stands for.
    std::vector<std::pair<QWidget *, QAction *>> buttons;
    for (QToolBar *bar : {modesBar, viewersBar})
        for (QAction *a : bar->actions())
            if (QWidget *b = bar->widgetForAction(a); b && !a->isSeparator())
                buttons.emplace_back(b, a);
    for (auto [button, a] : std::initializer_list<std::pair<QWidget *, QAction *>>{
             {w.SpeedButtonAutoStep, w.m_actions[CM::actAutoStep]},
             {w.SpeedButtonAbort, w.m_actions[CM::actAbort]},
             {w.BitBtnPlay, w.ActionReplayPlay},
             {w.BitBtnPause, w.ActionReplayPause},
             {w.BitBtnStep, w.ActionReplayStep},
             {w.BitBtnStop, w.ActionReplayStop},
             {w.BitBtnSpeed, w.ActionReplaySpeed},
             {w.BitBtnRec, w.ActionReplayRecord}})
        buttons.emplace_back(button, a);
    ASSERT_EQ(buttons.size(), 6u + 5u + 8u);

    const auto check = [&](const Situation &s, const std::string &where) {
        QStringList wrong;
        for (const MenuRow &r : menus) {
            if (!r.caption)
                continue;
            QAction *a = menu(r.menu)->actions()[r.position];
            if (a->isEnabled() != s.allows(r.modes, r.needs))
                wrong << QStringLiteral("%1 %2 %3")
                             .arg(QString::fromLatin1(r.menu), QString::fromLatin1(r.caption),
                                  a->isEnabled() ? "on" : "off");
        }
        for (const ControlRow &c : controls)
            if (c.enabled() != s.allows(c.modes, c.needs))
                wrong << QStringLiteral("%1 %2").arg(QString::fromLatin1(c.name), c.enabled() ? "on" : "off");
        for (auto [button, a] : buttons)
            if (button->isEnabled() != a->isEnabled())
                wrong << QStringLiteral("the button of %1 looks %2")
                             .arg(a->text(), button->isEnabled() ? "on" : "off");
        if (w.BitBtnPlay->isChecked() || w.BitBtnPause->isChecked())
            wrong << QStringLiteral("PLAY or PAUSE drawn pressed");
        EXPECT_TRUE(wrong.isEmpty()) << where << ": " << wrong.join(QStringLiteral(", ")).toStdString();
    };
    // The letters of the commands shown, and of those shown that are enabled.
    const auto commands = [&] {
        std::string shown;
        std::string enabled;
        for (int i = 0; i < CM::commandCount; ++i) {
            if (!w.m_commandActions[i]->isVisible())
                continue;
            shown += static_cast<char>('A' + i);
            if (w.m_commandActions[i]->isEnabled())
                enabled += static_cast<char>('A' + i);
        }
        return shown + "/" + enabled;
    };
    const auto file = [&](const char *caption) {
        forgetWhatHappened();
        QAction *entry = menuEntry(w, "&File", caption);
        ASSERT_NE(entry, nullptr) << caption;
        entry->trigger();
    };
    const auto sample = [](const std::string &name) {
        return std::string(QUARNEL_BIN_DIR) + "/Data/" + name;
    };
    const auto openSite = [&] {
        f.boxes.answers = {true};
        fileAnswers = {sample("Sample.dat"), sample("Sample.sig"), sample("Sample.mss")};
        file("Open COBS Data...");
        fileAnswers.clear();
        ASSERT_TRUE(w.m_cobsLoaded);
    };
    const auto openConfiguration = [&] {
        fileAnswers = {sample("Conf/Sample.cfg")};
        file("Open Configuration...");
        ASSERT_TRUE(w.m_serialConfigLoaded);
    };

    Situation s;
    check(s, "OFF at start");

    // The File entries in OFF, each cancelled where the engineer can, then carried out.
    f.boxes.answers = {true};
    file("Open COBS Data...");
    ASSERT_FALSE(w.m_cobsLoaded);
    check(s, "Open COBS Data cancelled");
    openSite();
    s.siteData = true;
    check(s, "Open COBS Data");
    file("Open Configuration...");
    check(s, "Open Configuration cancelled");
    openConfiguration();
    s.configuration = true;
    check(s, "Open Configuration");
    file("Close Configuration");
    s.configuration = s.siteData = false;
    check(s, "Close Configuration (the site data go with it)");
    openSite();
    openConfiguration();
    // The engineer configures a device on the serial side: the configuration has changed.
    QTest::mouseClick(w.RadioButtonSerialConfig, Qt::LeftButton, {},
                      QPoint(8, w.RadioButtonSerialConfig->height() / 2));
    acceptNext = true;
    press(Qt::Key_C);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modalSeen("Sign Configuration"); }, patientWaitMs));
    ASSERT_TRUE(w.m_configChanged);
    s = {.siteData = true, .changedConfiguration = true};
    check(s, "a device configured");
    file("Save Configuration...");
    check(s, "Save Configuration cancelled");
    fileAnswers = {(f.folder.path() / "saved.cfg").string()};
    file("Save Configuration...");
    ASSERT_TRUE(fs::exists(f.folder.path() / "saved.cfg"));
    check(s, "Save Configuration");
    installScripts();
    file("Open Script...");
    check(s, "Open Script cancelled");
    fileAnswer = (f.folder.path() / "Data/Script/DeviceReport.scr").string();
    file("Open Script...");
    fileAnswer.clear();
    ASSERT_TRUE(w.m_scriptOpen);
    s.script = true;
    check(s, "Open Script");
    file("Open Log...");
    check(s, "Open Log cancelled");
    logAnswer = (f.folder.path() / "5BYTE_2024_01_02_03_04_05(1).LOG").string();
    std::ofstream(logAnswer).close();
    file("Open Log...");
    ASSERT_TRUE(w.m_replayLogOpen);
    s.replayLog = true;
    check(s, "Open Log");
    file("&Explorer");
    check(s, "Explorer");
    f.boxes.answers = {false};
    file("E&xit");
    ASSERT_TRUE(boxSays("Are you sure you want to exit?"));
    check(s, "Exit answered No");
    file("Close Log");
    s.replayLog = false;
    check(s, "Close Log");
    file("Close Script");
    s.script = false;
    check(s, "Close Script");
    file("Close COBS Data...");
    s = {};
    check(s, "Close COBS Data (the configuration goes with it)");

    // Each mode, entered by its key from OFF with the site data loaded, and left again.
    openSite();
    SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
    line.addStation(5, 2);
    f.transponders.answer = TransponderChooser::Choice{2, {5}};
    const std::string packages = std::string(QUARNEL_SOURCE_DIR) + "/assets/files/Data/";
    struct ModeStep {
        const char *name;
        unsigned mode;
        int code;
        Qt::Key key;
        int link;
        std::string package;  // the file chosen when the mode asks for one
        std::string commands; // shown / enabled
    };
    const std::vector<ModeStep> steps = {
        {"TPR", inTpr, modeTpr, Qt::Key_F2, LinkChooser::TprSign, "", "ABCDEFGHIJKL/BDEFGL"},
        {"IP", inIp, modeIp, Qt::Key_F2, LinkChooser::IpSign, "", "ABCDEFGHIJKL/EF"},
        {"LCC", inLcc, modeLcc, Qt::Key_F2, LinkChooser::LccTpr, "", "ABCDEFGHIJKL/ABCDEFGHIJKL"},
        {"DIAG", inDiag, modeDiagnostic, Qt::Key_F3, LinkChooser::Cancelled, packages + "Diag/Indicators.dpk",
         "A/A"},
        {"TEST", inTest, modeTest, Qt::Key_F4, LinkChooser::Cancelled, packages + "Test/Acceptance.tpk",
         "A/A"},
        {"MON_5BYTE", inMon5, modeMonitor5Byte, Qt::Key_F5, LinkChooser::TprSign, "", "/"},
        {"MON_HDLC", inMonHdlc, modeMonitorHdlc, Qt::Key_F5, LinkChooser::LccTpr, "", "/"},
        {"SCR", inScr, modeScript, Qt::Key_F6, LinkChooser::TprSign, "", "ABCDE/"},
        {"IP_SCR", inIpScr, modeIpScript, Qt::Key_F6, LinkChooser::IpSign, "", "ABCDE/"},
    };
    for (const ModeStep &step : steps) {
        SCOPED_TRACE(step.name);
        f.links.answers = {step.link};
        f.files.result = step.package.empty() ? FileChooser::NoneFound : FileChooser::Chosen;
        f.files.answer = step.package;
        press(step.key);
        ASSERT_EQ(w.mode(), step.code) << (f.boxes.shown.empty() ? "" : f.boxes.shown.back().text);
        w.FormWarning->hide();
        check({.mode = step.mode, .siteData = true}, step.name);
        EXPECT_EQ(commands(), step.commands);
        press(Qt::Key_F7);
        ASSERT_EQ(w.mode(), modeOff);
        check({.siteData = true}, std::string("OFF after ") + step.name);
    }
    menuEntry(w, "&Tools", "Terminal")->trigger();
    ASSERT_EQ(w.mode(), modeTerminal);
    check({.mode = inTer, .siteData = true}, "TER");
    EXPECT_EQ(commands(), "/");
    w.FormTerminal->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.mode() == modeOff; }, patientWaitMs));
}

// The tool bars: the modes, the viewers with the settings selection, and along the bottom the
// lamps, AUTO STEP and ABORT, then the replay controls; each button does its job.
TEST_F(MainWindowActions, TheToolBarsCarryTheirButtonsInOrder)
{
    TFormMain &w = *f.window;
    // The buttons are captioned by their keys.
    const auto buttonCaptions = [](QToolBar *bar) {
        QStringList texts;
        for (QAction *a : bar->actions())
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
                texts << button->text();
        return texts;
    };
    QToolBar *modes = toolBar("Modes");
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->actions(),
              QList<QAction *>({w.m_actions[CM::actF2], w.m_actions[CM::actF3], w.m_actions[CM::actF4],
                                w.m_actions[CM::actF5], w.m_actions[CM::actF6], w.m_actions[CM::actF7]}));
    QToolBar *viewers = toolBar("Viewers");
    ASSERT_NE(viewers, nullptr);
    const QList<QAction *> viewerActions = viewers->actions();
    ASSERT_EQ(viewerActions.size(), 6);
    EXPECT_EQ(viewerActions.mid(0, 4), QList<QAction *>({w.ActionF8, w.ActionF9, w.ActionF10, w.ActionF11}));
    EXPECT_TRUE(viewerActions[4]->isSeparator());
    EXPECT_EQ(viewerActions[5], w.m_actions[CM::actF12]);
    EXPECT_EQ(buttonCaptions(modes), QStringList({"F2", "F3", "F4", "F5", "F6", "F7"}));
    EXPECT_EQ(buttonCaptions(viewers), QStringList({"F8", "F9", "F10", "F11", "F12"}));
    auto *f12 = qobject_cast<QToolButton *>(viewers->widgetForAction(w.m_actions[CM::actF12]));
    ASSERT_NE(f12, nullptr);
    // Every button is on show, none in an overflow menu.
    for (QToolBar *bar : {modes, viewers, w.ReplayToolBar})
        for (QAction *a : bar->actions())
            if (QWidget *button = bar->widgetForAction(a)) {
                EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
            }
    EXPECT_EQ(QKeySequence(w.m_actions[CM::actF12]->shortcut()), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(w.m_actions[CM::actF12]->text(), QStringLiteral("Configuration"));
    QTest::mouseClick(f12, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return modalSeen("Select Configuration"); }, patientWaitMs));
    // The viewer buttons open their windows.
    for (auto [action, window] : {std::pair{w.ActionF8, static_cast<QWidget *>(w.FormStatistics)},
                                  {w.ActionF9, w.FormStatus},
                                  {w.ActionF10, w.FormEvent},
                                  {w.ActionF11, w.FormScript}}) {
        QTest::mouseClick(viewers->widgetForAction(action), Qt::LeftButton);
        EXPECT_TRUE(window->isVisible()) << action->text().toStdString();
        QTest::mouseClick(viewers->widgetForAction(action), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible()) << action->text().toStdString() << " closes it again";
        QCoreApplication::sendPostedEvents();
    }

    // The bottom tool bar, left to right.
    QToolBar *bottom = w.ReplayToolBar;
    ASSERT_EQ(w.toolBarArea(bottom), Qt::BottomToolBarArea);
    QList<QWidget *> order;
    for (QAction *a : bottom->actions())
        if (QWidget *widget = bottom->widgetForAction(a); widget && !a->isSeparator())
            order << widget;
    ASSERT_EQ(order.size(), 9);
    EXPECT_EQ(order[0]->objectName(), QStringLiteral("iLedSendRec"));
    EXPECT_TRUE(order[0]->isAncestorOf(w.m_txLamp));
    EXPECT_TRUE(order[0]->isAncestorOf(w.m_rxLamp));
    EXPECT_LT(w.m_txLamp->y(), w.m_rxLamp->y()) << "one column: transmit above receive";
    QStringList captions;
    for (int i = 1; i < order.size(); ++i)
        captions << static_cast<QToolButton *>(order[i])->text();
    EXPECT_EQ(captions, QStringList({"AUTO STE&P", "ABOR&T", "&PLAY", "PA&USE", "S&TEP", "ST&OP", "SPEE&D",
                                     "&RECORD"}));

    // RECORD, and in TPR AUTO STEP and ABORT, do their job when clicked.
    const bool recording = w.Rec1->isChecked();
    QTest::mouseClick(w.BitBtnRec, Qt::LeftButton);
    EXPECT_NE(w.Rec1->isChecked(), recording);
    EXPECT_FALSE(w.SpeedButtonAutoStep->isEnabled());
    EXPECT_FALSE(w.SpeedButtonAbort->isEnabled());
    enterTpr();
    ASSERT_TRUE(w.SpeedButtonAutoStep->isEnabled());
    QTest::mouseClick(w.SpeedButtonAutoStep, Qt::LeftButton);
    EXPECT_EQ(w.SpeedButtonAutoStep->text(), QStringLiteral("SINGLE STE&P"));
    EXPECT_TRUE(w.SpeedButtonAutoStep->isChecked());
    press(Qt::Key_P);
    EXPECT_EQ(w.SpeedButtonAutoStep->text(), QStringLiteral("AUTO STE&P"));
    w.m_busy = true; // as a command does
    QTest::mouseClick(w.SpeedButtonAbort, Qt::LeftButton);
    EXPECT_FALSE(w.m_busy);
}

// The device panels: OFF's IP / SERIAL choice (IP at start) with its Configure (C), the address
// group's Seek (S) and Configure (N) in TPR, and the IP group's Connect (O) and Configure (N).
TEST_F(MainWindowActions, ThePanelButtonsAndTheirKeysOpenWhatTheyName)
{
    TFormMain &w = *f.window;
    const auto buttons = [](QWidget *panel) {
        QStringList texts;
        for (QPushButton *b : panel->findChildren<QPushButton *>())
            texts << b->text();
        return texts;
    };
    EXPECT_TRUE(w.PanelOff->isVisible());
    EXPECT_TRUE(w.RadioButtonIPConfig->isChecked());
    EXPECT_FALSE(w.RadioButtonSerialConfig->isChecked());
    EXPECT_EQ(buttons(w.PanelOff), QStringList({"&Configure..."}));
    EXPECT_EQ(buttons(w.PanelSign), QStringList({"&Seek", "Co&nfigure..."}));
    EXPECT_EQ(buttons(w.PanelIP), QStringList({"C&onnect", "Co&nfigure..."}));

    // OFF: C opens the sign configuration, which starts on the side chosen.
    press(Qt::Key_C);
    EXPECT_TRUE(QTest::qWaitFor([&] { return modalSeen("Sign Configuration"); }, patientWaitMs));
    modals.clear();
    QTest::mouseClick(w.PanelOff->findChild<QPushButton *>(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return modalSeen("Sign Configuration"); }, patientWaitMs));

    // TPR: N opens the sign configuration for the address, S starts the seek and stops it again.
    // Nothing answers on the line: the seek's outstanding request ends after a short reply wait.
    Configuration::getInstance()->setSerialReplyTimeout(200);
    enterTpr();
    modals.clear();
    press(Qt::Key_N);
    EXPECT_TRUE(QTest::qWaitFor([&] { return modalSeen("Sign Configuration"); }, patientWaitMs));
    press(Qt::Key_S);
    EXPECT_TRUE(w.seekRunning());
    press(Qt::Key_S);
    EXPECT_FALSE(w.seekRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.m_actions[CM::actSeek]->isEnabled(); }, patientWaitMs));
    press(Qt::Key_F7);
    ASSERT_EQ(w.mode(), modeOff);

    // IP: without a device in the list there is nothing to connect.
    f.links.answers = {LinkChooser::IpSign};
    w.m_actions[CM::actF2]->trigger();
    ASSERT_EQ(w.mode(), modeIp);
    w.FormWarning->hide();
    activateMain();
    EXPECT_EQ(w.ComboBoxIP->count(), 0);
    EXPECT_FALSE(w.m_actions[CM::actConnect]->isEnabled());
    // N: the sign configuration; on OK with an IP device entered, the list takes it and Connect is
    // offered; O connects (nobody listens, so it stays not connected).
    const std::string name = "127.0.0.1:40123";
    configureIpEmi(name);
    QTest::mouseClick(w.NoConnection, Qt::LeftButton, {}, QPoint(8, w.NoConnection->height() / 2));
    ASSERT_TRUE(w.NoConnection->isChecked());
    w.FormSignConfig->MaskEditIPandPort->setText(QString::fromLatin1(name.c_str()));
    acceptNext = true;
    press(Qt::Key_N);
    ASSERT_EQ(w.ComboBoxIP->count(), 1);
    EXPECT_EQ(w.m_ipStation, name);
    EXPECT_EQ(w.m_configName, "Configured by user");
    ASSERT_TRUE(w.m_actions[CM::actConnect]->isEnabled());
    IpSecondaryStation *station = w.ipStations().find(name);
    ASSERT_NE(station, nullptr);
    EXPECT_FALSE(station->isRunning()) << "made without a connection";
    press(Qt::Key_O);
    EXPECT_TRUE(station->isRunning());
}

// The command letters act for the window also while the octal address field has the focus (it
// takes digits only): 013, Enter and B ask device 013 for its status; a typed address is taken
// as a click on B would take it, so 012 and B without Enter ask device 012.
TEST_F(MainWindowActions, CommandLettersActWhileTheAddressFieldHasTheFocus)
{
    TFormMain &w = *f.window;
    constexpr uint8_t other = 11; // 013
    f.devices.addDevice({.address = other});
    enterTpr();
    IntegerField *oct = w.iIntegerOutputOctAddress;
    QTest::mouseClick(oct, Qt::LeftButton);
    ASSERT_TRUE(oct->hasFocus());
    oct->selectAll();
    QTest::keyClicks(oct, QStringLiteral("013"));
    QTest::keyClick(oct, Qt::Key_Return);
    ASSERT_EQ(w.m_deviceAddress, other);
    ASSERT_TRUE(oct->hasFocus());
    QTest::keyClick(oct, Qt::Key_B);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.devices.countReceived(other, 0x22) == 1; }, patientWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.m_busy; }, patientWaitMs));
    EXPECT_EQ(oct->text(), QStringLiteral("013"));

    oct->setFocus();
    oct->selectAll();
    QTest::keyClicks(oct, QStringLiteral("012"));
    QTest::keyClick(oct, Qt::Key_B);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return f.devices.countReceived(reportDevice, 0x22) == 1; }, patientWaitMs));
    EXPECT_EQ(w.m_deviceAddress, reportDevice);
    EXPECT_EQ(oct->text(), QStringLiteral("012"));
    EXPECT_EQ(f.devices.countReceived(other, 0x22), 1u);
}

// The main window with another window open over it, as the engineer sees the two.
QImage over(QWidget &main, QWidget &top, QPoint at)
{
    QImage picture = main.grab().toImage();
    QPainter painter(&picture);
    painter.drawImage(at, top.grab().toImage());
    return picture;
}

// Shoots the two together and checks each window fits its texts.
void saveOver(QWidget &main, QWidget &top, QPoint at, const QString &name)
{
    saveToGallery(over(main, top, at), name);
    expectFits(main, name);
    expectFits(top, name);
}

// File > Open Script takes a plain script file (the shipped DeviceReport.scr, which has no
// information file); in script mode F11 shows it in the viewer, whose RUN runs it cleanly and whose
// Messages show its DISPLAY; F11 closes the viewer again. On an HDLC link F11 refuses with (008).
TEST_F(MainWindowActions, F11ShowsTheLoadedScriptAndWhatItsRunDisplays)
{
    TFormMain &w = *f.window;
    installScripts();
    fileAnswer = (f.folder.path() / "Data/Script/DeviceReport.scr").string();
    menuEntry(w, "&File", "Open Script...")->trigger();
    EXPECT_EQ(fileDialogs, std::vector<std::string>{"Open Script File"});
    ASSERT_TRUE(w.m_scriptReady);
    EXPECT_FALSE(w.FormScript->isVisible()) << "a clean load shows nothing until asked";
    w.RadioButtonSerialConfig->click();
    f.links.answers = {LinkChooser::TprSign};
    press(Qt::Key_F6);
    ASSERT_EQ(w.mode(), modeScript);
    w.FormWarning->hide();

    press(Qt::Key_F11);
    ASSERT_TRUE(w.FormScript->isVisible());
    EXPECT_EQ(w.FormScript->StatusPanels[1]->text(), QStringLiteral("DeviceReport.scr"));
    EXPECT_EQ(w.FormScript->scriptPageCount(), 1);
    ASSERT_TRUE(w.FormScript->SpeedButtonRun->isEnabled());
    EXPECT_FALSE(w.m_commandActions[0]->isEnabled()) << "the viewer carries the run controls";
    QTest::mouseClick(w.FormScript->SpeedButtonRun, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.m_scriptRunning; }, patientWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.m_scriptRunning; }, patientWaitMs));
    QStringList messages;
    for (int i = 0; i < w.FormScript->ListBoxMessages->count(); ++i)
        messages << w.FormScript->ListBoxMessages->item(i)->text();
    EXPECT_EQ(messages, QStringList({"[Message] DeviceReport.scr: Device 012 polled 4 times"}));
    EXPECT_EQ(w.FormScript->ListBoxRuntimeErrors->count(), 0);
    EXPECT_EQ(f.devices.countReceived(reportDevice, 0x22), 4u);
    w.FormScript->PageControlScriptDebug->setCurrentWidget(w.FormScript->ListBoxMessages);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    saveOver(w, *w.FormScript, QPoint(160, 60), QStringLiteral("main-window-script-viewer"));
    press(Qt::Key_F11);
    EXPECT_FALSE(w.FormScript->isVisible());
    press(Qt::Key_F7);
    ASSERT_EQ(w.mode(), modeOff);

    {
        SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
        line.addStation(5, 2);
        f.links.answers = {LinkChooser::LccTpr};
        press(Qt::Key_F5);
        ASSERT_EQ(w.mode(), modeMonitorHdlc);
        press(Qt::Key_F7);
    }
    ASSERT_TRUE(w.hdlcLink());
    f.boxes.shown.clear();
    press(Qt::Key_F11);
    EXPECT_FALSE(w.FormScript->isVisible());
    EXPECT_TRUE(boxSays("Function not yet implemented for NMCS2 Transponders!\r\nError Code: (008)"));
}

// The viewer's OPEN SCRIPT asks which script to open (it does not only reload the one open); F6
// asks before edits not yet saved are given up: No stays in OFF, Yes goes into script mode at once.
TEST_F(MainWindowActions, OpenScriptAsksWhichAndF6AsksBeforeEditsAreLost)
{
    TFormMain &w = *f.window;
    installScripts();
    fileAnswer = (f.folder.path() / "Data/Script/SignsAndLink.scr").string();
    menuEntry(w, "&File", "Open Script...")->trigger();
    ASSERT_TRUE(w.m_scriptReady);
    press(Qt::Key_F11);
    ASSERT_TRUE(w.FormScript->isVisible());
    fileDialogs.clear();
    fileAnswer = (f.folder.path() / "Data/Script/DeviceReport.scr").string();
    QTest::mouseClick(w.FormScript->SpeedButtonOpen, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileDialogs.empty(); }, patientWaitMs));
    EXPECT_EQ(fileDialogs, std::vector<std::string>{"Open Script File"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.m_scriptFileName == fileAnswer; }, patientWaitMs));
    EXPECT_EQ(w.FormScript->StatusPanels[1]->text(), QStringLiteral("DeviceReport.scr"));

    // An edit in the viewer's editor.
    QTest::mouseClick(w.FormScript->SpeedButtonEdit, Qt::LeftButton);
    ASSERT_FALSE(w.FormScript->OvcTextFileEditorScript->isReadOnly());
    QTest::keyClicks(w.FormScript->OvcTextFileEditorScript, QStringLiteral("; edited"));
    ASSERT_FALSE(w.FormScript->m_saved);
    f.boxes.shown.clear();
    f.boxes.answers = {false};
    press(Qt::Key_F6);
    EXPECT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_TRUE(boxSays(TFormMain::unsavedScriptQuestion));
    EXPECT_EQ(w.mode(), modeOff);
    EXPECT_TRUE(f.links.offers.empty());
    f.boxes.answers = {true};
    press(Qt::Key_F6);
    EXPECT_EQ(w.mode(), modeScript);
    EXPECT_TRUE(f.links.offers.empty()) << "the script mode left is entered again without the link question";
    EXPECT_TRUE(w.FormScript->m_saved);
    EXPECT_EQ(f.files.captions, std::vector<std::string>{"Select Script"}) << "the script is chosen afresh";
}

// IP is chosen at start: the device box and F9's status window show the IP side; SERIAL moves both
// (and the statistics window) to the serial side, and IP back again.
TEST_F(MainWindowActions, TheIpOrSerialChoiceMovesTheOtherWindows)
{
    TFormMain &w = *f.window;
    EXPECT_EQ(w.LabelAddr->text(), QStringLiteral("IP & PORT:"));
    press(Qt::Key_F9);
    ASSERT_TRUE(w.FormStatus->isVisible());
    EXPECT_TRUE(w.FormStatus->windowTitle().endsWith(QStringLiteral("(IP)")))
        << w.FormStatus->windowTitle().toStdString();
    saveToGallery(w, "main-window-off-ip-chosen");

    QTest::mouseClick(w.RadioButtonSerialConfig, Qt::LeftButton, {},
                      QPoint(8, w.RadioButtonSerialConfig->height() / 2));
    ASSERT_TRUE(w.RadioButtonSerialConfig->isChecked());
    EXPECT_FALSE(w.RadioButtonIPConfig->isChecked());
    EXPECT_EQ(w.LabelAddr->text(), QStringLiteral("ELEC ADDR:"));
    EXPECT_EQ(w.stAddr->text(), QStringLiteral("1 Dec"));
    EXPECT_TRUE(w.FormStatus->windowTitle().endsWith(QStringLiteral("(RS485)")))
        << w.FormStatus->windowTitle().toStdString();
    w.FormStatus->hide();
    saveToGallery(w, "main-window-off-serial-chosen");

    QTest::mouseClick(w.RadioButtonIPConfig, Qt::LeftButton, {},
                      QPoint(8, w.RadioButtonIPConfig->height() / 2));
    EXPECT_TRUE(w.RadioButtonIPConfig->isChecked());
    EXPECT_TRUE(w.FormStatus->windowTitle().endsWith(QStringLiteral("(IP)")));
    EXPECT_EQ(w.LabelAddr->text(), QStringLiteral("IP & PORT:"));
}

// The shipped Sample.cfg's MS3 with an integrated indicator (020) on F9: its SET picture is laid out
// at the window's design values, 464 x 183, so that the indicator's lanterns stand clear of the
// header "MS3_3x18 (EMI94xx)" and of the footer; before, at the picture's bare construction values,
// the lanterns were drawn over both.
TEST_F(MainWindowActions, TheSampleMs3WithAnIndicatorShowsClearOfItsTextsOnF9)
{
    TFormMain &w = *f.window;
    fileAnswers = {std::string(QUARNEL_BIN_DIR) + "/Data/Conf/Sample.cfg"};
    menuEntry(w, "&File", "Open Configuration...")->trigger();
    ASSERT_TRUE(w.m_serialConfigLoaded);
    QTest::mouseClick(w.RadioButtonSerialConfig, Qt::LeftButton, {},
                      QPoint(8, w.RadioButtonSerialConfig->height() / 2));
    ASSERT_TRUE(w.RadioButtonSerialConfig->isChecked());
    IntegerField *oct = w.iIntegerOutputOctAddress;
    QTest::mouseClick(oct, Qt::LeftButton);
    oct->selectAll();
    QTest::keyClicks(oct, QStringLiteral("020"));
    QTest::keyClick(oct, Qt::Key_Return);
    ASSERT_EQ(w.m_deviceAddress, 020);
    press(Qt::Key_F9);
    ASSERT_TRUE(w.FormStatus->isVisible());
    QCoreApplication::processEvents();

    TMS3IntMimic *picture = w.FormStatus->MS3IntMimicSet;
    ASSERT_TRUE(picture->isVisibleTo(w.FormStatus));
    EXPECT_EQ(picture->GetStrHeader(), QStringLiteral("MS3_3x18 (EMI94xx)"));
    EXPECT_EQ(picture->GetStrFooter(), QStringLiteral("M25/4331B"));
    EXPECT_EQ(picture->size(), QSize(464, 183));
    EXPECT_EQ(picture->partsOverText(), QString());
    saveToGallery(*w.FormStatus, "status-window-sample-ms3int");
}

// Tools > Terminal: the terminal over the main window, for the gallery.
TEST_F(MainWindowActions, TerminalGallery)
{
    TFormMain &w = *f.window;
    menuEntry(w, "&Tools", "Terminal")->trigger();
    ASSERT_EQ(w.mode(), modeTerminal);
    ASSERT_TRUE(w.FormTerminal->isVisible());
    QTest::keyClicks(w.FormTerminal->MemoStatement, QStringLiteral("DISPLAY \"hello\""));
    QTest::keyClick(w.FormTerminal->MemoStatement, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.FormTerminal->MemoDebug->toPlainText().contains(QStringLiteral("[Message]")); },
        patientWaitMs));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    saveOver(w, *w.FormTerminal, QPoint(300, 80), QStringLiteral("main-window-terminal-open"));
}

// The questions are captioned "Confirm": those of the message boxes and the exit's question about
// saving a changed configuration, whose Cancel keeps the window open.
TEST(MainWindowQuestions, AreCaptionedConfirm)
{
    qtTestApp();
    QtMessageBox boxes;
    QString caption;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(boxes.confirm("This will reset all data.\n\n Are you sure you want to continue?"));
    EXPECT_EQ(caption, QStringLiteral("Confirm"));

    MainWindowFixture f;
    f.window->FormCreate();
    f.window->m_configChanged = true;
    caption.clear();
    QString text;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(f.window->FormCloseQuery());
    EXPECT_EQ(text, QStringLiteral("Save current configuration?"));
    EXPECT_EQ(caption, QStringLiteral("Confirm"));
}

} // namespace
