#pragma once
#include "forms/settings/SettingsDialogSupport.h"

#include <QDialog>

#include <array>

class DialogKeys;
class MessageBox;
class QPushButton;
class SettingsNumberField;
class Spinner;

// "Timing Configuration": the twenty values of the timing settings, each in a field held within its
// range. OK stores every value and writes the settings file.
class TFormTimingConfig : public QDialog {
public:
    static constexpr int fieldCount = 20;

    // Without boxes the dialog shows Qt boxes of its own.
    explicit TFormTimingConfig(QWidget *parent = nullptr, MessageBox *boxes = nullptr);

    void FormShow();
    void OKBtnClick();

    // In the order of the keys F2..F11, A..J.
    std::array<SettingsNumberField *, fieldCount> fields{};
    std::array<Spinner *, fieldCount> spinners{};
    SettingsNumberField *iIntegerOutputRetries;
    SettingsNumberField *iIntegerOutputSerialReplyTimeout;
    SettingsNumberField *iIntegerOutputInterCharTimeout;
    SettingsNumberField *iIntegerOutputKeepAliveTimeout;
    SettingsNumberField *iIntegerOutputFastPollInter;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SettingsBoxes m_boxes;
};
