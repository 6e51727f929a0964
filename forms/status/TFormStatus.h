#pragma once
#include "configuration/StatusView.h"
#include "forms/status/StatusTables.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DynamicEMI;
class DynamicEMI94xx;
class DynamicEMS;
class DynamicMS3;
class DynamicMS3Int;
class DynamicMS3Normal;
class DynamicMS4;
class DynamicMS4Int;
class DynamicMS4Normal;
class DynamicVMS;
class DynamicVMSCIE;
class DynamicVMSMM;
class DynamicVMSSET;
class IntegerField;
class LCC;
class Lamp;
class MessageBox;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class Spinner;
class StringGrid;
class TAspectLookup;
class TBS4730LookUp;
class TEMI94xxMimic;
class TEMIMimic;
class TEMSMimic;
class TMS3IntMimic;
class TMS3Mimic;
class TMS4FontLookUp;
class TMS4IntMimic;
class TMS4Mimic;
class TPictogramLookup;
class TVMSMimic;

// The device status window: everything the tester knows about one device at a time (its
// configuration, last SET command or multi-message, status reply, results, broadcasts and the
// last message of every code), or in the LCC modes the tree of the LCC's transponders and
// devices. It only reads the site and device models and sends nothing. The decisions it takes
// live in statusTables and ms4message; the window shows their answers. Controls keep their
// original names as object names, so tests find them with edit()/lamp()/grid().
class TFormStatus : public QWidget, public StatusView {
public:
    // The sign panels, in the order the window tests the classes.
    enum Panel { pnEmi, pnEms, pnVms, pnMs3, pnMs4, pnMs3Int, pnMs4Int, pnEmi94xx, panelCount };

    TFormStatus(QWidget *owner, const TMS4FontLookUp *ms4Font, const TPictogramLookup *smallPictograms,
                const TPictogramLookup *largePictograms, const TBS4730LookUp *bs4730,
                const TAspectLookup *aspects, MessageBox *boxes);
    ~TFormStatus() override;

    // The lookups the pictures draw from (the main window loads them at start-up).
    void SetLookups(const TMS4FontLookUp *ms4Font, const TPictogramLookup *smallPictograms,
                    const TPictogramLookup *largePictograms, const TBS4730LookUp *bs4730,
                    const TAspectLookup *aspects);

    // A device or configured sign as one of its classes, or null.
    template <class T, class From> static const T *as(const From *object)
    {
        return dynamic_cast<const T *>(object);
    }

    // The entry points of the main window and the site model.
    void SetMode(int mode);
    void SetAddress(uint8_t address);
    void SetIpAddress(const std::string &name);
    void SetLccSelection(uint8_t selectedTransponder, const uint8_t *polledAddresses, uint8_t lccNumber,
                         int count);
    void ResetDisplay() override;
    // A device changed. The window shows changes at most once per refreshIntervalMs: the first at
    // once, those that follow within the interval together at its end, each once, so a device that
    // reports faster than anyone can read costs the window no more than its own rate.
    static constexpr int refreshIntervalMs = 100;
    void UpdateMessage(uint8_t address, int controlCode);
    void UpdateIpMessage(const std::string &name, int controlCode);
    // Shows the changes held back by the rate now (the window's timer does it otherwise).
    void ApplyPendingRefreshes();
    bool HasPendingRefreshes() const { return !m_pendingRefreshes.empty(); }
    void UpdateStaticData(const StaticSign *sign) override;
    void UpdateDynamicData(const DynamicSign *sign) override;
    void UpdateMessageGrid(const Transponder *transponder) override;
    void UpdateLcc(const LCC *lcc);
    void RefreshView();

    // The result grids, one per kind; the device must be the one on display.
    void UpdateEmiResults(const DynamicEMI *device);
    void UpdateEmsResults(const DynamicEMS *device);
    void UpdateVmsResults(const DynamicVMS *device);
    void UpdateMs3Results(const DynamicMS3Normal *device);
    void UpdateMs3IntResults(const DynamicMS3Int *device);
    void UpdateMs4Results(const DynamicMS4Normal *device);
    void UpdateMs4IntResults(const DynamicMS4Int *device);
    void UpdateEmi94xxResults(const DynamicEMI94xx *device);

    // Broadcasts and device modification.
    void UpdateLuminance();
    void UpdateFlasherSync();
    void UpdateIpLuminance(const std::string &name);
    void UpdateIpFlasherSync(const std::string &name);
    void UpdateDeviceModification(uint8_t address);
    void UpdateDeviceModification(const std::string &name);

    // The LCC tree.
    void BuildLccTree(const LCC *lcc);
    void UpdateTransponderNodes(const Transponder *transponder);

    // The address controls and radio buttons, as the user works them.
    void iIntegerOutputOctAddressChangeUser(int value);
    void iIntegerOutputOctAddressKeyDown(int step);
    void OvcSpinnerAddressClick(int step);
    void ComboBoxIPAddressChange();
    void RadioButtonMsgListClick();
    void RadioButtonSignInfoClick();
    void AddAlwaysOnTopItem();
    void ToggleAlwaysOnTop();
    bool alwaysOnTop() const { return m_alwaysOnTop; }

    // What the tests and the gallery read.
    QLineEdit *edit(const char *name) const;
    Lamp *lamp(const char *name) const;
    QLabel *label(const char *name) const;
    StringGrid *grid(const char *name) const;
    // The result pictures of a grid cell (ImageListResult indexes).
    std::vector<int> pictures(const char *grid, int row, int column) const;
    QWidget *panel(Panel which) const { return m_panels[which]; }
    QWidget *PanelMsg = nullptr;
    QWidget *PanelCobsTpr = nullptr;
    QTreeWidget *TreeViewLCCTpr = nullptr;
    QLabel *StaticTextType = nullptr;
    QLabel *StaticTextIPPort = nullptr;
    QLabel *StaticTextHexAddress = nullptr;
    QLabel *LabelAddress = nullptr;
    IntegerField *iIntegerOutputOctAddress = nullptr;
    Spinner *OvcSpinnerAddress = nullptr;
    QComboBox *ComboBoxIPAddress = nullptr;
    Lamp *iLedRoundConnectivity = nullptr;
    QLabel *LabelConnectivity = nullptr;
    QRadioButton *RadioButtonMsgList = nullptr;
    QRadioButton *RadioButtonSignInfo = nullptr;
    TEMIMimic *EMIMimicSet = nullptr;
    TEMIMimic *EMIMimicStatus = nullptr;
    TEMSMimic *EMSMimic = nullptr;
    TVMSMimic *VMSMimicSet = nullptr;
    TVMSMimic *VMSMimicStatus = nullptr;
    TMS3Mimic *MS3MimicSet = nullptr;
    TMS3IntMimic *MS3IntMimicSet = nullptr;
    TMS4Mimic *MS4MimicSet = nullptr;
    TMS4IntMimic *MS4IntMimicSet = nullptr;
    TEMI94xxMimic *EMI94xxMimicSet = nullptr;
    TEMI94xxMimic *EMI94xxMimicStatus = nullptr;
    int m_mode = 11;
    int m_previousMode = 11;
    uint8_t m_address = 0;
    std::string m_name;
    statusTables::ViewFlags m_view;
    std::array<int, 2> m_companionAddresses{};
    std::array<std::string, 2> m_companionNames{};
    int m_test2Stages = 0;
    int m_textLines = 0;
    int m_charsPerLine = 0;
    uint8_t m_lccNumber = 0;
    uint8_t m_selectedTransponder = 0;
    std::vector<uint8_t> m_polled;
    // The tree node of a transponder, and of a device by (transponder, device address).
    std::map<uint8_t, QTreeWidgetItem *> m_transponderNodes;
    std::map<std::pair<uint8_t, uint8_t>, QTreeWidgetItem *> signID;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Transponder 0 of LCC 0, where the devices of the serial and IP views live; null when missing.
    static std::shared_ptr<Transponder> transponderZero();

    // Construction, one part each.
    void buildPanels(QWidget *area);
    void buildMessagePage(QWidget *area);
    void buildTreePage(QWidget *area);
    // The message page's grids take exactly the room of their rows and columns.
    void fitMessageGrids();
    void buildAddressStrip(QWidget *strip);
    QWidget *buildBroadcastGroup(Panel which, const char *prefix, QWidget *parent);

    // Which device is on display.
    bool onDisplay(uint8_t address, const std::string &name) const;
    bool resultOnDisplay(const DynamicSign *device) const;
    void ShowSignPanel(const StaticSign *sign);
    void InitMessageGrids();
    void FillIpAddressCombo();
    void showAddressControls();
    void refreshDeviceView();
    void refreshLccView();
    template <class Key>
    void applyRefreshes(const std::vector<statusTables::Refresh> &refreshes, const Key &key);
    // A device change held back by the rate: a serial address or an IP name, and its code.
    struct PendingRefresh {
        bool ip = false;
        uint8_t address = 0;
        std::string name;
        int controlCode = 0;
        bool operator==(const PendingRefresh &) const = default;
    };
    // True when the change waits for the end of the interval; false when it is to be shown now.
    bool holdBack(const PendingRefresh &refresh);
    void showMessage(uint8_t address, int controlCode);
    void showIpMessage(const std::string &name, int controlCode);
    void dropPendingRefreshes();

    // Configuration and SET COMMAND.
    void showConfiguration(const StaticSign *sign);
    void UpdateSetCommand(uint8_t address);
    void UpdateSetCommand(const std::string &name);
    void UpdateSetCommand(const DynamicSign *device);
    void showEmiSet(const DynamicEMI *device);
    void showVmsSet(const DynamicVMS *device, int face, bool lanterns, const std::string &faceText,
                    const std::string &lanternText);
    void showMs3Set(const DynamicMS3Normal *device);
    void showMs4Set(const DynamicMS4Normal *device);
    template <class Device, class Picture>
    void showIntelligentSet(const Device *device, Panel which, Picture *picture);
    template <class Device, class Picture>
    void countDownStep(const Device *device, Panel which, Picture *picture, bool delayCheck);
    std::string indicatorMnemonic(const DynamicSign *device) const;

    // STATUS REPLY.
    void UpdateStatusReply(uint8_t address);
    void UpdateStatusReply(const std::string &name);
    void UpdateStatusReply(const DynamicSign *device);
    void showEmiStatus(const DynamicEMI *device);
    void showEmsStatus(const DynamicEMS *device);
    void showVmsStatus(const DynamicVMS *device);
    template <class Device> void showNormalStatus(const Device *device, const char *prefix);
    template <class Device> void showIntegratedStatus(const Device *device, const char *prefix);
    void showEmi94xxStatus(const DynamicEMI94xx *device);
    template <class Device> void showTextPartStatus(const Device *device, const char *prefix);

    // Multi-message.
    void UpdateMultiMessage(uint8_t address);
    void UpdateMultiMessage(const std::string &name);
    void ShowMultiMessage(const DynamicSign *device);
    void ShowEmsMultiMessage(const DynamicEMS *device);
    void ShowVmsMultiMessage(const DynamicVMSMM *device);
    void ShowMs3MultiMessage(const DynamicMS3Normal *device);
    void ShowMs3IntMultiMessage(const DynamicMS3Int *device);
    void ShowMs4MultiMessage(const DynamicMS4Normal *device);
    void ShowMs4IntMultiMessage(const DynamicMS4Int *device);
    void ShowMs4Message(const DynamicMS4 *device, TMS4Mimic *picture, bool emiActive);
    template <class Device> void showCrcs(const Device *device, const char *received, const char *calculated);
    void showMessageLines(const std::string &text,
                          const std::function<void(int, const std::string &)> &setLine);

    // Broadcasts and device modification.
    void ShowDeviceModification(const DynamicSign *device);
    void writeBroadcast(int column, const std::string &text, int panel);

    // Result grids.
    void matrixIndicatorGrid(const char *gridName, const std::string &mnemonic,
                             const std::function<int(int, const std::string &)> &setResult,
                             const std::function<int(const std::string &)> &testResult);
    void combinationGrid(const char *gridName, const std::string &mnemonic, const char *heaterTabs,
                         const std::function<std::string(int)> &aspectName,
                         const std::function<int(int)> &setResult, const std::function<int(int)> &testResult);
    void testStageGrid(const char *gridName, int currentStage,
                       const std::function<int(const std::string &)> &result,
                       const std::function<std::string(const std::string &)> &failures);
    void setPictures(const char *grid, int row, int column, std::vector<int> pictures);
    template <class Device>
    void twoPartResults(const Device *device, const char *stageGrid, const char *aspectGrid);

    // The LCC tree.
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const std::string &text, int picture);
    QTreeWidgetItem *addStatisticsNode(QTreeWidgetItem *parent, const char *noReply);
    void SetNodeStatus(QTreeWidgetItem *node, const std::string &text, int state);
    void setPicture(QTreeWidgetItem *node, int picture);
    void recomputeGroup(QTreeWidgetItem *group);
    void UpdateLccStatisticsNodes(uint64_t received, uint64_t transmitted, uint64_t noReply);
    void UpdateTransponderNode(const Transponder *transponder);
    void UpdateDeviceNode(const DynamicSign *device);
    void AddDeviceNodes(QTreeWidgetItem *node, const Transponder *transponder);
    void addDeviceGroups(const DynamicSign *device);
    void transponderExpanded(QTreeWidgetItem *node);
    void updateDeviceGroups(const DynamicSign *device);
    void UpdateFaultReportNodes(const Transponder *transponder);
    void UpdateStationStatusNodes(const Transponder *transponder);
    void writeStatistics(QTreeWidgetItem *statistics, uint64_t received, uint64_t transmitted,
                         uint64_t noReply);

    // A picture that refused: each distinct text is shown once, not once a second.
    void reportPictureFailure(const std::string &message);

    MessageBox *m_boxes;
    std::array<QWidget *, panelCount> m_panels{};
    std::map<std::string, std::map<std::pair<int, int>, std::vector<int>>> m_pictures;
    std::set<std::string> m_reportedFailures;
    QTreeWidgetItem *m_lccStatistics = nullptr;
    bool m_alwaysOnTop = true;
    QAction *m_alwaysOnTopItem = nullptr;
    bool m_connected = false;
    std::shared_ptr<StatusView> m_installed;
    std::vector<PendingRefresh> m_pendingRefreshes;
    QTimer m_refreshTimer;
    QElapsedTimer m_lastRefresh;
};
