/*
 * Drives the set/test dialog for an MS4 sign with an integrated intelligent indicator, reusing
 * TFormSetMS4Text for text, preview and OK handling. The indicator part is one mnemonic list of
 * the catalogue's aspect/lantern combinations. Choosing an entry sets m_sac and the read-only SAC
 * field, and the lantern boxes only display the result. UpdateAspect and previewLanterns compute
 * m_sac and m_lanternState, which showAspect hands to the mimic, while GetSacSelection reads the
 * SAC field back with a count-down delay from the sign's acknowledged code. In test mode an extra
 * Heater & Lanterns entry stands for SAC 0.
 */
#include "forms/signs/TFormSetMS4Int.h"

#include "components/TMS4IntMimic.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/DynamicMS4Int.h"
#include "devices/StaticMS4.h"
#include "forms/common/DialogKeys.h"
#include "forms/common/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace msg4 = TextSignMessageMS4;

namespace {

// Widget text to bytes for the catalogue and message helpers; toLatin1 cannot keep characters
// outside Latin-1.
std::string latin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

// Bytes to widget text, with the length passed so that an embedded zero byte does not end the
// string.
QString qs(const std::string &text)
{
    return QString::fromLatin1(text.c_str(), static_cast<int>(text.size()));
}

// aspectOff, emiShown and messageLanternsAllowed treat blankSac as the blank indicator, and
// UpdateAspect shows it on the mimic for Heater & Lanterns. AMB decides amber in test mode.
constexpr const char *amberMnemonic = "AMB";
constexpr int blankSac = 1;

} // namespace

TFormSetMS4Int::TFormSetMS4Int(QWidget *owner, const TMS4FontLookUp *font,
                               const TPictogramLookup *smallPictograms,
                               const TPictogramLookup *largePictograms, const TBS4730LookUp *map,
                               const TAspectLookup *aspects, MessageBox &boxes)
    : TFormSetMS4Text(owner, new TMS4IntMimic, map, boxes)
{
    // The base keeps the mimic as a TMS4Mimic; the cast back holds because the object was created
    // as a TMS4IntMimic just above.
    MS4IntMimic = static_cast<TMS4IntMimic *>(m_mimic);
    MS4IntMimic->SetAspectLookup(aspects);
    MS4IntMimic->SetLPLookup(largePictograms);
    MS4IntMimic->SetSPLookup(smallPictograms);
    MS4IntMimic->SetMS4IntFontLookup(font);
    MS4IntMimic->SetMS4State(ms4message::MS4State::MS4AllText);
    MS4IntMimic->SetLanternDiameter(10);
    MS4IntMimic->SetLanternHMargin(3);
    MS4IntMimic->SetLanternVMargin(3);
    MS4IntMimic->SetLanternInterval(400);
    MS4IntMimic->SetCountDownDelay(5);
    MS4IntMimic->SetREENDDelay(180);
    MS4IntMimic->SetActualAspectEnabled(true);
    MS4IntMimic->SetLineGap(6);
    // The preview shows a chosen aspect at once.
    MS4IntMimic->SetCountDownEnabled(false);
    // In test mode the base showEvent then leaves the mimic out of its test state, so the chosen
    // test aspect stays visible.
    m_testShowsTestState = false;
    // F7 and F8 are the captions of the Msg Lanterns and Auto keys, which bindIndicatorKeys binds
    // to the same keys.
    buildForm("EMI94xx", "F7", "F8");
    // CheckBoxMsgLan is created inside buildForm after buildIndicatorPart, so it can be connected
    // only here.
    connect(CheckBoxMsgLan, &QCheckBox::clicked, this, [this] { CheckBoxMsgLanClick(); });
}

// Nothing is added to the right grid here; only the indicator group's grid is filled.
void TFormSetMS4Int::buildIndicatorPart(QGridLayout *grid, QGridLayout *)
{
    QWidget *group = GroupBoxEmi;
    m_labelMnemonic = new QLabel(QStringLiteral("F6  Mnemonic"), group);
    ComboBoxMnemonic = new QComboBox(group);
    m_labelSac = new QLabel(QStringLiteral("SAC"), group);
    EditSAC = new QLineEdit(group);
    EditSAC->setReadOnly(true);
    EditSAC->setFocusPolicy(Qt::NoFocus);
    EditSAC->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    CheckBoxRed = new QCheckBox(QStringLiteral("&Red"), group);
    CheckBoxAmb = new QCheckBox(QStringLiteral("&Amber"), group);
    // The lantern boxes only display what the chosen combination implies; previewLanterns disables
    // them again after every preview.
    CheckBoxRed->setEnabled(false);
    CheckBoxAmb->setEnabled(false);
    grid->addWidget(m_labelMnemonic, 0, 0);
    grid->addWidget(ComboBoxMnemonic, 0, 1, 1, 2);
    grid->addWidget(m_labelSac, 1, 0);
    grid->addWidget(EditSAC, 1, 1, 1, 2);
    grid->addWidget(CheckBoxRed, 2, 1);
    grid->addWidget(CheckBoxAmb, 2, 2);
    connect(ComboBoxMnemonic, &QComboBox::activated, this, [this] { ComboBoxMnemonicChange(); });
}

void TFormSetMS4Int::bindIndicatorKeys(DialogKeys &keys)
{
    keys.bind(Qt::Key_F6, ComboBoxMnemonic);
    keys.bind(Qt::Key_F7, CheckBoxMsgLan);
    keys.bind(Qt::Key_F8, CheckBoxAutoStatus);
}

// ---- Interface --------------------------------------------------------------------------------------

void TFormSetMS4Int::LoadStaticSign(const StaticSign *sign)
{
    const auto *ms4 = dynamic_cast<const StaticMS4 *>(sign);
    // Only integrated StaticMS4 signs are loaded; for any other sign the header and the list stay
    // as they were.
    if (!ms4 || !ms4->isIntegrated())
        return;
    loadSignHeader(*ms4, ms4->getEmiMnemonic(), ms4->getEmiAddress());
    LoadAspects();
}

void TFormSetMS4Int::LoadDynamicSign(const DynamicSign *sign)
{
    const auto *ms4 = dynamic_cast<const DynamicMS4Int *>(sign);
    if (!ms4)
        return;
    m_acknowledgedSac = ms4->getAcknowledgedSetAspectCode();
    // In test mode without a test bitmap, a test code of 0 maps to the Heater & Lanterns entry,
    // which LoadAspects lists only in test mode. With an active test bitmap, neither m_sac nor
    // m_lastAspect changes.
    if (m_test && !CheckBoxTestBitmap->isChecked()) {
        m_sac = ms4->getTestAspectCode();
        m_lastAspect = m_sac == 0 ? heaterAndLanterns : ms4->getTestAspect();
    } else if (CheckBoxTestBitmap->isChecked() && CheckBoxTestBitmap->isEnabled()) {
        MS4IntMimic->SetMS4State(ms4message::MS4State::MS4Test);
    } else {
        m_sac = ms4->getSetAspectCode();
        m_lastAspect = ms4->getSetAspect();
    }
    // false keeps the text type even when the sign's multi-message is incomplete.
    loadSlotText(*ms4, false);
    // An aspect that is not in the list gives -1, which clears the selection.
    ComboBoxMnemonic->setCurrentIndex(ComboBoxMnemonic->findText(qs(m_lastAspect), Qt::MatchExactly));
    UpdateAspect();
    CheckBoxMsgLan->setChecked(ms4->getMultiMessageLanterns());
    setWarningsVisible();
}

bool TFormSetMS4Int::GetSacSelection(int &sac, int &delay)
{
    int shown = 0;
    // The visible SAC field is parsed instead of m_sac. CountdownDelay fills m_delay for the step
    // from the acknowledged code to this one, and showAspect reuses that m_delay.
    if (!msg4::parseSac(latin1(EditSAC->text()), shown)) {
        sac = 0;
        delay = 0;
        return false;
    }
    sac = shown;
    MS4IntMimic->CountdownDelay(m_acknowledgedSac, sac, m_delay);
    delay = m_delay;
    return true;
}

// ---- Aspects ------------------------------------------------------------------------------------------

void TFormSetMS4Int::LoadAspects()
{
    // With no intelligent indicator type nothing changes. Otherwise the type's default count-down
    // delay replaces the 5 set in the constructor.
    auto type = m_catalogue->findIntelligentIndicator(m_emiMnemonic);
    if (!type)
        return;
    MS4IntMimic->SetCountDownDelay(type->getDefaultCountDownDelay());
    // Signals of the list are held back while it is rebuilt.
    const QSignalBlocker block(ComboBoxMnemonic);
    ComboBoxMnemonic->clear();
    // Every combination of the catalogue is listed; the list is not filtered by indicator type.
    for (int i = 0; i < m_catalogue->getAspectLanCombinationCount(); ++i)
        if (auto combination = m_catalogue->getAspectLanCombination(i))
            ComboBoxMnemonic->addItem(qs(combination->getMnemonic()));
    // The Heater & Lanterns entry exists only in test mode and comes after the catalogue
    // combinations.
    if (m_test)
        ComboBoxMnemonic->addItem(QString::fromLatin1(heaterAndLanterns));
    ComboBoxMnemonic->setCurrentIndex(ComboBoxMnemonic->findText(qs(m_lastAspect), Qt::MatchExactly));
}

void TFormSetMS4Int::ComboBoxMnemonicChange()
{
    UpdateAspect();
}

void TFormSetMS4Int::UpdateAspect()
{
    // Heater & Lanterns in test mode sets SAC 0 and clears both lanterns, while the mimic is shown
    // blankSac with lanterns off. A catalogue combination sets m_sac from its code. A mnemonic
    // that matches neither leaves m_sac and the field unchanged, and the preview is redrawn in
    // every case.
    const std::string mnemonic = latin1(ComboBoxMnemonic->currentText());
    if (m_test && mnemonic == heaterAndLanterns) {
        EditSAC->setText(QStringLiteral("0"));
        m_sac = 0;
        CheckBoxAmb->setChecked(false);
        CheckBoxRed->setChecked(false);
        std::string message;
        MS4IntMimic->SetAspect(blankSac, TMS4IntMimic::lsMS4IntOff, m_delay, message);
    } else if (auto combination = m_catalogue->findAspectLanCombination(mnemonic)) {
        m_sac = combination->getCode();
        EditSAC->setText(QString::number(m_sac));
        // In test mode, or while a test bitmap is in use, amber follows only the AMB mnemonic;
        // when setting, amber follows the combination's own flag. Red is never checked in test
        // mode.
        if (m_test || (CheckBoxTestBitmap->isChecked() && CheckBoxTestBitmap->isEnabled()))
            CheckBoxAmb->setChecked(mnemonic == amberMnemonic);
        else
            CheckBoxAmb->setChecked(combination->getAmberLanterns());
        CheckBoxRed->setChecked(!m_test && combination->getRedLanterns());
        m_lastAspect = mnemonic;
    }
    UpdatePreview();
}

bool TFormSetMS4Int::aspectChosen() const
{
    int sac = 0;
    return msg4::parseSac(latin1(EditSAC->text()), sac);
}

void TFormSetMS4Int::showAspect()
{
    // Applies again the code, lantern state and delay last computed by UpdateAspect,
    // previewLanterns and GetSacSelection. DrawPreview calls previewLanterns just before this, so
    // m_lanternState is up to date.
    std::string message;
    MS4IntMimic->SetAspect(m_sac, static_cast<TMS4IntMimic::MS4IntLanternState>(m_lanternState), m_delay,
                           message);
}

// ---- Lanterns ----------------------------------------------------------------------------------------

int TFormSetMS4Int::previewLanterns()
{
    // Derived from m_sac, not from the boxes: the combination with that code decides. Test mode
    // lights amber only for AMB, and blankSac lights amber only with Msg Lanterns ticked.
    // Otherwise amber is tried before red. With no indicator type or no matching combination the
    // state stays off.
    int state = TMS4IntMimic::lsMS4IntOff;
    auto type = m_catalogue->findIntelligentIndicator(m_emiMnemonic);
    auto combination = type ? m_catalogue->findAspectLanCombinationByCode(m_sac) : nullptr;
    if (combination) {
        CheckBoxRed->setChecked(!m_test && combination->getRedLanterns());
        if (m_test) {
            const bool amber = m_lastAspect == amberMnemonic;
            CheckBoxAmb->setChecked(amber);
            CheckBoxRed->setChecked(false);
            state = amber ? TMS4IntMimic::lsMS4IntAmber : TMS4IntMimic::lsMS4IntOff;
        } else if (m_sac == blankSac) {
            state = CheckBoxMsgLan->isChecked() ? TMS4IntMimic::lsMS4IntAmber : TMS4IntMimic::lsMS4IntOff;
        } else if (combination->getAmberLanterns()) {
            CheckBoxAmb->setChecked(true);
            CheckBoxRed->setChecked(false);
            state = TMS4IntMimic::lsMS4IntAmber;
        } else if (combination->getRedLanterns()) {
            CheckBoxAmb->setChecked(false);
            CheckBoxRed->setChecked(true);
            state = TMS4IntMimic::lsMS4IntRed;
        } else {
            CheckBoxAmb->setChecked(false);
            CheckBoxRed->setChecked(false);
        }
    }
    // Disabled again after every call, whatever the state of the indicator part.
    CheckBoxAmb->setEnabled(false);
    CheckBoxRed->setEnabled(false);
    // Kept for showAspect, which sends it to the mimic with m_sac.
    m_lanternState = state;
    return state;
}

void TFormSetMS4Int::CheckBoxMsgLanClick()
{
    // Order: a checked amber box, then a checked red box, then amber for ticked Msg Lanterns on
    // the blank code, else off.
    int state = TMS4IntMimic::lsMS4IntOff;
    if (CheckBoxAmb->isChecked())
        state = TMS4IntMimic::lsMS4IntAmber;
    else if (CheckBoxRed->isChecked())
        state = TMS4IntMimic::lsMS4IntRed;
    else if (m_sac == blankSac && CheckBoxMsgLan->isChecked())
        state = TMS4IntMimic::lsMS4IntAmber;
    MS4IntMimic->SetLanternState(static_cast<TMS4IntMimic::MS4IntLanternState>(state));
    setWarningsVisible();
}

bool TFormSetMS4Int::messageLanternsAllowed() const
{
    // Message lanterns are sent only while the indicator is blank.
    return m_sac == blankSac;
}

// ---- Parts ----------------------------------------------------------------------------------------------

bool TFormSetMS4Int::aspectOff() const
{
    // aspectOff and emiShown are exact opposites here, both decided by m_sac alone.
    return m_sac == blankSac;
}

bool TFormSetMS4Int::emiShown() const
{
    return m_sac != blankSac;
}

void TFormSetMS4Int::EnableIndicatorPart(bool enable)
{
    // The lantern boxes are not touched here; previewLanterns keeps them disabled.
    GroupBoxEmi->setEnabled(enable);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_labelMnemonic, ComboBoxMnemonic, m_labelSac, EditSAC})
        w->setEnabled(enable);
}

void TFormSetMS4Int::focusIndicator()
{
    ComboBoxMnemonic->setFocus();
}
