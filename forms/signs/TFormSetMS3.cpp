#include "forms/signs/TFormSetMS3.h"

#include "components/TAspectLookup.h"
#include "components/TMS3Mimic.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/StaticMS3Normal.h"
#include "forms/common/DialogKeys.h"
#include "forms/signs/TextSignComposer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

constexpr const char *offAspect = "OFF";
constexpr const char *amberAspect = "AMB";
constexpr int lineAndCharGap = 3;

} // namespace

TFormSetMS3::TFormSetMS3(QWidget *parent, const TBS4730LookUp *map, const TAspectLookup *aspects,
                         MessageBox *boxes)
    : TFormSetMS3Base(parent, map, boxes, new TMS3Mimic, QStringLiteral("F10"), QStringLiteral("F11")),
      ComboBoxDriveCode(new QComboBox(this)), RadioButDim(new QRadioButton(QStringLiteral("&Dim"), this)),
      RadioButBright(new QRadioButton(QStringLiteral("&Bright"), this)), ActionDimBright(new QAction(this)),
      ActionLanterns(new QAction(this)), LabelF8(new QLabel(QStringLiteral("F8"), this)),
      LabelF9(new QLabel(QStringLiteral("F9"), this))
{
    m_mimic->SetAspectLookup(aspects);
    m_mimic->storeFormValues(lineAndCharGap);
    ComboBoxDriveCode->setObjectName(QStringLiteral("ComboBoxDriveCode"));
    RadioButDim->setObjectName(QStringLiteral("RadioButDim"));
    RadioButBright->setObjectName(QStringLiteral("RadioButBright"));
    RadioButDim->setChecked(true);

    m_emiLayout->addWidget(new QLabel(QStringLiteral("F6  Mnemonic"), this), 0, 0);
    m_emiLayout->addWidget(ComboBoxMnemonic, 0, 1);
    m_emiLayout->addWidget(new QLabel(QStringLiteral("F7  Drive Code"), this), 1, 0);
    m_emiLayout->addWidget(ComboBoxDriveCode, 1, 1);
    m_emiLayout->addWidget(new QLabel(QStringLiteral("SAC"), this), 2, 0);
    m_emiLayout->addWidget(EditSAC, 2, 1);
    m_emiLayout->addWidget(LabelF8, 3, 0);
    m_emiLayout->addWidget(RadioButDim, 3, 1);
    m_emiLayout->addWidget(RadioButBright, 4, 1);
    m_emiLayout->addWidget(LabelF9, 5, 0);
    m_emiLayout->addWidget(CheckBoxAmb, 5, 1);
    m_emiLayout->addWidget(CheckBoxRed, 6, 1);

    // The two lists always show the same row.
    connect(ComboBoxMnemonic, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_applying)
            return;
        m_applying = true;
        ComboBoxDriveCode->setCurrentIndex(index);
        m_applying = false;
        UpdateAspect();
    });
    connect(ComboBoxDriveCode, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_applying)
            return;
        m_applying = true;
        ComboBoxMnemonic->setCurrentIndex(index);
        m_applying = false;
        UpdateAspect();
    });
    connect(CheckBoxAmb, &QCheckBox::toggled, this, [this] { lanternClicked(true); });
    connect(CheckBoxRed, &QCheckBox::toggled, this, [this] { lanternClicked(false); });

    m_keys->bind(Qt::Key_F7, ComboBoxDriveCode);
    ActionDimBright->setShortcut(Qt::Key_F8);
    ActionDimBright->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ActionDimBright, &QAction::triggered, this, &TFormSetMS3::ActionDimBrightExecute);
    addAction(ActionDimBright);
    ActionLanterns->setShortcut(Qt::Key_F9);
    ActionLanterns->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ActionLanterns, &QAction::triggered, this, &TFormSetMS3::ActionLanternsExecute);
    addAction(ActionLanterns);
}

void TFormSetMS3::SetTestMode(bool test)
{
    TFormSetMS3Base::SetTestMode(test);
    enableDimBright();
}

void TFormSetMS3::enableDimBright()
{
    for (QWidget *w : std::initializer_list<QWidget *>{LabelF8, RadioButDim, RadioButBright})
        w->setEnabled(!m_testMode);
    ActionDimBright->setEnabled(!m_testMode);
}

void TFormSetMS3::LoadStaticSign(const StaticSign *sign)
{
    if (const auto *ms3 = dynamic_cast<const StaticMS3Normal *>(sign)) {
        loadTextPart(*ms3);
        LoadAspects();
    }
    enableDimBright();
}

void TFormSetMS3::selectLastAspect()
{
    m_applying = true;
    const int row = ComboBoxMnemonic->findText(QString::fromStdString(m_lastAspect));
    ComboBoxMnemonic->setCurrentIndex(row);
    ComboBoxDriveCode->setCurrentIndex(row);
    m_applying = false;
}

void TFormSetMS3::LoadAspects()
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const auto type = catalogue->findMatrixIndicator(m_emiMnemonic);
    if (type != nullptr) {
        CheckBoxAmb->setEnabled(type->hasAmberLanterns());
        CheckBoxRed->setEnabled(type->hasRedLanterns());
        m_applying = true;
        ComboBoxMnemonic->clear();
        ComboBoxDriveCode->clear();
        for (int i = 0; i < catalogue->getAspectDriveCodeCount(); ++i) {
            const auto record = catalogue->getAspectDriveCode(i);
            if (record == nullptr || record->getIndicatorId() != type->getId())
                continue;
            const auto aspect = catalogue->getIndicatorAspect(type->getId(), record->getAspectId());
            ComboBoxMnemonic->addItem(aspect ? QString::fromStdString(aspect->getMnemonic()) : QString());
            ComboBoxDriveCode->addItem(
                QString::fromStdString(toHex2(static_cast<uint8_t>(record->getDriveCode())) + "H"));
        }
        m_applying = false;
        selectLastAspect();
    }
    UpdateAspect();
}

int TFormSetMS3::driveCode() const
{
    return hexToInt(ComboBoxDriveCode->currentText().toStdString());
}

void TFormSetMS3::UpdateAspect()
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const std::string mnemonic = ComboBoxMnemonic->currentText().toStdString();
    const auto type = catalogue->findMatrixIndicator(m_emiMnemonic);
    const auto aspect = catalogue->findAspect(mnemonic);
    const auto record =
        (type && aspect) ? catalogue->findAspectDriveCode(type->getId(), aspect->getId()) : nullptr;
    if (record != nullptr) {
        EditSAC->setText(QString::number(aspect->getSac()));
        m_applying = true;
        if (m_testMode) {
            const bool allowed = testLanternsAllowed();
            LabelF9->setEnabled(allowed);
            CheckBoxAmb->setEnabled(allowed);
            CheckBoxRed->setEnabled(allowed);
            ActionLanterns->setEnabled(allowed);
            CheckBoxAmb->setChecked(false);
            CheckBoxRed->setChecked(false);
            m_mimic->SetMS3State(TMS3Mimic::MS3PartEMI);
        } else {
            CheckBoxAmb->setChecked(record->getAmberLanterns() || mnemonic == amberAspect);
            if (record->getRedLanterns()) {
                CheckBoxRed->setChecked(true);
                CheckBoxAmb->setChecked(false);
            } else {
                CheckBoxRed->setChecked(false);
            }
        }
        if (mnemonic == amberAspect) {
            CheckBoxAmb->setChecked(true);
            CheckBoxRed->setChecked(false);
        }
        (mnemonic == offAspect ? RadioButBright : RadioButDim)->setChecked(true);
        m_applying = false;
        m_lastAspect = mnemonic;
        if (!mnemonic.empty()) {
            std::string message;
            if (!m_mimic->SetAspect(mnemonic, message))
                showAspectFailure(message);
        }
    }
    UpdatePreview();
}

bool TFormSetMS3::testLanternsAllowed() const
{
    return driveCode() == 0 && ComboBoxMnemonic->currentText() != QLatin1String(amberAspect);
}

void TFormSetMS3::lanternClicked(bool amber)
{
    if (m_applying)
        return;
    QCheckBox *box = amber ? CheckBoxAmb : CheckBoxRed;
    QCheckBox *other = amber ? CheckBoxRed : CheckBoxAmb;
    if (box->isChecked()) {
        m_applying = true;
        other->setChecked(false);
        m_applying = false;
    }
    if (!m_lastAspect.empty()) {
        std::string message;
        if (!m_mimic->SetAspect(m_lastAspect, message))
            showAspectFailure(message);
    }
    UpdatePreview();
}

void TFormSetMS3::ActionLanternsExecute()
{
    m_applying = true;
    if (CheckBoxRed->isChecked()) {
        CheckBoxRed->setChecked(false);
        CheckBoxAmb->setFocus();
    } else if (CheckBoxAmb->isChecked()) {
        CheckBoxAmb->setChecked(false);
        if (CheckBoxRed->isEnabled()) {
            CheckBoxRed->setChecked(true);
            CheckBoxRed->setFocus();
        } else {
            CheckBoxAmb->setFocus();
        }
    } else {
        CheckBoxAmb->setChecked(true);
        CheckBoxAmb->setFocus();
    }
    m_applying = false;
    UpdatePreview();
}

void TFormSetMS3::ActionDimBrightExecute()
{
    if (RadioButDim->isChecked()) {
        RadioButBright->setChecked(true);
        RadioButBright->setFocus();
    } else {
        RadioButDim->setChecked(true);
        RadioButDim->setFocus();
    }
}

void TFormSetMS3::GetAspectSelection(uint8_t &amber, uint8_t &red, int &bright, int &code) const
{
    amber = CheckBoxAmb->isChecked() ? 1 : 0;
    red = CheckBoxRed->isChecked() ? 1 : 0;
    bright = RadioButDim->isChecked() ? 0 : 1;
    code = driveCode();
}

void TFormSetMS3::LoadDynamicSign(const DynamicSign *sign)
{
    const auto *ms3 = dynamic_cast<const DynamicMS3Normal *>(sign);
    if (ms3 == nullptr)
        return;
    m_mimic->Clear();
    if (m_testMode) {
        m_mimic->SetMS3State(TMS3Mimic::MS3PartEMI);
        m_lastAspect = ms3->getTestAspect();
    } else {
        m_lastAspect = ms3->getSetAspect();
    }
    loadDynamicText(*ms3);
    selectLastAspect();
    UpdateAspect();
    CheckBoxMsgLan->setChecked(ms3->getMultiMessageLanterns());
    if (!(ms3->getMultiMessageLanterns() && ms3->getDisplayState() == TextSignMessage::displayTextOnly)) {
        m_applying = true;
        const bool amber = ms3->isSetAmberLanterns();
        const bool red = !amber && ms3->isSetRedLanterns();
        CheckBoxAmb->setChecked(amber);
        CheckBoxRed->setChecked(red);
        m_applying = false;
        UpdatePreview();
    }
}

bool TFormSetMS3::indicatorChosen() const
{
    return driveCode() != 0 || CheckBoxAmb->isChecked() || CheckBoxRed->isChecked();
}

bool TFormSetMS3::messageLanternsAllowed() const
{
    return driveCode() == 0;
}

bool TFormSetMS3::messageLanternsClickAllowed() const
{
    return m_lastAspect == offAspect;
}

uint8_t TFormSetMS3::messageLanterns() const
{
    return TextSignMessage::ms3MessageLanterns(CheckBoxMsgLan->isChecked(), driveCode(),
                                               CheckBoxAmb->isChecked(), CheckBoxRed->isChecked());
}

bool TFormSetMS3::indicatorChoiceValid() const
{
    return ComboBoxMnemonic->currentIndex() >= 0 && ComboBoxDriveCode->currentIndex() >= 0;
}

void TFormSetMS3::EnableIndicatorPart(bool enable)
{
    GroupBoxEMI->setEnabled(enable);
    ComboBoxMnemonic->setEnabled(enable);
    ComboBoxDriveCode->setEnabled(enable);
    EditSAC->setEnabled(enable);
    const bool dimBright = enable && !m_testMode;
    LabelF8->setEnabled(dimBright);
    RadioButDim->setEnabled(dimBright);
    RadioButBright->setEnabled(dimBright);
    ActionDimBright->setEnabled(dimBright);
    // A test chooses lanterns only for a blank aspect (drive code 0, not AMB).
    const bool lanterns = enable && (!m_testMode || testLanternsAllowed());
    LabelF9->setEnabled(lanterns);
    ActionLanterns->setEnabled(lanterns);
    const auto type = ConfigurationManager::getInstance()->findMatrixIndicator(m_emiMnemonic);
    if (type != nullptr) {
        CheckBoxAmb->setEnabled(lanterns && type->hasAmberLanterns());
        CheckBoxRed->setEnabled(lanterns && type->hasRedLanterns());
    }
}
