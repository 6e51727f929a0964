#pragma once
#include "platform/CommProperties.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QTabWidget;
class QWidget;
class StringGrid;

// "System Information": the build, the operating system, the stopwatch's resolution and what each
// serial port 1 to 255 can do. The ports are examined once, when the window is made.
class TFormSystemInfo : public QDialog {
public:
    static constexpr int clientWidth = 555;
    static constexpr int clientHeight = 436;
    static constexpr int portCount = 255;
    static constexpr int gridRows = 12;
    // Value columns the grid has at least; a longer list adds columns.
    static constexpr int minimumValueColumns = 3;

    // One port as it was examined: its device path and, when the kernel shows hardware there, what
    // it can do.
    struct PortRecord {
        std::string path;
        std::optional<platform::CommProperties> properties;
    };
    using PortExaminer = std::function<PortRecord(int port)>;

    // Without an examiner, port n is the settings' device path of COM<n>, examined in /sys.
    explicit TFormSystemInfo(QWidget *parent = nullptr, PortExaminer examine = {});

    void FormShow();
    void ComboBoxPortChange();
    void TabSheetSerialDriversEnter();
    void ShowPort(int port);

    QTabWidget *PageControl = nullptr;
    QWidget *TabSheetAbout = nullptr;
    QWidget *TabSheetSerialDrivers = nullptr;
    QLabel *LabelVersion = nullptr;
    QLabel *LabelBuildTimestamp = nullptr;
    QLabel *LabelOSVersion = nullptr;
    QLabel *LabelTimer = nullptr;
    QComboBox *ComboBoxPort = nullptr;
    QLabel *LabelCom = nullptr;
    StringGrid *StringGridComms = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildAboutPage();
    void buildPortsPage();

    std::array<PortRecord, portCount> m_ports;
};
