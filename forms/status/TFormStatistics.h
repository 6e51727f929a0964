#pragma once
#include "modes/StatisticsWindowState.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class IntegerField;
class MessageBox;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class Spinner;
class StringGrid;

// The statistics window: the counters of the selected device beside the totals, one grid per page.
// The main window owns it for the whole run and tells it the mode and the selected device; every
// decision (pages, device, rows) is StatisticsWindowState's, the window only shows the answers.
class TFormStatistics : public QWidget {
public:
    using Page = StatisticsWindowState::Page;

    static constexpr int clientWidth = 530;
    static constexpr int clientHeight = 640;
    static constexpr int timerIntervalMs = 1000;
    static constexpr const char *resetQuestion =
        "This will reset all statistics values.\n\nAre you sure you want to continue?";

    // The boxes answer the reset question (tests script them).
    explicit TFormStatistics(MessageBox *boxes, QWidget *parent = nullptr);

    void AddAlwaysOnTopItem();
    void SetMode(int mode);
    void SetLCCNumber(uint8_t number);
    void SetAddress(uint8_t address);
    void SetIPAddress(const std::string &name);
    void ResetStatistics();

    // Handlers.
    void FormShow();
    // True when the key was the window's (Esc, or Left/Right changing the page).
    bool FormKeyDown(int key);
    void StatTimerTimer();
    void ActionResetStatisticsExecute();
    void ActionUpdateStatisticsExecute();
    void ActionCopytoClipboardExecute();
    void OvcSpinnerAddressClick(int step);
    void iIntegerOutputOctAddressChangeUser(int value);
    void ComboBoxIPAddressChange();
    // Enter released on a grid (its current row) or a mouse button released over a row.
    void GridRowReleased(int page, int row);
    void ToggleAlwaysOnTop();

    StatisticsWindowState &state() { return m_state; }

    // Controls the tests and the gallery look at.
    QTabWidget *PageControlStats = nullptr;
    std::array<StringGrid *, StatisticsWindowState::pageCount> m_grids{};
    QMenu *PopupMenuStats = nullptr;
    QAction *ActionResetStatistics = nullptr;
    QAction *ActionUpdateStatistics = nullptr;
    QAction *ActionCopytoClipboard = nullptr;
    QAction *m_alwaysOnTopItem = nullptr;
    QLabel *LabelAddress = nullptr;
    IntegerField *iIntegerOutputOctAddress = nullptr;
    Spinner *OvcSpinnerAddress = nullptr;
    QLabel *StaticTextHexAddress = nullptr;
    QComboBox *ComboBoxIPAddress = nullptr;
    QLabel *StaticTextType = nullptr;
    QLabel *StaticTextIPPort = nullptr;
    QTimer StatTimer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildPages();
    void buildSelectionArea();
    void buildActions();
    void UpdateDisplay();
    void UpdateDeviceType();
    void FillIpDeviceList();
    void FillLccPages();
    void FillCommsPages();
    void FillDevicePages();
    void fillPage(int page);
    void showAddressing(bool ip);
    void setHexText(int value);

    MessageBox *m_boxes;
    StatisticsWindowState m_state;
};
