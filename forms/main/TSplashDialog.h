#pragma once
#include <QDialog>

class QLabel;
class Meter;

// The start-up window: title, version, the current step and a meter. The main window drives it.
class TSplashDialog : public QDialog {
public:
    static constexpr int clientWidth = 493;
    static constexpr int clientHeight = 117;

    explicit TSplashDialog(QWidget *parent = nullptr);

    QLabel *VersionLabel;
    QLabel *LabelStatus;
    Meter *OvcMeterPercent;
};
