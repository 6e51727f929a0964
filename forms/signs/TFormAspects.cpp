/*
 * Lets the engineer pick an EMI aspect for a SET or TEST command. A mimic previews the aspect with
 * its lantern state, and two parallel combos list aspect mnemonics and their drive codes at the
 * same index. Check boxes choose amber or red lanterns, and radio buttons choose dim or bright.
 * SetTestMode and SetIpMode set flags that LoadStaticSign then uses when it takes the indicator
 * type's mnemonic, writes the picture's header and footer and fills the lists. LoadDynamicSign
 * selects the sign's current aspect within those lists. UpdateAspect looks up the indicator type,
 * aspect and drive code record in the ConfigurationManager catalogue, shows the SAC, applies the
 * aspectFaceChoice lantern rule and redraws the preview. accept refuses to close until an aspect
 * has been accepted by UpdateAspect and the SAC reads as a number.
 */
#include "forms/signs/TFormAspects.h"

#include "components/TAspectLookup.h"
#include "components/TEMIMimic.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/AspectFaceChoice.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"
#include "forms/common/DialogKeys.h"
#include "forms/common/MessageBox.h"
#include "forms/common/QtMessageBox.h"
#include "widgets/Fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

constexpr int fontPoints = 8;
constexpr int flashIntervalMs = 400;

template <class T> T *placed(T *widget, int x, int y, int w, int h)
{
    widget->setGeometry(x, y, w, h);
    return widget;
}

QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.c_str());
}

} // namespace

TFormAspects::TFormAspects(QWidget *owner, const TAspectLookup *aspects, MessageBox *boxes)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_boxes(boxes)
{
    // Without caller boxes the dialog owns a Qt box for its whole lifetime, so m_boxes is never
    // null afterwards.
    if (!m_boxes) {
        m_ownBoxes = std::make_unique<QtMessageBox>(this);
        m_boxes = m_ownBoxes.get();
    }
    setObjectName(QStringLiteral("FormAspects"));
    setWindowTitle(QStringLiteral("Aspect Selection"));
    setFont(fonts::design(fontPoints));
    setFixedSize(clientWidth, clientHeight);

    // Fixed pixel geometry inside the fixed client size; moving one control means adjusting its
    // neighbours by hand.
    EMIMimic = placed(new TEMIMimic(this), 4, 4, 185, 170);
    EMIMimic->SetLanternInt(flashIntervalMs);
    EMIMimic->SetAspectLookup(aspects);

    const int x = 194;
    const int w = 83;
    auto *labelMnemonic = placed(new QLabel(QStringLiteral("&Mnemonic"), this), x, 4, w, 16);
    ComboBoxMnemonic = placed(new QComboBox(this), x, 20, w, 22);
    labelMnemonic->setBuddy(ComboBoxMnemonic);
    auto *labelDriveCode = placed(new QLabel(QStringLiteral("Drive &Code"), this), x, 46, w, 16);
    ComboBoxDriveCode = placed(new QComboBox(this), x, 62, w, 22);
    labelDriveCode->setBuddy(ComboBoxDriveCode);
    placed(new QLabel(QStringLiteral("SAC"), this), x, 88, w, 16);
    EditSAC = placed(new QLineEdit(this), x, 104, w, 22);
    // Only UpdateAspect writes the SAC field; it cannot be edited or focused, and it is greyed to
    // show that.
    EditSAC->setReadOnly(true);
    EditSAC->setFocusPolicy(Qt::NoFocus);
    QPalette grey = EditSAC->palette();
    grey.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    EditSAC->setPalette(grey);
    CheckBoxAutoStatus = placed(new QCheckBox(QStringLiteral("A&uto Status"), this), x, 132, w + 4, 20);
    ButtonOK = placed(new QPushButton(QStringLiteral("OK"), this), x, 174, w - 4, 25);
    ButtonOK->setDefault(true);
    ButtonCancel = placed(new QPushButton(QStringLiteral("Cancel"), this), x, 204, w - 4, 25);

    LabelF2 = placed(new QLabel(QStringLiteral("F2"), this), 6, 182, 18, 16);
    CheckBoxAmb = placed(new QCheckBox(QStringLiteral("&Amber"), this), 26, 180, 70, 20);
    CheckBoxRed = placed(new QCheckBox(QStringLiteral("&Red"), this), 104, 180, 70, 20);
    LabelF3 = placed(new QLabel(QStringLiteral("F3"), this), 6, 210, 18, 16);
    RadioButDim = placed(new QRadioButton(QStringLiteral("&Dim"), this), 26, 208, 70, 20);
    RadioButBright = placed(new QRadioButton(QStringLiteral("&Bright"), this), 104, 208, 80, 20);
    RadioButDim->setChecked(true);

    connect(ComboBoxMnemonic, &QComboBox::currentIndexChanged, this, &TFormAspects::ComboBoxMnemonicChange);
    connect(ComboBoxDriveCode, &QComboBox::currentIndexChanged, this, &TFormAspects::ComboBoxDriveCodeChange);
    connect(CheckBoxAmb, &QCheckBox::toggled, this, &TFormAspects::CheckBoxAmbClick);
    connect(CheckBoxRed, &QCheckBox::toggled, this, &TFormAspects::CheckBoxRedClick);
    connect(CheckBoxAutoStatus, &QCheckBox::toggled, this, &TFormAspects::CheckBoxAutoStatusClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormAspects::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_keys = new DialogKeys(this);
    m_keys->bind(Qt::Key_M, ComboBoxMnemonic);
    m_keys->bind(Qt::Key_C, ComboBoxDriveCode);
    // F2, F3 and U act on every press; M and C move the focus.
    m_keys->bindAction(Qt::Key_U, CheckBoxAutoStatus, [this] { ActionAutoStatusExecute(); });
    m_keys->bindAction(Qt::Key_F2, nullptr, [this] { ActionLanternsExecute(); });
    m_keys->bindAction(Qt::Key_F3, RadioButDim, [this] { ActionDimBrightExecute(); });
}

TFormAspects::~TFormAspects() = default;

void TFormAspects::centreOnOwner()
{
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormAspects::SetTestMode(bool test)
{
    // Re-centres on every call, so the dialog follows the owner window between uses.
    centreOnOwner();
    m_testMode = test;
    setWindowTitle(test ? QStringLiteral("Test EMI Aspect Selection")
                        : QStringLiteral("Set EMI Aspect Selection"));
    CheckBoxAutoStatus->setText(test ? QStringLiteral("A&uto Result") : QStringLiteral("A&uto Status"));
}

void TFormAspects::SetIpMode(bool ip)
{
    m_ipMode = ip;
}

void TFormAspects::LoadStaticSign(const StaticSign *sign)
{
    // For a static sign that is not an EMI, the indicator mnemonic, header and footer keep their
    // previous values, but the controls and lists are still refreshed.
    if (auto *emi = dynamic_cast<const StaticEMI *>(sign)) {
        m_mnemonic = emi->getMnemonic();
        EMIMimic->SetStrHeader(
            latin1(aspectFaceChoice::pictureHeader(m_ipMode, emi->getAddress(), m_mnemonic)));
        EMIMimic->SetStrFooter(latin1(aspectFaceChoice::pictureFooter(emi->getGeographicAddress())));
    }
    // Dim and bright are a SET's only.
    for (QWidget *control : {static_cast<QWidget *>(RadioButDim), static_cast<QWidget *>(RadioButBright),
                             static_cast<QWidget *>(LabelF3)}) {
        // In test mode dim and bright are both hidden and disabled, and F3 is ignored by
        // ActionDimBrightExecute.
        control->setEnabled(!m_testMode);
        control->setVisible(!m_testMode);
    }
    FillAspectLists();
}

void TFormAspects::LoadDynamicSign(const DynamicSign *sign)
{
    auto *emi = dynamic_cast<const DynamicEMI *>(sign);
    if (!emi)
        return;
    // Test and set keep separate current aspects on the sign.
    m_currentAspect = m_testMode ? emi->getTestAspect() : emi->getSetAspect();
    {
        const QSignalBlocker mnemonics(ComboBoxMnemonic);
        const QSignalBlocker codes(ComboBoxDriveCode);
        // An aspect missing from the list gives index -1, which leaves both combos with no entry
        // shown.
        const int index = ComboBoxMnemonic->findText(latin1(m_currentAspect));
        ComboBoxMnemonic->setCurrentIndex(index);
        ComboBoxDriveCode->setCurrentIndex(index);
    }
    UpdateAspect();
}

void TFormAspects::FillAspectLists()
{
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    std::vector<aspectFaceChoice::DriveCodeEntry> entries;
    // When the catalogue has no entries for this indicator, the lists, lantern boxes and preview
    // keep their previous state.
    if (!aspectFaceChoice::indicatorEntries(*catalogue, m_mnemonic, entries))
        return;
    const auto type = catalogue->findMatrixIndicator(m_mnemonic);
    // The indicator type may be missing, and then both lantern boxes are disabled.
    CheckBoxAmb->setEnabled(type && type->hasAmberLanterns());
    CheckBoxRed->setEnabled(type && type->hasRedLanterns());
    {
        const QSignalBlocker mnemonics(ComboBoxMnemonic);
        const QSignalBlocker codes(ComboBoxDriveCode);
        ComboBoxMnemonic->clear();
        ComboBoxDriveCode->clear();
        // The previous current aspect is reselected if it is still listed; otherwise both combos
        // start with no selection.
        int selected = -1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            ComboBoxMnemonic->addItem(latin1(entries[i].mnemonic));
            ComboBoxDriveCode->addItem(latin1(entries[i].driveCode));
            if (entries[i].mnemonic == m_currentAspect)
                selected = static_cast<int>(i);
        }
        ComboBoxMnemonic->setCurrentIndex(selected);
        ComboBoxDriveCode->setCurrentIndex(selected);
    }
    UpdateAspect();
}

void TFormAspects::UpdateAspect()
{
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // Two different mnemonics meet here: the chosen aspect from the combo, and m_mnemonic, the
    // sign's indicator type.
    const std::string mnemonic = ComboBoxMnemonic->currentText().toLatin1().toStdString();
    const auto type = catalogue->findMatrixIndicator(m_mnemonic);
    const auto aspect = catalogue->findAspect(mnemonic);
    // Any failed lookup leaves m_currentAspect unchanged. If the combo has moved meanwhile,
    // hasValidChoice then refuses OK.
    if (!type || !aspect)
        return;
    const auto record = catalogue->findAspectDriveCode(type->getId(), aspect->getId());
    if (!record)
        return;
    EditSAC->setText(QString::number(aspect->getSac()));
    // Drive codes are listed as hex text.
    const int driveCode = hexToInt(ComboBoxDriveCode->currentText().toLatin1().toStdString());
    const aspectFaceChoice::EmiLanterns rule = aspectFaceChoice::emiLanterns(
        m_testMode, mnemonic, driveCode, record->getAmberLanterns(), record->getRedLanterns());
    // In test mode both boxes follow the rule's selectable flag and start unchecked; in set mode
    // they take the rule's amber and red.
    if (m_testMode) {
        CheckBoxAmb->setEnabled(rule.lanternsSelectable);
        CheckBoxRed->setEnabled(rule.lanternsSelectable);
        m_lanternsEnabled = rule.lanternsSelectable;
        // Signals are not blocked here, so each setChecked runs the click handlers, which preview
        // with the previous aspect. The preview at the end redraws with the new one.
        CheckBoxAmb->setChecked(false);
        CheckBoxRed->setChecked(false);
    } else {
        m_lanternsEnabled = true;
        CheckBoxAmb->setChecked(rule.amber);
        CheckBoxRed->setChecked(rule.red);
    }
    // A rule asking for amber checks it in either mode, after the test-mode clearing above.
    if (rule.amber)
        CheckBoxAmb->setChecked(true);
    if (rule.forceBright)
        RadioButBright->setChecked(true);
    m_currentAspect = mnemonic;
    // Amber wins over red: with both checked the preview shows amber.
    const int lanterns = CheckBoxAmb->isChecked()   ? TEMIMimic::lsAmber
                         : CheckBoxRed->isChecked() ? TEMIMimic::lsRed
                                                    : TEMIMimic::lsOff;
    preview(lanterns);
}

void TFormAspects::preview(int lanterns)
{
    if (m_currentAspect.empty())
        return;
    std::string message;
    // A picture the mimic cannot draw is reported in an information box.
    if (!EMIMimic->SetAspect(m_currentAspect, static_cast<TEMIMimic::LanternState>(lanterns), message))
        reportPicture(message);
}

void TFormAspects::reportPicture(const std::string &message)
{
    m_boxes->show(message, MessageBox::Icon::Information);
}

void TFormAspects::CheckBoxAmbClick()
{
    // Amber and red exclude each other: checking one unchecks the other, whose own handler then
    // also runs.
    if (CheckBoxAmb->isChecked())
        CheckBoxRed->setChecked(false);
    preview(CheckBoxAmb->isChecked() ? TEMIMimic::lsAmber : TEMIMimic::lsOff);
}

void TFormAspects::CheckBoxRedClick()
{
    if (CheckBoxRed->isChecked())
        CheckBoxAmb->setChecked(false);
    preview(CheckBoxRed->isChecked() ? TEMIMimic::lsRed : TEMIMimic::lsOff);
}

void TFormAspects::ActionLanternsExecute()
{
    // F2 does nothing while the lantern rule of the current aspect forbids a choice.
    if (!m_lanternsEnabled)
        return;
    const aspectFaceChoice::LanternStep step = aspectFaceChoice::nextLanterns(
        CheckBoxAmb->isChecked(), CheckBoxRed->isChecked(), CheckBoxRed->isEnabled());
    // Unchecking first lets the box just set decide the picture's lanterns.
    if (!step.red)
        CheckBoxRed->setChecked(false);
    if (!step.amber)
        CheckBoxAmb->setChecked(false);
    CheckBoxAmb->setChecked(step.amber);
    CheckBoxRed->setChecked(step.red);
    (step.focusRed ? CheckBoxRed : CheckBoxAmb)->setFocus(Qt::ShortcutFocusReason);
}

void TFormAspects::ActionDimBrightExecute()
{
    // Dim and bright are hidden in test mode, so F3 does nothing there.
    if (m_testMode)
        return;
    if (RadioButDim->isChecked()) {
        RadioButBright->setFocus(Qt::ShortcutFocusReason);
        RadioButBright->setChecked(true);
    } else {
        RadioButDim->setFocus(Qt::ShortcutFocusReason);
        RadioButDim->setChecked(true);
    }
}

void TFormAspects::ActionAutoStatusExecute()
{
    CheckBoxAutoStatus->setFocus(Qt::ShortcutFocusReason);
    CheckBoxAutoStatus->setChecked(!CheckBoxAutoStatus->isChecked());
    m_autoStatus = CheckBoxAutoStatus->isChecked();
}

void TFormAspects::CheckBoxAutoStatusClick()
{
    m_autoStatus = CheckBoxAutoStatus->isChecked();
}

void TFormAspects::ComboBoxMnemonicChange()
{
    {
        const QSignalBlocker codes(ComboBoxDriveCode);
        // The blocker stops the mirrored index change from calling back into
        // ComboBoxDriveCodeChange.
        ComboBoxDriveCode->setCurrentIndex(ComboBoxMnemonic->currentIndex());
    }
    UpdateAspect();
}

void TFormAspects::ComboBoxDriveCodeChange()
{
    {
        const QSignalBlocker mnemonics(ComboBoxMnemonic);
        // Same mirroring in the other direction, blocked so ComboBoxMnemonicChange is not
        // re-entered.
        ComboBoxMnemonic->setCurrentIndex(ComboBoxDriveCode->currentIndex());
    }
    UpdateAspect();
}

void TFormAspects::FormShow()
{
    ComboBoxMnemonic->setFocus(Qt::OtherFocusReason);
    const QSignalBlocker codes(ComboBoxDriveCode);
    // Showing re-aligns the drive code with the mnemonic without running UpdateAspect.
    ComboBoxDriveCode->setCurrentIndex(ComboBoxMnemonic->currentIndex());
}

void TFormAspects::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormAspects::GetAspectSelection(bool &amber, bool &red, int &bright, int &driveCode) const
{
    amber = CheckBoxAmb->isChecked();
    red = CheckBoxRed->isChecked();
    // 0 means dim, and 1 means bright.
    bright = RadioButDim->isChecked() ? 0 : 1;
    driveCode = hexToInt(ComboBoxDriveCode->currentText().toLatin1().toStdString());
}

int TFormAspects::GetSac() const
{
    int sac = 0;
    // A SAC that does not read as a number gives 0.
    return aspectFaceChoice::readNumber(EditSAC->text().toLatin1().toStdString(), sac) ? sac : 0;
}

bool TFormAspects::hasValidChoice() const
{
    // Valid only when a mnemonic is selected and it is the aspect UpdateAspect last accepted; a
    // combo moved after a failed lookup fails here.
    if (ComboBoxMnemonic->currentIndex() < 0 ||
        m_currentAspect != ComboBoxMnemonic->currentText().toLatin1().toStdString())
        return false;
    int sac = 0;
    return aspectFaceChoice::readNumber(EditSAC->text().toLatin1().toStdString(), sac);
}

void TFormAspects::ButtonOKClick()
{
    // Goes through the accept override, so the check also covers the default button taking Enter.
    // Cancel and closing use reject and skip it.
    accept();
}

void TFormAspects::accept()
{
    // Without a chosen aspect the drive code would read as 0 and the SAC as nothing.
    if (!hasValidChoice()) {
        m_boxes->show(noAspectMessage, MessageBox::Icon::Information);
        return;
    }
    QDialog::accept();
}
