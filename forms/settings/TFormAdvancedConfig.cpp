/*
 * Builds and runs the performance dialog: a timer resolution field with a spinner, and four
 * drop-down lists for the priority class and three thread priorities. Every time the dialog is
 * shown it loads them from the Configuration singleton, so whatever a cancelled run changed is
 * shown again as stored. The settingsChoices tables map each list index to a stored value and
 * back. OK commits the typed timer value, stores all five settings, saves the file and closes the
 * dialog even when the save fails, once its error box has been shown.
 */
#include "forms/settings/TFormAdvancedConfig.h"

#include "core/settings/Configuration.h"
#include "core/settings/SettingsChoices.h"
#include "forms/common/DialogKeys.h"
#include "forms/settings/SettingsDialogSupport.h"
#include "widgets/Spinner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sc = settingsChoices;

// m_boxes gets this dialog as the owner of its own boxes when none are passed in.
TFormAdvancedConfig::TFormAdvancedConfig(QWidget *parent, MessageBox *boxes)
    : QDialog(parent), m_boxes(boxes, this)
{
    setWindowTitle(QStringLiteral("Performance Configuration"));
    useSettingsFont(this);
    LabelWarning =
        new QLabel(QStringLiteral("Warning:  Changing thread priorities can seriously effect system "
                                  "performance.  Please do NOT change these settings unless instructed."),
                   this);
    LabelWarning->setWordWrap(true);
    LabelWarning->setStyleSheet(QStringLiteral("color: red;"));
    // Digits 0 leaves the digit count open; the range alone bounds the value.
    iIntegerOutputTimerRes = new SettingsNumberField(sc::minTimerResolution, sc::maxTimerResolution, 0, this);
    // The rule replaces the plain ±1 step; its result is still clamped to the range.
    iIntegerOutputTimerRes->stepRule = sc::stepTimerResolution;
    iIntegerOutputTimerRes->setFixedWidth(80);
    OvcSpinnerTimerRes = new Spinner(this);
    attachSpinner(OvcSpinnerTimerRes, iIntegerOutputTimerRes);
    ComboBoxAppClass = settingsList(sc::priorityClasses().entries, this);
    ComboBoxAppPriority = settingsList(sc::threadPriorities().entries, this);
    // The three thread lists share one table, so a given index stands for the same priority in
    // each.
    ComboBoxScriptPriority = settingsList(sc::threadPriorities().entries, this);
    ComboBoxCommsPriority = settingsList(sc::threadPriorities().entries, this);
    addOkCancel(this, OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });

    auto *timer = new QHBoxLayout;
    timer->addWidget(iIntegerOutputTimerRes);
    timer->addWidget(OvcSpinnerTimerRes);
    timer->addStretch();
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("F2  Timer Resolution:")), 0, 0);
    grid->addLayout(timer, 0, 1);
    // This order sets both the grid rows 1 to 4 and the keys F3 to F6 below; reordering it changes
    // both.
    const std::pair<const char *, QComboBox *> lists[] = {
        {"F3  Application Priority Class:", ComboBoxAppClass},
        {"F4  Application Thread Priority:", ComboBoxAppPriority},
        {"F5  Script Processor Thread Priority:", ComboBoxScriptPriority},
        {"F6  Comms Driver Thread Priority:", ComboBoxCommsPriority},
    };
    int row = 1;
    for (const auto &[label, list] : lists) {
        grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        grid->addWidget(list, row++, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelWarning);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    keys = new DialogKeys(this);
    // The timer field takes F2 with an empty third argument, while the lists are bound with two.
    keys->bind(Qt::Key_F2, iIntegerOutputTimerRes, [] {});
    // Counting up works because the Qt key codes F3 to F6 are consecutive.
    int key = Qt::Key_F3;
    for (const auto &[label, list] : lists)
        keys->bind(key++, list);
    // Called after every child exists, so its filter covers them all.
    enterPressesOk(this, OKBtn);
}

void TFormAdvancedConfig::showEvent(QShowEvent *event)
{
    // Loading comes before the base show, so the dialog appears with the stored values already in
    // place.
    FormShow();
    QDialog::showEvent(event);
}

void TFormAdvancedConfig::FormShow()
{
    const Configuration *settings = Configuration::getInstance();
    ComboBoxAppClass->setCurrentIndex(sc::priorityClasses().indexOf(settings->getAppPriorityClass()));
    ComboBoxAppPriority->setCurrentIndex(sc::threadPriorities().indexOf(settings->getAppThreadPriority()));
    ComboBoxCommsPriority->setCurrentIndex(
        sc::threadPriorities().indexOf(settings->getCommsThreadPriority()));
    ComboBoxScriptPriority->setCurrentIndex(
        sc::threadPriorities().indexOf(settings->getScriptThreadPriority()));
    iIntegerOutputTimerRes->setValue(settings->getTimerResolution());
    // The timer field starts with the focus.
    iIntegerOutputTimerRes->setFocus(Qt::OtherFocusReason);
}

void TFormAdvancedConfig::FocusOrStep(QWidget *control)
{
    // The first press of a key focuses the control; a press while it already has the focus goes to
    // stepControl.
    if (!control->hasFocus())
        control->setFocus(Qt::ShortcutFocusReason);
    else
        stepControl(control);
}

void TFormAdvancedConfig::OKBtnClick()
{
    // A stored value that no entry stands for shows no entry and is kept as it is.
    Configuration *settings = Configuration::getInstance();
    settings->setAppPriorityClass(
        sc::priorityClasses().valueOf(ComboBoxAppClass->currentIndex(), settings->getAppPriorityClass()));
    settings->setAppThreadPriority(sc::threadPriorities().valueOf(ComboBoxAppPriority->currentIndex(),
                                                                  settings->getAppThreadPriority()));
    settings->setCommsThreadPriority(sc::threadPriorities().valueOf(ComboBoxCommsPriority->currentIndex(),
                                                                    settings->getCommsThreadPriority()));
    settings->setScriptThreadPriority(sc::threadPriorities().valueOf(ComboBoxScriptPriority->currentIndex(),
                                                                     settings->getScriptThreadPriority()));
    // Commits text still being typed, so value() matches the field even when OKBtnClick runs while
    // the field keeps the focus.
    iIntegerOutputTimerRes->commitTyped();
    settings->setTimerResolution(iIntegerOutputTimerRes->value());
    // The result is not checked: after a failed save the box has been shown, and the dialog
    // accepts all the same.
    saveSettings(m_boxes.get());
    accept();
}
