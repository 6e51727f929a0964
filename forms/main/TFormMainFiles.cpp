/*
 * Sets up the seek action, the File, Tools and Help menus and the function objects that open file
 * dialogs, open documents and start programs, then handles the commands behind them. The tester
 * configuration is loaded into and saved from transponder 0 of LCC 0 of the COBS site singleton,
 * and its state is kept in m_serialConfigLoaded, m_ipConfigLoaded, m_configChanged, m_configSaved
 * and m_configName. COBS site data comes from three files picked in turn while the window is
 * locked by m_cobsLoading. Only the progress window answers during that load. Closing either the
 * configuration or the site data clears what both kept, because they share one site model.
 * SetUpSeekAndFileMenu must run before any load or progress notice, since those use
 * FormCobsProgress without a check.
 */
#include "forms/main/TFormMain.h"

#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/manager/AddressSeekManager.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/CsvParser.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/LinkType.h"
#include "core/settings/Signaller.h"
#include "forms/common/DocumentOpener.h"
#include "forms/common/MessageBox.h"
#include "forms/common/QtMessageBox.h"
#include "forms/common/TransponderChooser.h"
#include "forms/script/TFormProgress.h"
#include "forms/status/TFormStatus.h"
#include "modes/ModeMachine.h"
#include "platform/ProcessStart.h"
#include "platform/ProgramFolder.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QWidgetAction>

#include <cstdio>
#include <filesystem>

// The file menu (tester configuration and COBS site data), the help files and Pellvane.

namespace {

using CM = ControlMatrix;
namespace fs = std::filesystem;

// Shown as m_configName whenever no configuration or site data is loaded.
constexpr const char *notConfigured = "Not configured";
// Each filter is pairs of "name|pattern"; qtFilter keeps only the names, so this one becomes
// "Configuration Files (*.cfg);;IP Configuration Files (*.ip)".
constexpr const char *bothFilters = "Configuration Files (*.cfg)|*.cfg|IP Configuration Files (*.ip)|*.ip";
constexpr const char *cfgFilter = "Configuration Files (*.cfg)|*.cfg";
constexpr const char *ipFilter = "IP Configuration Files (*.ip)|*.ip";

std::string fileNameOf(const std::string &path)
{
    // Only the last path component is kept: "Data/Conf/site.cfg" gives "site.cfg".
    return fs::path(path).filename().string();
}

std::string withLine(const std::string &format, const std::string &file, const std::string &message, int line)
{
    char detail[512];
    std::snprintf(detail, sizeof detail, "%s at line %d", message.c_str(), line);
    char text[1024];
    std::snprintf(text, sizeof text, format.c_str(), file.c_str(), detail);
    return text;
}

// "Name (*.x)|*.x|..." as a Qt filter list "Name (*.x);;...".
QString qtFilter(const std::string &filter)
{
    // Splitting on '|' puts names at even indexes and patterns at odd ones. An empty filter yields
    // one empty name and so an empty Qt filter.
    const QStringList parts = QString::fromLatin1(filter.c_str()).split(QLatin1Char('|'));
    QStringList names;
    for (int i = 0; i < parts.size(); i += 2)
        names << parts[i];
    return names.join(QStringLiteral(";;"));
}

// The title is matched exactly, ampersand included, so a menu added elsewhere under the same title
// is reused rather than duplicated.
QMenu *menuNamed(QMenuBar *bar, const QString &title)
{
    for (QAction *a : bar->actions())
        if (a->text() == title && a->menu())
            return a->menu();
    return bar->addMenu(title);
}

} // namespace

// Gives an empty string when the folder is not a directory or the check fails. The error_code
// overload reports failure instead of throwing. The file dialog then starts from the pattern
// alone.
std::string TFormMain::startFolder(const char *relative)
{
    const std::string folder = platform::programPath(relative);
    std::error_code error;
    return fs::is_directory(folder, error) ? folder : std::string();
}

void TFormMain::SetUpSeekAndFileMenu()
{
    m_seekManager = std::make_shared<AddressSeekManager>(nullptr, ltRS485);
    QAction *seek = m_actions[CM::actSeek];
    seek->setText(QStringLiteral("&Seek"));
    seek->setToolTip(QStringLiteral("Find address of next device"));
    seek->setStatusTip(seek->toolTip());
    seek->setData(0);
    connect(seek, &QAction::triggered, this, [this] { ActionSeekExecute(); });
    // The device address group's button shows the action's caption.
    for (QPushButton *button : PanelSign->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("&SEEK")) {
            // Only a button still captioned "&SEEK" is matched; it takes the action's caption, and
            // the changed connection keeps it in step later.
            button->setText(seek->text());
            button->setToolTip(seek->toolTip());
            connect(seek, &QAction::changed, button, [button, seek] { button->setText(seek->text()); });
        }

    // The loop's init-capture copies the member pointer out of the structured binding, which a
    // lambda cannot capture directly before C++20.
    const std::pair<CM::Action, void (TFormMain::*)()> handlers[] = {
        {CM::actOpenConfiguration, &TFormMain::ActionFileOpenConfigurationExecute},
        {CM::actCloseConfiguration, &TFormMain::ActionFileCloseConfigurationExecute},
        {CM::actSaveConfiguration, &TFormMain::ActionFileSaveConfigurationExecute},
        {CM::actOpenLccData, &TFormMain::ActionFileOpenLCCDataExecute},
        {CM::actCloseLccData, &TFormMain::ActionFileCloseLCCDataExecute},
    };
    for (const auto &[action, handler] : handlers)
        connect(m_actions[action], &QAction::triggered, this,
                [this, handler = handler] { (this->*handler)(); });
    // The tool tip and status tip carry the same text.
    const std::pair<CM::Action, const char *> hints[] = {
        {CM::actOpenLccData, "Open COBS Data files"},
        {CM::actOpenConfiguration, "Open Configuration file"},
        {CM::actCloseLccData, "Close COBS Data Files"},
        {CM::actCloseConfiguration, "Close Configuration and reset data"},
        {CM::actSaveConfiguration, "Save configuration to file"},
    };
    for (const auto &[action, hint] : hints) {
        m_actions[action]->setToolTip(QString::fromLatin1(hint));
        m_actions[action]->setStatusTip(QString::fromLatin1(hint));
    }
    m_actions[CM::actCloseLccData]->setText(QStringLiteral("Close COBS Data..."));

    ActionExplorer = new QAction(QStringLiteral("&Explorer"), this);
    ActionExplorer->setStatusTip(QStringLiteral("Display root folder"));
    connect(ActionExplorer, &QAction::triggered, this, [this] { ExploreLogFolder1Click(); });
    ActionReadMe = new QAction(QStringLiteral("ReadMe"), this);
    ActionReadMe->setStatusTip(QStringLiteral("Display Readme"));
    connect(ActionReadMe, &QAction::triggered, this, [this] { ReadMe1Click(); });
    ActionUserManual = new QAction(QStringLiteral("User Manual"), this);
    ActionUserManual->setStatusTip(QStringLiteral("Display User Manual"));
    // Adding the action to the window keeps F1 working when no menu is open.
    ActionUserManual->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(ActionUserManual);
    connect(ActionUserManual, &QAction::triggered, this, [this] { ActionUserManualExecute(); });
    ActionPellvane = new QAction(QStringLiteral("Pellvane"), this);
    connect(ActionPellvane, &QAction::triggered, this, [this] { ActionPellvaneExecute(); });

    // The File menu in its order; items that other parts of the window add keep their place
    // before the Explorer.
    QMenu *file = menuNamed(menuBar(), QStringLiteral("&File"));
    // The current items are snapshotted before the menu is emptied. Exit is found by its caption;
    // if several match, the last one is used.
    QList<QAction *> items = file->actions();
    QAction *exit = nullptr;
    for (QAction *a : items)
        if (a->text() == QStringLiteral("E&xit"))
            exit = a;
    // Three groups are separated by separators, giving the opens, then the closes, then save.
    // Actions listed here are added even if they were not in the menu before.
    const std::vector<std::vector<QAction *>> groups = {
        {m_actions[CM::actOpenLccData], m_actions[CM::actOpenConfiguration], m_actions[CM::actOpenScript],
         m_actions[CM::actOpenLog]},
        {m_actions[CM::actCloseLccData], m_actions[CM::actCloseConfiguration], m_actions[CM::actCloseScript],
         m_actions[CM::actCloseLog]},
        {m_actions[CM::actSaveConfiguration]},
    };
    QList<QAction *> placed;
    for (const auto &group : groups)
        for (QAction *a : group)
            placed << a;
    // Items added by other code, other than separators and Exit, are kept after the groups in
    // their previous order.
    QList<QAction *> others;
    for (QAction *a : items)
        if (!a->isSeparator() && a != exit && !placed.contains(a))
            others << a;
    for (QAction *a : items)
        file->removeAction(a);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0)
            file->addSeparator();
        for (QAction *a : groups[g])
            file->addAction(a);
    }
    for (QAction *a : others)
        file->addAction(a);
    // Explorer and Exit always end the menu. Exit is left out only when no item had its caption.
    file->addSeparator();
    file->addAction(ActionExplorer);
    if (exit)
        file->addAction(exit);
    menuNamed(menuBar(), QStringLiteral("&Tools"))->addAction(ActionPellvane);
    QMenu *help = menuNamed(menuBar(), QStringLiteral("&Help"));
    help->addAction(ActionReadMe);
    help->addAction(ActionUserManual);

    // Used by the COBS load and its progress and abort handlers without a null check.
    FormCobsProgress = new TFormProgress(this);
    // Nothing of the window may close or reload the site while a load hands it its messages.
    FormCobsProgress->setWindowModality(Qt::ApplicationModal);

    // Returns the chosen path in the local 8-bit encoding, or an empty string when the dialog is
    // cancelled. The start is folder/pattern, or the pattern alone when the folder is empty.
    m_fileDialog = [this](const FileDialogRequest &r) {
        const QString start =
            QString::fromLatin1((r.folder.empty() ? r.fileName : r.folder + "/" + r.fileName).c_str());
        if (!r.save)
            return QFileDialog::getOpenFileName(this, QString::fromLatin1(r.title.c_str()), start,
                                                qtFilter(r.filter))
                .toLocal8Bit()
                .toStdString();
        // A save dialog adds the default suffix when the typed name has none, so "site" with "cfg"
        // becomes "site.cfg".
        QFileDialog dialog(this, QString::fromLatin1(r.title.c_str()), start, qtFilter(r.filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QString::fromLatin1(r.defaultExtension.c_str()));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return dialog.selectedFiles().front().toLocal8Bit().toStdString();
    };
    // An empty reason from DocumentOpener::open means success; the failure callback runs only with
    // a non-empty reason, and only when one was given.
    m_openDocument = [](const std::string &path, const std::string &kind, const OpenFailed &failed) {
        const std::string reason = DocumentOpener::open(path, kind);
        if (!reason.empty() && failed)
            failed(reason);
    };
    m_startProgram = [](const std::string &program, const std::string &folder) {
        return platform::startProgram(program, folder);
    };
}

// ---------------------------------------------------------------------------------------------
// The tester configuration

namespace {

// LCC 0 and its transponder 0, where the tester configuration lives, made when missing.
std::shared_ptr<Transponder> testerTransponder()
{
    // Called mostly for its side effect of making sure the slots exist. It gives null only if LCC
    // 0 is still missing after being added.
    COBS *site = COBS::getInstance();
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    std::shared_ptr<LCC> lcc = site->getLCC(0);
    if (!lcc)
        return nullptr;
    if (!lcc->getTransponder(0))
        lcc->addTransponder(0, Transponder::unknownName);
    return lcc->getTransponder(0);
}

} // namespace

// Ignored while a COBS load runs. A configuration already loaded is closed first, so a new one
// never mixes with the old.
void TFormMain::ActionFileOpenConfigurationExecute()
{
    if (m_cobsLoading)
        return;
    if (m_serialConfigLoaded || m_ipConfigLoaded)
        ActionFileCloseConfigurationExecute();
    const int m = mode();
    FileDialogRequest request;
    request.title = "Open Configuration File";
    request.folder = startFolder("Data/Conf");
    // The mode picks the file type. The IP modes offer .ip only, the transponder, 5-byte monitor
    // and script modes offer .cfg only, and any other mode offers both.
    if (m == modeIp || m == modeMonitorIp || m == modeIpScript) {
        request.fileName = "*.ip";
        request.filter = ipFilter;
    } else if (m == modeTpr || m == modeMonitor5Byte || m == modeScript) {
        request.fileName = "*.cfg";
        request.filter = cfgFilter;
    } else {
        request.fileName = "*.cfg; *.ip";
        request.filter = bothFilters;
    }
    const std::string file = m_fileDialog ? m_fileDialog(request) : std::string();
    if (!file.empty())
        LoadTesterConfiguration(file);

    // The follow-up runs even when the dialog was cancelled. With the signal blocked, selecting
    // index 0 emits nothing, so the explicit ComboBoxIPChange runs the handler exactly once. It
    // runs even when the index was already 0.
    if (m == modeIp || m == modeIpScript || (m == modeOff && m_ipConfigLoaded)) {
        RebuildIpStationList();
        if (ComboBoxIP->count() > 0) {
            const QSignalBlocker quiet(ComboBoxIP);
            ComboBoxIP->setCurrentIndex(0);
        }
        ComboBoxIPChange();
    } else if (m == modeTpr || m == modeMonitor5Byte || m == modeScript ||
               (m == modeOff && m_serialConfigLoaded)) {
        // Serial modes start from device address 1 through the same path a user change takes.
        iIntegerOutputOctAddressChangeUser(1);
    }
    UpdateControls();
}

void TFormMain::LoadTesterConfiguration(const std::string &fileName)
{
    testerTransponder();
    // The extension is compared exactly, so only a lower-case ".ip" counts as an IP file.
    const bool ip = fs::path(fileName).extension().string() == ".ip";
    if (ip && ipLink())
        removeAllIpStations();
    // The reader opens the file itself, and says so when it cannot.
    CsvParser parser(fileName, ';', ',');
    std::string message;
    COBS *site = COBS::getInstance();
    // The line counter is reset so that a failure reports the line within this file.
    site->setLineNumber(0);
    const bool loaded = site->loadConfiguration(parser, message, ip);
    if (!loaded) {
        showBox(withLine("Tester configuration file failed to load.\r\n\r\nFile: %s\r\nError Code: (003) %s",
                         fileNameOf(fileName), message, site->getLineNumber()),
                static_cast<int>(MessageBox::Icon::Error));
        // The tester configuration goes; a site loaded into LCC 0 stays.
        if (std::shared_ptr<LCC> lcc = site->getLCC(0))
            lcc->removeTransponder(0);
    }
    // After the load, at most one of the two loaded flags is true, and on failure both are false.
    // Any earlier unsaved change is forgotten.
    m_configName = loaded ? fileNameOf(fileName) : notConfigured;
    m_ipConfigLoaded = ip && loaded;
    m_serialConfigLoaded = !ip && loaded;
    m_configChanged = false;
    UpdateStatusBar();
}

void TFormMain::SaveTesterConfiguration(const std::string &fileName)
{
    if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0))
        if (std::shared_ptr<Transponder> tpr = lcc->getTransponder(0)) {
            // On a failed write the name and m_configSaved are left as they were.
            std::string message;
            if (!tpr->saveConfiguration(fileName, message)) {
                // Not written is not saved: the exit question still asks.
                showBox(
                    withLine(
                        "Tester configuration file failed to save.\r\n\r\nFile: %s\r\nError Code: (003) %s",
                        fileNameOf(fileName), message, 0),
                    static_cast<int>(MessageBox::Icon::Error));
                return;
            }
        }
    m_configName = fileNameOf(fileName);
    UpdateStatusBar();
    m_configSaved = true;
}

// Returns true when the window may close. A configuration that was saved, or never changed, only
// needs the plain exit question.
bool TFormMain::ConfirmExit()
{
    if (m_configSaved || !m_configChanged)
        return m_services.boxes->confirm("Are you sure you want to exit?");
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(QtMessageBox::confirmCaption),
                    QStringLiteral("Save current configuration?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    const int answer = box.exec();
    // No exits without saving. Any answer but Yes or No, such as Cancel or Escape, keeps the
    // window open.
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    // The file type follows the mode before the current one. A missing mode machine gives .cfg.
    const bool ip = m_modes && m_modes->previousMode() == modeIp;
    FileDialogRequest request;
    request.title = "Save Configuration File";
    request.folder = startFolder("Data/Conf");
    request.fileName = ip ? "*.ip" : "*.cfg";
    request.filter = ip ? ipFilter : cfgFilter;
    request.defaultExtension = "cfg";
    request.save = true;
    const std::string file = m_fileDialog ? m_fileDialog(request) : std::string();
    // Cancelling the save dialog keeps the window open.
    if (file.empty())
        return false;
    // m_configSaved was false to reach here, so the value returned says whether this save got
    // through.
    SaveTesterConfiguration(file);
    // A file that could not be written keeps the window open.
    return m_configSaved;
}

void TFormMain::ActionFileSaveConfigurationExecute()
{
    if (m_cobsLoading)
        return;
    const int m = mode();
    // The chosen pattern and filter are kept in members. Any mode other than these three reuses
    // what the last save in one of them set.
    if (m == modeIp) {
        m_saveConfigPattern = "*.ip";
        m_saveConfigFilter = ipFilter;
    } else if (m == modeTpr || m == modeLcc) {
        m_saveConfigPattern = "*.cfg";
        m_saveConfigFilter = cfgFilter;
    }
    FileDialogRequest request;
    request.title = "Save Configuration File";
    request.folder = startFolder("Data/Conf");
    request.fileName = m_saveConfigPattern;
    request.filter = m_saveConfigFilter;
    request.defaultExtension = "cfg";
    request.save = true;
    const std::string file = m_fileDialog ? m_fileDialog(request) : std::string();
    if (!file.empty())
        SaveTesterConfiguration(file);
    UpdateControls();
}

// Every IP station is disconnected, stopped and forgotten.
void TFormMain::removeAllIpStations()
{
    // The names are copied out first, so the walk over m_ownedStations is finished before any
    // removeIpStation call runs.
    std::vector<std::string> names;
    for (const auto &[name, station] : m_ownedStations)
        names.push_back(name);
    for (const std::string &name : names)
        removeIpStation(name);
    m_ipStations->clear();
}

// The tester configuration and the site data share the site model: whenever it is emptied (or
// replaced by a new site), what each of them kept about it is cleared with it.
void TFormMain::dropTesterConfiguration()
{
    // Each branch clears only what its own kind of configuration set up, and both may run.
    if (m_serialConfigLoaded) {
        m_serialConfigLoaded = false;
        ApplyDeviceAddress(true);
    }
    if (m_ipConfigLoaded) {
        m_ipConfigLoaded = false;
        {
            // The list is emptied without signals, the stations go, and then the change handler
            // runs once on the empty list.
            const QSignalBlocker quiet(ComboBoxIP);
            ComboBoxIP->clear();
        }
        removeAllIpStations();
        ComboBoxIPChange();
        m_ipStation = "UNKNOWN";
    }
    m_configChanged = false;
    m_configName = notConfigured;
}

void TFormMain::ActionFileCloseConfigurationExecute()
{
    // Nothing happens while a load runs or when the site refuses to close. Otherwise the site data
    // goes too, because it shares the closed model.
    if (m_cobsLoading || !COBS::getInstance()->close())
        return;
    dropTesterConfiguration();
    if (m_cobsLoaded)
        dropSiteData();
    UpdateControls();
}

// ---------------------------------------------------------------------------------------------
// COBS site data

void TFormMain::dropSiteData()
{
    // Everything tied to the loaded site is reset, and the transponder list is filled again from
    // the emptied model.
    m_cobsLoaded = false;
    m_configName = notConfigured;
    if (m_services.transponders)
        m_services.transponders->setCobsDataLoaded(false);
    m_tprAddresses.clear();
    m_tprAddress = 0;
    m_lccNumber = 0;
    if (FormStatus)
        FormStatus->ResetDisplay();
    FillTransponderList();
}

void TFormMain::ActionFileCloseLCCDataExecute()
{
    if (m_cobsLoading || !COBS::getInstance()->close())
        return;
    // Site data first, then the tester configuration, whose transponder lived in the same model.
    dropSiteData();
    // The tester configuration went with the site.
    dropTesterConfiguration();
    UpdateControls();
}

bool TFormMain::LoadCobsDataFile(const std::string &fileName, const std::string &extension)
{
    COBS *site = COBS::getInstance();
    // Site data files are split on '!', unlike the tester configuration's ';'.
    CsvParser parser(fileName, '!', ',');
    std::string message;
    bool loaded = false;
    site->setLineNumber(0);
    {
        // The loaders run here, on the GUI thread; their progress lets the window handle its
        // messages (the progress window and its Abort among them).
        Signaller::setMessagePump([] { QCoreApplication::processEvents(); });
        // The extension picks the loader. Any other extension fails with "unknown data file"
        // without reading.
        if (extension == ".dat")
            loaded = site->loadSiteDataFile(parser, message);
        else if (extension == ".sig")
            loaded = site->loadSignalDeviceFile(parser, message);
        else if (extension == ".mss")
            loaded = site->loadMessageDeviceFile(parser, message);
        else
            message = "unknown data file";
        // The pump is removed once the loader returns, so later Signaller progress no longer
        // processes events.
        Signaller::setMessagePump(nullptr);
    }
    if (!loaded) {
        if (FormCobsProgress->isVisible())
            FormCobsProgress->close();
        // An aborted load gets no error box, because the manager asked for it. Either way the
        // partial load is discarded and the site closed.
        if (!site->isAborted())
            showBox(withLine("COBS Data files failed to load.\r\n\r\nFile: %s\r\nError Code: (003) %s",
                             fileNameOf(fileName), message, site->getLineNumber()),
                    static_cast<int>(MessageBox::Icon::Error));
        site->discardSiteLoad();
        site->close();
    }
    return loaded;
}

void TFormMain::ActionFileOpenLCCDataExecute()
{
    // A second load cannot start from the progress window's event processing while one runs.
    if (m_cobsLoading)
        return;
    if (m_cobsLoaded) {
        // With data loaded, the user must agree to lose it, and the old site is closed first.
        // Otherwise the import notice must be accepted.
        if (!m_services.boxes->confirmWarning("Existing COBS data will be overwritten. \n\r\n\r"
                                              "Do you want to continue?"))
            return;
        ActionFileCloseLCCDataExecute();
    } else if (!m_services.boxes->confirmWarning("The matrix and message components of MS3 and MS4 \n\r"
                                                 "types will be imported as two separate signs.\n\r\n\r"
                                                 "Do you want to continue?")) {
        return;
    }
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    catalogue->setTesterCatalogueSelected(false);
    m_configName = notConfigured;

    // The window stays locked for the whole chain: only the progress window answers.
    m_cobsLoading = true;
    // Only actions that were enabled are switched off and remembered. Those already disabled stay
    // disabled when the rest come back.
    QList<QAction *> disabled;
    // A tool bar's widget action stands for a button that follows an action of its own, which this
    // sweep takes: switched itself, it would leave the button live on the way back.
    for (QAction *a : findChildren<QAction *>())
        if (a->isEnabled() && !qobject_cast<QWidgetAction *>(a)) {
            a->setEnabled(false);
            disabled << a;
        }
    // The central widget and menu bar are locked too, so neither widgets nor menus react during
    // the load.
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    COBS *site = COBS::getInstance();
    // A flag left by an earlier abort is cleared before this load.
    site->setAborted(false);

    struct Step {
        const char *title;
        const char *pattern;
        const char *filter;
        const char *extension;
    };
    // The files are asked for in this fixed order. A cancel at any dialog stops the chain without
    // marking it failed.
    static constexpr Step steps[] = {
        {"Open Out Site Data File", "*.dat", "DataFiles (*.dat)|*.dat", ".dat"},
        {"Open Signal Device Data File", "*.sig", "DataFiles (*.sig)|*.sig", ".sig"},
        {"Open Message Device Data File", "*.mss", "DataFiles (*.mss)|*.mss", ".mss"},
    };
    std::string names;
    int loaded = 0;
    bool failed = false;
    for (const Step &step : steps) {
        FileDialogRequest request;
        request.title = step.title;
        request.folder = startFolder("Data");
        request.fileName = step.pattern;
        request.filter = step.filter;
        const std::string file = m_fileDialog ? m_fileDialog(request) : std::string();
        if (file.empty())
            break;
        if (!LoadCobsDataFile(file, step.extension)) {
            failed = true;
            break;
        }
        // The file names are joined by spaces, for example "a.dat b.sig c.mss", and become the
        // shown configuration name.
        names += (names.empty() ? "" : " ") + fileNameOf(file);
        ++loaded;
    }
    // The commit is tried only when all three files loaded. Anything less, even a cancel at the
    // first dialog, discards the load, clears the site catalogue and resets the site.
    const bool all = loaded == 3 && site->commitSiteLoad();
    if (!all) {
        site->discardSiteLoad();
        catalogue->clearSiteCatalogue();
        site->reset();
    }
    // The window is unlocked in reverse order, and m_cobsLoading is cleared last.
    if (FormCobsProgress->isVisible())
        FormCobsProgress->close();
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
    for (QAction *a : disabled)
        a->setEnabled(true);
    m_cobsLoading = false;

    // A new site replaces the whole model, and a failed file closed it: the tester configuration
    // went with it either way.
    if (all || failed)
        dropTesterConfiguration();
    m_cobsLoaded = all;
    m_configName = all ? names : notConfigured;
    if (m_services.transponders)
        m_services.transponders->setCobsDataLoaded(m_cobsLoaded);
    UpdateControls();
}

void TFormMain::OnCobsLoadProgress(intptr_t percent, intptr_t)
{
    // Only a load that runs shows its progress: a late notice must not open the window again.
    if (!m_cobsLoading)
        return;
    std::string caption;
    std::string status;
    COBS::getInstance()->getProgressTexts(caption, status);
    const int p = static_cast<int>(percent);
    FormCobsProgress->SetProgress(caption, status, false, p);
    // A notice at 100 percent updates the window but never opens it.
    if (!FormCobsProgress->isVisible() && p < 100)
        FormCobsProgress->show();
}

void TFormMain::OnCobsLoadAbort(intptr_t, intptr_t)
{
    // LoadCobsDataFile reads this flag through isAborted and skips its error box when it is set.
    COBS::getInstance()->setAborted(true);
    if (FormCobsProgress->isVisible())
        FormCobsProgress->close();
}

// ---------------------------------------------------------------------------------------------
// Help files and tools

// The desktop's program for the type shows the folder and the documents; when none was started
// (none for the type, or it cannot be started) a box says why at once. A box with an error code
// ends with it: the reason stands on the line before.
void TFormMain::ExploreLogFolder1Click()
{
    const std::string folder = platform::programFolder();
    // An empty tail makes the box the head followed by the opener's reason.
    openDocument(folder, "file manager",
                 "The program's folder cannot be shown.\r\n\r\nFolder: " + folder + "\r\n", std::string());
}

void TFormMain::ReadMe1Click()
{
    const std::string readme = platform::programPath("Readme.txt");
    const std::string head = "Tester readme file not found or failed to load.\r\n\r\nFile: Readme.txt\r\n";
    const std::string code = "Error Code: (004)";
    std::error_code error;
    // A missing readme is reported at once with the code. The error_code overload keeps the check
    // from throwing.
    if (!fs::is_regular_file(readme, error)) {
        showBox(head + code, static_cast<int>(MessageBox::Icon::Error));
        return;
    }
    // A readme that is there but cannot be opened fails to load as much as a missing one.
    openDocument(readme, "text viewer", head, "\r\n" + code);
}

void TFormMain::ActionUserManualExecute()
{
    // The manual is looked for under Docs in the program's folder.
    const std::string manual = platform::programPath(std::string("Docs/") + userManualFile);
    const std::string head = std::string("Tester user manual not found or failed to open.\r\n\r\nFile: ") +
                             userManualFile + "\r\n";
    const std::string code = "Error Code: (005)";
    std::error_code error;
    if (!fs::is_regular_file(manual, error)) {
        showBox(head + code, static_cast<int>(MessageBox::Icon::Error));
        return;
    }
    openDocument(manual, "PDF viewer", head, "\r\n" + code);
}

void TFormMain::openDocument(const std::string &path, const std::string &kind, const std::string &head,
                             const std::string &tail)
{
    // Nothing is shown when no opener was set.
    if (!m_openDocument)
        return;
    // head and tail are captured by value, so the callback still has them after this call returns.
    // Once m_destroyed is set, no box is shown.
    m_openDocument(path, kind, [this, head, tail](const std::string &reason) {
        if (!m_destroyed)
            showBox(head + reason + tail, static_cast<int>(MessageBox::Icon::Error));
    });
}

void TFormMain::ActionPellvaneExecute()
{
    // The program is started with the program's folder as its working folder. The box appears when
    // no starter was set or when the start fails.
    if (m_startProgram && m_startProgram(platform::programPath("FIFO/pellvane"), platform::programFolder()))
        return;
    showBox(
        "Pellvane Executable file not found or failed to open.\r\n\r\nFile: pellvane\r\nError Code: (005)",
        static_cast<int>(MessageBox::Icon::Error));
}
