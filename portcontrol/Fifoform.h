#pragma once
#include "PortMessages.h"
#include "PortSettings.h"
#include "SerialPortTree.h"
#include "UartIoctl.h"

#include <QWidget>

#include <filesystem>
#include <set>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;
class QSlider;

// Pellvane's one window, "Port Control": the serial ports on the left, the selected port's FIFO or
// latency settings on the right. The reading, the value rules and the writing live in the plain
// C++ classes it holds; the window only shows them and passes the user's choices on.
class TFormPellvane : public QWidget {
public:
    // `root` is the folder under which sysfs and the device nodes are found ("/" in the program).
    TFormPellvane(std::filesystem::path root, UartIoctl &ioctl, PortMessages &messages,
                  QWidget *parent = nullptr);

    void FormShow();
    void ButtonEnumerateClick();
    void ListBox1Click();
    void CheckBoxUseFIFOBufferClick(bool checked);
    void TrackBarRxBufferChange(int position);
    void TrackBarTxBufferChange(int position);
    void ButtonSetClick();
    void ButtonCloseClick();

    QListWidget *ListBox1;
    QCheckBox *CheckBoxUseFIFOBuffer;
    QLabel *LabelRxBuffer;
    QLabel *Label3;
    QSlider *TrackBarRxBuffer;
    QLabel *LabelTxBuffer;
    QLabel *Label4;
    QSlider *TrackBarTxBuffer;
    QPushButton *ButtonEnumerate;
    QPushButton *ButtonSet;
    QPushButton *ButtonClose;
    // Why the settings kept for the ports' next starts are not used, or were not kept at a Set;
    // empty while they are.
    QLabel *LabelKeptSettings;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void enableSettings(bool enabled);
    void showRulesProblem();
    void showFifoLayout();
    void showUart();
    void showLatencyTimer();
    void showTransmitRow(bool visible);
    void setSlider(QSlider *slider, QLabel *label, PortSetting setting);
    void updateFifoSliders();
    PortSetting receiveSetting() const;

    SerialPortTree m_tree;
    UartIoctl &m_ioctl;
    PortMessages &m_messages;
    PortSettings m_settings;
    // The ports that a Set gave values their rule could not keep: until a Set leaves one at its rule's
    // values, it shows what it holds, not what the rule keeps.
    std::set<std::string> m_setForNow;
    bool m_shown = false;
};
