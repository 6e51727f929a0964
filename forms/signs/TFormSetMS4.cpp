/*
 * Builds and drives the set/test dialog for a Normal-kind MS4 sign whose matrix indicator is
 * chosen by aspect mnemonic and drive code. The shared text part, preview and OK handling come
 * from TFormSetMS4Text, which calls back into the overrides here. The constructor hands a new
 * TMS4Mimic to the base and configures it, then calls buildForm, which calls buildIndicatorPart
 * and bindIndicatorKeys. The mnemonic and drive-code combo boxes are filled row for row from the
 * catalogue and kept on the same index. UpdateAspect derives the SAC field, lantern boxes and
 * dim/bright from the chosen catalogue record and feeds the mimic, while lantern clicks and F8/F9
 * adjust those choices and repaint the preview.
 */
#include "forms/signs/TFormSetMS4.h"

#include "components/TMS4Mimic.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/StaticMS4.h"
#include "forms/common/DialogKeys.h"
#include "forms/common/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace msg4 = TextSignMessageMS4;

namespace {

// Converts widget text to the byte strings that the catalogue and message helpers take; toLatin1
// cannot keep characters outside Latin-1.
std::string latin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

// Inverse of latin1: each byte becomes one character, and the length is passed explicitly so the
// string is not cut at an embedded zero byte.
QString qs(const std::string &text)
{
    return QString::fromLatin1(text.c_str(), static_cast<int>(text.size()));
}

// Mnemonics that UpdateAspect handles specially: AMB forces amber on and red off, and OFF selects
// Bright instead of Dim. aspectOff also compares against OFF.
constexpr const char *amberMnemonic = "AMB";
constexpr const char *offMnemonic = "OFF";

} // namespace

TFormSetMS4::TFormSetMS4(QWidget *owner, const TMS4FontLookUp *font, const TPictogramLookup *smallPictograms,
                         const TPictogramLookup *largePictograms, const TBS4730LookUp *map,
                         const TAspectLookup *aspects, MessageBox &boxes)
    : TFormSetMS4Text(owner, new TMS4Mimic, map, boxes)
{
    // MS4Mimic is the same object as the base's m_mimic, only typed as TMS4Mimic; its lookups and
    // state are set up before buildForm creates the widgets.
    MS4Mimic = m_mimic;
    MS4Mimic->SetAspectLookup(aspects);
    MS4Mimic->SetLPLookup(largePictograms);
    MS4Mimic->SetSPLookup(smallPictograms);
    MS4Mimic->SetMS4FontLookup(font);
    MS4Mimic->SetMS4State(ms4message::MS4State::MS4AllText);
    MS4Mimic->SetLanternDiameter(10);
    MS4Mimic->SetLanternHMargin(3);
    MS4Mimic->SetLanternVMargin(3);
    MS4Mimic->SetLanternInterval(400);
    MS4Mimic->SetLineGap(6);
    // buildForm calls buildIndicatorPart and bindIndicatorKeys of this class and only then creates
    // CheckBoxMsgLan, so its click handler can be connected only here, after the call.
    buildForm("EMI", "F10", "F11");
    connect(CheckBoxMsgLan, &QCheckBox::clicked, this, [this] { CheckBoxMsgLanClick(); });
}

// Called from buildForm. grid is the indicator group's layout and right is the grid under the text
// group. buildForm appends its Msg Lanterns and Auto rows after the two rows used here
// (dim/bright, then lanterns).
void TFormSetMS4::buildIndicatorPart(QGridLayout *grid, QGridLayout *right)
{
    QWidget *group = GroupBoxEmi;
    m_labelMnemonic = new QLabel(QStringLiteral("F6  Mnemonic"), group);
    ComboBoxMnemonic = new QComboBox(group);
    m_labelDriveCode = new QLabel(QStringLiteral("F7  Drive Code"), group);
    ComboBoxDriveCode = new QComboBox(group);
    m_labelSac = new QLabel(QStringLiteral("SAC"), group);
    EditSAC = new QLineEdit(group);
    // The SAC field is display-only; UpdateAspect fills it from the catalogue aspect.
    EditSAC->setReadOnly(true);
    EditSAC->setFocusPolicy(Qt::NoFocus);
    EditSAC->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    // The lantern and dim/bright widgets have the dialog as parent, not the group, so disabling
    // GroupBoxEmi does not reach them; EnableIndicatorPart and enableDimBright set them one by
    // one.
    m_labelLanterns = new QLabel(QStringLiteral("F9"), this);
    CheckBoxAmb = new QCheckBox(QStringLiteral("&Amber"), this);
    CheckBoxRed = new QCheckBox(QStringLiteral("&Red"), this);
    m_labelDimBright = new QLabel(QStringLiteral("F8"), this);
    RadioButDim = new QRadioButton(QStringLiteral("&Dim"), this);
    RadioButBright = new QRadioButton(QStringLiteral("&Bright"), this);
    // Dim is the default. UpdateAspect switches to Bright only for OFF, and GetAspectSelection
    // reports bright 0 while Dim is checked.
    RadioButDim->setChecked(true);
    grid->addWidget(m_labelMnemonic, 0, 0);
    grid->addWidget(ComboBoxMnemonic, 0, 1, 1, 2);
    grid->addWidget(m_labelDriveCode, 1, 0);
    grid->addWidget(ComboBoxDriveCode, 1, 1, 1, 2);
    grid->addWidget(m_labelSac, 2, 0);
    grid->addWidget(EditSAC, 2, 1, 1, 2);
    right->addWidget(m_labelDimBright, 0, 0);
    right->addWidget(RadioButDim, 0, 1);
    right->addWidget(RadioButBright, 0, 2);
    right->addWidget(m_labelLanterns, 1, 0);
    right->addWidget(CheckBoxAmb, 1, 1);
    right->addWidget(CheckBoxRed, 1, 2);

    // activated is emitted only for a user choice, not for setCurrentIndex, so the handlers that
    // align the other box do not call each other back.
    connect(ComboBoxMnemonic, &QComboBox::activated, this, [this] { ComboBoxMnemonicChange(); });
    connect(ComboBoxDriveCode, &QComboBox::activated, this, [this] { ComboBoxDriveCodeChange(); });
    connect(CheckBoxAmb, &QCheckBox::clicked, this, [this] { CheckBoxAmbClick(); });
    connect(CheckBoxRed, &QCheckBox::clicked, this, [this] { CheckBoxRedClick(); });
}

void TFormSetMS4::bindIndicatorKeys(DialogKeys &keys)
{
    // F10 and F11 match the key captions the constructor passed to buildForm. F8 and F9 are not
    // bound here because keyPressEvent toggles and cycles with them.
    keys.bind(Qt::Key_F6, ComboBoxMnemonic);
    keys.bind(Qt::Key_F7, ComboBoxDriveCode);
    keys.bind(Qt::Key_F10, CheckBoxMsgLan);
    keys.bind(Qt::Key_F11, CheckBoxAutoStatus);
}

void TFormSetMS4::keyPressEvent(QKeyEvent *event)
{
    // Only unmodified F8 and F9 are taken here; every other key, F2 included, goes to the base
    // handler.
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F8) {
            ActionDimBrightExecute();
            return;
        }
        if (event->key() == Qt::Key_F9) {
            ActionLanternsExecute();
            return;
        }
    }
    TFormSetMS4Text::keyPressEvent(event);
}

// ---- Interface --------------------------------------------------------------------------------------

void TFormSetMS4::SetTestMode(bool test)
{
    // The base stores m_test and changes the caption; dim/bright is then enabled only outside test
    // mode.
    TFormSetMS4Text::SetTestMode(test);
    enableDimBright();
}

void TFormSetMS4::enableDimBright()
{
    m_labelDimBright->setEnabled(!m_test);
    RadioButDim->setEnabled(!m_test);
    RadioButBright->setEnabled(!m_test);
}

void TFormSetMS4::LoadStaticSign(const StaticSign *sign)
{
    // A sign that is not a StaticMS4 loads nothing but still refreshes dim/bright. loadSignHeader
    // must come first, because it sets m_emiMnemonic, which LoadAspects uses to find the indicator
    // type.
    if (const auto *ms4 = dynamic_cast<const StaticMS4 *>(sign)) {
        loadSignHeader(*ms4, ms4->getEmiMnemonic(), ms4->getEmiAddress());
        LoadAspects();
    }
    enableDimBright();
}

void TFormSetMS4::LoadDynamicSign(const DynamicSign *sign)
{
    const auto *ms4 = dynamic_cast<const DynamicMS4Normal *>(sign);
    if (!ms4)
        return;
    // Choice of the aspect to show: the sign's test aspect in test mode without a test bitmap;
    // with an active test bitmap the mimic goes to its test state and m_lastAspect keeps its
    // previous value; otherwise the sign's set aspect.
    if (m_test && !CheckBoxTestBitmap->isChecked())
        m_lastAspect = ms4->getTestAspect();
    else if (CheckBoxTestBitmap->isChecked() && CheckBoxTestBitmap->isEnabled())
        MS4Mimic->SetMS4State(ms4message::MS4State::MS4Test);
    else
        m_lastAspect = ms4->getSetAspect();
    // true resets the text type to no pictogram when the sign's multi-message is incomplete.
    loadSlotText(*ms4, true);
    // The drive-code list has the same rows as the mnemonic list, so one index selects both; an
    // aspect missing from the list gives -1, which clears both selections.
    const int row = ComboBoxMnemonic->findText(qs(m_lastAspect), Qt::MatchExactly);
    ComboBoxMnemonic->setCurrentIndex(row);
    ComboBoxDriveCode->setCurrentIndex(row);
    UpdateAspect();
    const bool lanterns = ms4->getMultiMessageLanterns();
    CheckBoxMsgLan->setChecked(lanterns);
    setWarningsVisible();
    // When message lanterns are on and the sign shows text only, the boxes keep what UpdateAspect
    // set. Otherwise the sign's lantern state wins, with amber before red, so at most one box is
    // checked.
    if (!(lanterns && ms4->getDisplayState() == TextSignMessage::displayTextOnly)) {
        const bool amber = ms4->isSetAmberLanterns();
        const bool red = !amber && ms4->isSetRedLanterns();
        CheckBoxAmb->setChecked(amber);
        CheckBoxRed->setChecked(red);
    }
}

void TFormSetMS4::GetAspectSelection(uint8_t &amber, uint8_t &red, int &bright, int &code) const
{
    amber = CheckBoxAmb->isChecked() ? 1 : 0;
    red = CheckBoxRed->isChecked() ? 1 : 0;
    bright = RadioButDim->isChecked() ? 0 : 1;
    code = driveCode();
}

int TFormSetMS4::driveCode() const
{
    // driveCodeValue parses the text that LoadAspects wrote with driveCodeText for the same
    // record.
    return msg4::driveCodeValue(latin1(ComboBoxDriveCode->currentText()));
}

// ---- Aspects ------------------------------------------------------------------------------------------

void TFormSetMS4::LoadAspects()
{
    // With no matrix indicator type for m_emiMnemonic, the lists keep their old contents and
    // UpdateAspect still runs.
    auto type = m_catalogue->findMatrixIndicator(m_emiMnemonic);
    if (type) {
        CheckBoxAmb->setEnabled(type->hasAmberLanterns());
        CheckBoxRed->setEnabled(type->hasRedLanterns());
        // Every signal of both boxes is held back while the lists are cleared and refilled.
        const QSignalBlocker blockMnemonic(ComboBoxMnemonic);
        const QSignalBlocker blockDriveCode(ComboBoxDriveCode);
        ComboBoxMnemonic->clear();
        ComboBoxDriveCode->clear();
        // One item in each list per drive-code record of this indicator, in catalogue order, so
        // row i of both lists describes the same record. A record whose aspect is missing still
        // adds an empty mnemonic, which keeps the rows aligned.
        for (int i = 0; i < m_catalogue->getAspectDriveCodeCount(); ++i) {
            auto record = m_catalogue->getAspectDriveCode(i);
            if (!record || record->getIndicatorId() != type->getId())
                continue;
            auto aspect = m_catalogue->getIndicatorAspect(type->getId(), record->getAspectId());
            ComboBoxMnemonic->addItem(aspect ? qs(aspect->getMnemonic()) : QString());
            ComboBoxDriveCode->addItem(qs(msg4::driveCodeText(record->getDriveCode())));
        }
        // The previous aspect is selected again if the new list has it; otherwise -1 clears both
        // boxes.
        const int row = ComboBoxMnemonic->findText(qs(m_lastAspect), Qt::MatchExactly);
        ComboBoxMnemonic->setCurrentIndex(row);
        ComboBoxDriveCode->setCurrentIndex(row);
    }
    UpdateAspect();
}

void TFormSetMS4::ComboBoxMnemonicChange()
{
    // Keeps the rows aligned, so the drive code read by driveCode always belongs to the chosen
    // mnemonic.
    ComboBoxDriveCode->setCurrentIndex(ComboBoxMnemonic->currentIndex());
    UpdateAspect();
}

void TFormSetMS4::ComboBoxDriveCodeChange()
{
    // Same alignment, in the other direction.
    ComboBoxMnemonic->setCurrentIndex(ComboBoxDriveCode->currentIndex());
    UpdateAspect();
}

bool TFormSetMS4::aspectChosen() const
{
    // ButtonOKClick refuses OK unless the shown mnemonic is a catalogue aspect that has a
    // drive-code record for this indicator type.
    auto type = m_catalogue->findMatrixIndicator(m_emiMnemonic);
    auto aspect = m_catalogue->findAspect(latin1(ComboBoxMnemonic->currentText()));
    return type && aspect && m_catalogue->findAspectDriveCode(type->getId(), aspect->getId());
}

void TFormSetMS4::UpdateAspect()
{
    // The indicator widgets change only when the indicator type, the aspect and their drive-code
    // record all exist; the preview is redrawn in every case.
    const std::string mnemonic = latin1(ComboBoxMnemonic->currentText());
    auto type = m_catalogue->findMatrixIndicator(m_emiMnemonic);
    auto aspect = m_catalogue->findAspect(mnemonic);
    auto record = type && aspect ? m_catalogue->findAspectDriveCode(type->getId(), aspect->getId()) : nullptr;
    if (record) {
        EditSAC->setText(QString::number(aspect->getSac()));
        const int code = driveCode();
        // In test mode, or while a test bitmap is in use, lanterns can be picked only with drive
        // code 0 and not for AMB. Both boxes are cleared so that the user picks again.
        if (m_test || (CheckBoxTestBitmap->isChecked() && CheckBoxTestBitmap->isEnabled())) {
            const bool allowed = code == 0 && mnemonic != amberMnemonic;
            m_labelLanterns->setEnabled(allowed);
            CheckBoxAmb->setEnabled(allowed && type->hasAmberLanterns());
            CheckBoxRed->setEnabled(allowed && type->hasRedLanterns());
            CheckBoxAmb->setChecked(false);
            CheckBoxRed->setChecked(false);
        } else {
            // When setting, the record decides. Amber is on for a record with amber lanterns or
            // for AMB, and a red-lantern record turns red on and amber off. Example: a record with
            // both flags ends with red only.
            CheckBoxAmb->setChecked(record->getAmberLanterns() || mnemonic == amberMnemonic);
            if (record->getRedLanterns()) {
                CheckBoxRed->setChecked(true);
                CheckBoxAmb->setChecked(false);
            } else {
                CheckBoxRed->setChecked(false);
            }
        }
        // AMB overrides either branch.
        if (mnemonic == amberMnemonic) {
            CheckBoxAmb->setChecked(true);
            CheckBoxRed->setChecked(false);
        }
        (mnemonic == offMnemonic ? RadioButBright : RadioButDim)->setChecked(true);
        // Remembered so that LoadAspects, showAspect and lanternClick can show this aspect again.
        m_lastAspect = mnemonic;
        if (!mnemonic.empty()) {
            std::string message;
            // If the mimic rejects the aspect, SetAspect writes the reason into message and it is
            // shown as information; m_lastAspect already holds the choice.
            if (!MS4Mimic->SetAspect(mnemonic, message))
                m_boxes.show(message, MessageBox::Icon::Information);
        }
    }
    UpdatePreview();
}

void TFormSetMS4::showAspect()
{
    // DrawPreview calls this only when its plan includes the aspect. Unlike UpdateAspect, no
    // failure message is shown.
    std::string message;
    if (!m_lastAspect.empty())
        MS4Mimic->SetAspect(m_lastAspect, message);
}

// ---- Lanterns ----------------------------------------------------------------------------------------

void TFormSetMS4::lanternClick(QCheckBox *box, QCheckBox *other, int lanterns)
{
    // Amber and red exclude each other: checking one clears the other. The mimic gets the clicked
    // colour, or lanternsOff when the box is unchecked, and the last aspect is then applied again.
    if (box->isChecked())
        other->setChecked(false);
    MS4Mimic->SetLanternsOn(box->isChecked() ? lanterns : TMS4Mimic::lanternsOff);
    if (!m_lastAspect.empty()) {
        std::string message;
        if (!MS4Mimic->SetAspect(m_lastAspect, message))
            m_boxes.show(message, MessageBox::Icon::Information);
    }
    UpdatePreview();
}

void TFormSetMS4::CheckBoxAmbClick()
{
    lanternClick(CheckBoxAmb, CheckBoxRed, TMS4Mimic::lanternsAmber);
}

void TFormSetMS4::CheckBoxRedClick()
{
    lanternClick(CheckBoxRed, CheckBoxAmb, TMS4Mimic::lanternsRed);
}

void TFormSetMS4::CheckBoxMsgLanClick()
{
    // Lantern colour for the mimic: an explicit amber or red box comes first, then amber when Msg
    // Lanterns is ticked with drive code 0, else off. Example: no box checked, drive code 0, Msg
    // Lanterns ticked gives amber.
    int lanterns = TMS4Mimic::lanternsOff;
    if (CheckBoxAmb->isChecked())
        lanterns = TMS4Mimic::lanternsAmber;
    else if (CheckBoxRed->isChecked())
        lanterns = TMS4Mimic::lanternsRed;
    else if (driveCode() == 0 && CheckBoxMsgLan->isChecked())
        lanterns = TMS4Mimic::lanternsAmber;
    MS4Mimic->SetLanternsOn(lanterns);
    setWarningsVisible();
}

int TFormSetMS4::previewLanterns()
{
    // Same order as CheckBoxMsgLanClick, called from DrawPreview. It also unchecks red when amber
    // is checked, so the boxes match the returned colour.
    if (CheckBoxAmb->isChecked()) {
        CheckBoxRed->setChecked(false);
        return TMS4Mimic::lanternsAmber;
    }
    if (CheckBoxRed->isChecked())
        return TMS4Mimic::lanternsRed;
    if (driveCode() == 0 && CheckBoxMsgLan->isChecked())
        return TMS4Mimic::lanternsAmber;
    return TMS4Mimic::lanternsOff;
}

bool TFormSetMS4::messageLanternsAllowed() const
{
    // GetMessageSelection sends message lanterns only with drive code 0 and no aspect lantern
    // chosen; otherwise it reports 0.
    return driveCode() == 0 && !CheckBoxAmb->isChecked() && !CheckBoxRed->isChecked();
}

void TFormSetMS4::ActionDimBrightExecute()
{
    // Does nothing while dim/bright is disabled (test mode, or indicator part off); otherwise it
    // selects the other button and focuses it.
    if (!RadioButDim->isEnabled())
        return;
    QRadioButton *now = RadioButDim->isChecked() ? RadioButBright : RadioButDim;
    now->setChecked(true);
    now->setFocus(Qt::ShortcutFocusReason);
}

void TFormSetMS4::ActionLanternsExecute()
{
    // F9 works only while the indicator group and the lantern label are enabled. nextLanterns
    // derives the next amber/red pair from the current one and is told whether red can be chosen.
    if (!m_labelLanterns->isEnabled() || !GroupBoxEmi->isEnabled())
        return;
    const msg4::Lanterns next =
        msg4::nextLanterns({CheckBoxAmb->isChecked(), CheckBoxRed->isChecked()}, CheckBoxRed->isEnabled());
    CheckBoxAmb->setChecked(next.amber);
    CheckBoxRed->setChecked(next.red);
    (next.red ? CheckBoxRed : CheckBoxAmb)->setFocus(Qt::ShortcutFocusReason);
    UpdatePreview();
}

// ---- Parts ----------------------------------------------------------------------------------------------

bool TFormSetMS4::aspectOff() const
{
    // Compared on the box text, so a box with no selection is not OFF.
    return ComboBoxMnemonic->currentText() == QLatin1String(offMnemonic);
}

bool TFormSetMS4::emiShown() const
{
    // The indicator counts as shown unless the aspect is OFF with neither lantern checked;
    // DrawPreview passes this to ms4message::choose.
    return !aspectOff() || CheckBoxAmb->isChecked() || CheckBoxRed->isChecked();
}

void TFormSetMS4::EnableIndicatorPart(bool enable)
{
    // indicatorPartUsed reads the group's own state. The labels and boxes are also set one by one,
    // because the dialog-parented lantern and dim/bright widgets do not follow the group.
    GroupBoxEmi->setEnabled(enable);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_labelMnemonic, m_labelDriveCode, m_labelSac, ComboBoxMnemonic,
                                          ComboBoxDriveCode, EditSAC, m_labelLanterns})
        w->setEnabled(enable);
    // Dim/bright stays disabled in test mode even when the part is enabled.
    m_labelDimBright->setEnabled(enable && !m_test);
    RadioButDim->setEnabled(enable && !m_test);
    RadioButBright->setEnabled(enable && !m_test);
    // The lantern boxes follow the indicator type's lanterns; without a type they keep their
    // current state.
    if (auto type = m_catalogue->findMatrixIndicator(m_emiMnemonic)) {
        CheckBoxAmb->setEnabled(enable && type->hasAmberLanterns());
        CheckBoxRed->setEnabled(enable && type->hasRedLanterns());
    }
}

void TFormSetMS4::indicatorShown()
{
    // Called from showEvent, so the drive code matches the mnemonic before the dialog appears.
    ComboBoxDriveCode->setCurrentIndex(ComboBoxMnemonic->currentIndex());
}

void TFormSetMS4::focusIndicator()
{
    ComboBoxMnemonic->setFocus();
}
