/*
 * Builds a fixed-size dialog that asks for a dim or bright state and, for luminance, a level and
 * whether to save. Before each showing the caller runs Prepare, which sets the title, centres the
 * dialog on its parent, shows or hides the level row and the save box, and checks one radio
 * button. showEvent then focuses the checked button. F2 toggles Dim and Bright through an action,
 * and F3 is bound through DialogKeys to the level list. OK only accepts; the caller reads the
 * controls afterwards.
 */
#include "forms/settings/TFormBroadcasts.h"

#include "core/settings/SettingsChoices.h"
#include "forms/common/DialogKeys.h"
#include "forms/settings/SettingsDialogSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// resizeEvent places the buttons from this size. With 300 by 170, OK sits at x = 300 - 2*(75+10) =
// 130 and Cancel at x = 300 - 75 - 10 = 215, both at y = 170 - 25 - 10 = 135.
constexpr int dialogWidth = 300;
constexpr int dialogHeight = 170;
constexpr int buttonWidth = 75;
constexpr int buttonHeight = 25;
constexpr int buttonMargin = 10;

} // namespace

TFormBroadcasts::TFormBroadcasts(QWidget *parent) : QDialog(parent)
{
    useSettingsFont(this);
    setFixedSize(dialogWidth, dialogHeight);
    LabelF2 = new QLabel(QStringLiteral("F2"), this);
    RadioButDim = new QRadioButton(QStringLiteral("Dim"), this);
    RadioButBright = new QRadioButton(QStringLiteral("Bright"), this);
    LabelLumLevel = new QLabel(QStringLiteral("F3  Luminance Level:"), this);
    LabelLumLevel->setGeometry(16, 68, 140, 21);
    ComboBoxLumLevel = settingsList(settingsChoices::luminanceLevels().entries, this);
    ComboBoxLumLevel->setGeometry(160, 66, 120, 24);
    CheckBox1 = new QCheckBox(QStringLiteral("Save to Configuration"), this);
    CheckBox1->setGeometry(16, 100, 200, 21);
    addOkCancel(this, OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *dimBright = new QAction(this);
    dimBright->setShortcut(Qt::Key_F2);
    dimBright->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(dimBright, &QAction::triggered, this, [this] { ActionDimBrightExecute(); });
    addAction(dimBright);
    keys = new DialogKeys(this);
    keys->bind(Qt::Key_F3, ComboBoxLumLevel);
    enterPressesOk(this, OKBtn);
    // Gives a flasher layout with Dim checked until the caller runs Prepare with real values.
    Prepare(0, 0, false);
}

void TFormBroadcasts::resizeEvent(QResizeEvent *event)
{
    // OK and Cancel keep to the bottom edge.
    const int top = height() - buttonHeight - buttonMargin;
    OKBtn->setGeometry(width() - 2 * (buttonWidth + buttonMargin), top, buttonWidth, buttonHeight);
    CancelBtn->setGeometry(width() - buttonWidth - buttonMargin, top, buttonWidth, buttonHeight);
    QDialog::resizeEvent(event);
}

void TFormBroadcasts::Prepare(int dimBright, int level, bool luminance)
{
    // A level of -1 gives "Signals" whatever luminance is; otherwise the luminance flag picks the
    // title.
    setWindowTitle(level == -1 ? QStringLiteral("Signals")
                   : luminance ? QStringLiteral("Luminance")
                               : QStringLiteral("Flasher Synch"));
    if (QWidget *main = parentWidget())
        move(main->geometry().center() - QPoint(width() / 2, height() / 2));
    // The level row is disabled as well as hidden for flasher broadcasts, so it cannot take focus.
    for (QWidget *w : {static_cast<QWidget *>(LabelLumLevel), static_cast<QWidget *>(ComboBoxLumLevel)}) {
        w->setVisible(luminance);
        w->setEnabled(luminance);
    }
    // The save box is cleared on every Prepare, so an earlier choice never carries over to the
    // next broadcast.
    CheckBox1->setChecked(false);
    CheckBox1->setVisible(luminance);
    // For luminance the Dim/Bright row moves up to 22 to leave room for the level row at 68; for
    // flasher it sits at 36.
    const int top = luminance ? luminanceTop : flasherTop;
    LabelF2->setGeometry(16, top, 24, 21);
    RadioButDim->setGeometry(48, top, 80, 21);
    RadioButBright->setGeometry(130, top, 80, 21);
    if (luminance) {
        // A level with no list entry, such as -1, falls back to index 0.
        const int index = settingsChoices::luminanceLevelIndex(level);
        ComboBoxLumLevel->setCurrentIndex(index >= 0 ? index : 0);
    }
    (dimBright == 1 ? RadioButBright : RadioButDim)->setChecked(true);
}

void TFormBroadcasts::showEvent(QShowEvent *event)
{
    // Runs on every showing, so the focus follows whichever button Prepare checked.
    FormShow();
    QDialog::showEvent(event);
}

void TFormBroadcasts::FormShow()
{
    (RadioButDim->isChecked() ? RadioButDim : RadioButBright)->setFocus(Qt::OtherFocusReason);
}

void TFormBroadcasts::ActionDimBrightExecute()
{
    // QRadioButtons that share a parent are auto-exclusive, so checking the other button also
    // unchecks this one.
    QRadioButton *next = RadioButDim->isChecked() ? RadioButBright : RadioButDim;
    next->setFocus(Qt::ShortcutFocusReason);
    next->setChecked(true);
}

void TFormBroadcasts::ActionLuminanceExecute()
{
    // Uses the F3 binding made in the constructor, so this action and the F3 key reach the level
    // list in the same way.
    keys->press(Qt::Key_F3);
}
