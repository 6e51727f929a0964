#include "forms/signs/TFormSetMS3Int.h"

#include "components/TAspectLookup.h"
#include "components/TMS3IntMimic.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/DynamicMS3Int.h"
#include "devices/StaticMS3Int.h"
#include "forms/signs/TextSignComposer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr const char *amberAspect = "AMB";
constexpr int lineAndCharGap = 2;
constexpr int designCountDownDelay = 5;
constexpr int designReEndDelay = 180;

} // namespace

TFormSetMS3Int::TFormSetMS3Int(QWidget *parent, const TBS4730LookUp *map, const TAspectLookup *aspects,
                               MessageBox *boxes)
    : TFormSetMS3Base(parent, map, boxes, new TMS3IntMimic, QStringLiteral("F7"), QStringLiteral("F8")),
      MS3IntMimic(static_cast<TMS3IntMimic *>(m_mimic))
{
    MS3IntMimic->setObjectName(QStringLiteral("MS3IntMimic"));
    MS3IntMimic->SetAspectLookup(aspects);
    m_mimic->storeFormValues(lineAndCharGap);
    MS3IntMimic->SetCountDownDelay(designCountDownDelay);
    MS3IntMimic->SetREENDDelay(designReEndDelay);
    MS3IntMimic->SetActualAspectEnabled(true);
    // The preview shows the chosen aspect at once.
    MS3IntMimic->SetCountDownEnabled(false);

    GroupBoxEMI->setTitle(QStringLiteral("EMI94xx"));
    m_emiLayout->addWidget(new QLabel(QStringLiteral("F6  Mnemonic"), this), 0, 0);
    m_emiLayout->addWidget(ComboBoxMnemonic, 0, 1);
    m_emiLayout->addWidget(new QLabel(QStringLiteral("SAC"), this), 1, 0);
    m_emiLayout->addWidget(EditSAC, 1, 1);
    m_emiLayout->addWidget(CheckBoxRed, 2, 1);
    m_emiLayout->addWidget(CheckBoxAmb, 3, 1);
    m_emiLayout->setRowStretch(4, 1);

    connect(ComboBoxMnemonic, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_applying)
            UpdateAspect();
    });
}

void TFormSetMS3Int::LoadStaticSign(const StaticSign *sign)
{
    if (const auto *ms3 = dynamic_cast<const StaticMS3Int *>(sign)) {
        loadTextPart(*ms3);
        LoadAspects();
    }
}

void TFormSetMS3Int::selectLastAspect()
{
    m_applying = true;
    ComboBoxMnemonic->setCurrentIndex(ComboBoxMnemonic->findText(QString::fromStdString(m_lastAspect)));
    m_applying = false;
}

void TFormSetMS3Int::LoadAspects()
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const auto type = catalogue->findIntelligentIndicator(m_emiMnemonic);
    if (type != nullptr) {
        MS3IntMimic->SetCountDownDelay(type->getDefaultCountDownDelay());
        m_applying = true;
        ComboBoxMnemonic->clear();
        for (int i = 0; i < catalogue->getAspectLanCombinationCount(); ++i)
            if (const auto combination = catalogue->getAspectLanCombination(i))
                ComboBoxMnemonic->addItem(QString::fromStdString(combination->getMnemonic()));
        if (m_testMode)
            ComboBoxMnemonic->addItem(QString::fromLatin1(heaterAndLanterns));
        m_applying = false;
        selectLastAspect();
    }
    UpdateAspect();
}

void TFormSetMS3Int::UpdateAspect()
{
    const std::string mnemonic = ComboBoxMnemonic->currentText().toStdString();
    std::string message;
    int delay = 0;
    if (m_testMode && mnemonic == heaterAndLanterns) {
        EditSAC->setText(QStringLiteral("0"));
        m_sac = 0;
        m_sacValid = true;
        m_lastAspect = mnemonic;
        CheckBoxAmb->setChecked(false);
        CheckBoxRed->setChecked(false);
        CheckBoxAmb->setEnabled(false);
        CheckBoxRed->setEnabled(false);
        if (!MS3IntMimic->SetAspect(TextSignMessage::blankSac, TMS3IntMimic::lsMS3IntOff, delay, message))
            showAspectFailure(message);
    } else if (const auto combination =
                   ConfigurationManager::getInstance()->findAspectLanCombination(mnemonic)) {
        m_sac = combination->getCode();
        m_sacValid = true;
        EditSAC->setText(QString::number(m_sac));
        CheckBoxAmb->setChecked(m_testMode ? mnemonic == amberAspect : combination->getAmberLanterns());
        CheckBoxRed->setChecked(m_testMode ? false : combination->getRedLanterns());
        CheckBoxAmb->setEnabled(false);
        CheckBoxRed->setEnabled(false);
        m_lastAspect = mnemonic;
        const auto lanterns = CheckBoxAmb->isChecked()   ? TMS3IntMimic::lsMS3IntAmber
                              : CheckBoxRed->isChecked() ? TMS3IntMimic::lsMS3IntRed
                                                         : TMS3IntMimic::lsMS3IntOff;
        if (!MS3IntMimic->SetAspect(m_sac, lanterns, delay, message))
            showAspectFailure(message);
    }
    UpdatePreview();
}

void TFormSetMS3Int::LoadDynamicSign(const DynamicSign *sign)
{
    const auto *ms3 = dynamic_cast<const DynamicMS3Int *>(sign);
    if (ms3 == nullptr) {
        m_acknowledgedCode = TextSignMessage::blankSac;
        return;
    }
    m_acknowledgedCode = ms3->getAcknowledgedSetAspectCode();
    MS3IntMimic->Clear();
    if (m_testMode) {
        MS3IntMimic->SetMS3IntState(TMS3IntMimic::MS3IntPartEMI);
        m_lastAspect = ms3->getTestAspect();
        m_sac = ms3->getTestAspectCode();
    } else {
        m_lastAspect = ms3->getSetAspect();
        m_sac = ms3->getSetAspectCode();
    }
    loadDynamicText(*ms3);
    selectLastAspect();
    UpdateAspect();
    CheckBoxMsgLan->setChecked(ms3->getMultiMessageLanterns());
}

bool TFormSetMS3Int::GetSacSelection(int &sac, int &delay)
{
    if (!m_sacValid || EditSAC->text().isEmpty())
        return false;
    sac = EditSAC->text().toInt();
    delay = 0;
    MS3IntMimic->CountdownDelay(m_acknowledgedCode, sac, delay);
    return true;
}

bool TFormSetMS3Int::indicatorChosen() const
{
    return m_sac != TextSignMessage::blankSac;
}

bool TFormSetMS3Int::messageLanternsAllowed() const
{
    return m_sac == TextSignMessage::blankSac;
}

bool TFormSetMS3Int::messageLanternsClickAllowed() const
{
    return m_sac == TextSignMessage::blankSac;
}

uint8_t TFormSetMS3Int::messageLanterns() const
{
    return TextSignMessage::ms3IntMessageLanterns(CheckBoxMsgLan->isChecked(), m_sac);
}

bool TFormSetMS3Int::indicatorChoiceValid() const
{
    // The SAC field keeps the last combination applied, possibly for another sign: OK needs a row.
    return m_sacValid && ComboBoxMnemonic->currentIndex() >= 0;
}

void TFormSetMS3Int::EnableIndicatorPart(bool enable)
{
    GroupBoxEMI->setEnabled(enable);
    ComboBoxMnemonic->setEnabled(enable);
    EditSAC->setEnabled(enable);
}
