#include "forms/signs/TFormVMSFace.h"

#include "components/TVMSMimic.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/AspectFaceChoice.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/DynamicVMSSET.h"
#include "devices/StaticVMS.h"
#include "forms/common/DialogKeys.h"
#include "widgets/Fonts.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr int fontPoints = 8;
constexpr int flashIntervalMs = 400;
constexpr int charactersPerLine = 7;
constexpr int lastFace = aspectFaceChoice::faceCount - 1;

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

TFormVMSFace::TFormVMSFace(QWidget *owner, const TBS4730LookUp *characters)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormVMSFace"));
    setWindowTitle(QStringLiteral("VMS Face Selection"));
    setFont(fonts::design(fontPoints));
    setFixedSize(clientWidth, clientHeight);

    VMSMimic = placed(new TVMSMimic(this), 4, 4, 214, 134);
    VMSMimic->SetBS4730Lookup(characters);
    VMSMimic->SetCharLines(1);
    VMSMimic->SetCharsPerLine(charactersPerLine);
    VMSMimic->SetLanternInterval(flashIntervalMs);
    VMSMimic->SetDimBright(mimicColour::DimBright::dbBright);

    const int x = 228;
    auto *labelFace = placed(new QLabel(QStringLiteral("&Face Code:"), this), x, 4, 84, 16);
    FaceEdit = placed(new IntegerField(10, 2, this), x, 20, 40, 22);
    labelFace->setBuddy(FaceEdit);
    FaceEdit->setValue(0);
    OvcSpinnerFace = placed(new Spinner(this), x + 42, 20, 16, 22);
    auto *labelDriveCode = placed(new QLabel(QStringLiteral("Drive &Code"), this), x, 48, 84, 16);
    ComboBoxDriveCode = placed(new QComboBox(this), x, 64, 70, 22);
    labelDriveCode->setBuddy(ComboBoxDriveCode);
    for (const std::string &code : aspectFaceChoice::faceDriveCodes())
        ComboBoxDriveCode->addItem(latin1(code));
    ComboBoxDriveCode->setCurrentIndex(0);
    OKBtn = placed(new QPushButton(QStringLiteral("OK"), this), x, 140, 80, 25);
    OKBtn->setDefault(true);
    CancelBtn = placed(new QPushButton(QStringLiteral("Cancel"), this), x, 172, 80, 25);

    LabelF2 = placed(new QLabel(QStringLiteral("F2"), this), 6, 146, 18, 16);
    CheckBoxLanterns = placed(new QCheckBox(QStringLiteral("&Lanterns"), this), 26, 144, 90, 20);
    LabelF3 = placed(new QLabel(QStringLiteral("F3"), this), 6, 168, 18, 16);
    RadioButDim = placed(new QRadioButton(QStringLiteral("&Dim"), this), 26, 166, 60, 20);
    RadioButBright = placed(new QRadioButton(QStringLiteral("&Bright"), this), 92, 166, 80, 20);
    RadioButDim->setChecked(true);
    // Nothing offers dim or bright: the selection always reports dim.
    for (QWidget *control : {static_cast<QWidget *>(LabelF3), static_cast<QWidget *>(RadioButDim),
                             static_cast<QWidget *>(RadioButBright)})
        control->setEnabled(false);
    placed(new QLabel(QStringLiteral("F4"), this), 6, 190, 18, 16);
    CheckBoxAutoReply = placed(new QCheckBox(QStringLiteral("Auto &Status"), this), 26, 188, 120, 18);

    FaceEdit->onUserChange = [this](int typed) { SetFace(std::clamp(typed, 0, lastFace)); };
    OvcSpinnerFace->onStep = [this](int step) { OvcSpinnerFaceClick(step); };
    connect(FaceEdit, &QLineEdit::textChanged, this, &TFormVMSFace::FaceEditChange);
    connect(ComboBoxDriveCode, &QComboBox::currentIndexChanged, this, &TFormVMSFace::ComboBoxDriveCodeChange);
    connect(CheckBoxLanterns, &QCheckBox::toggled, this, &TFormVMSFace::CheckBoxLanternsClick);
    connect(CheckBoxAutoReply, &QCheckBox::toggled, this, &TFormVMSFace::CheckBoxAutoReplyClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    FaceEdit->installEventFilter(this);
    installEventFilter(this);

    m_keys = new DialogKeys(this);
    m_keys->bind(Qt::Key_F, FaceEdit);
    m_keys->bindAction(Qt::Key_F2, CheckBoxLanterns, [this] { ActionLanternsExecute(); });
    m_keys->bind(Qt::Key_F3, RadioButDim);
    m_keys->bindAction(Qt::Key_F4, CheckBoxAutoReply, [this] { ActionAutoStatusExecute(); });
    // The key preview sees Enter before any control does.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

TFormVMSFace::~TFormVMSFace() = default;

void TFormVMSFace::centreOnOwner()
{
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormVMSFace::SetIpMode(bool ip)
{
    m_ipMode = ip;
}

void TFormVMSFace::LoadStaticSign(const StaticSign *sign)
{
    auto *vms = dynamic_cast<const StaticVMS *>(sign);
    if (!vms)
        return;
    m_mnemonic = vms->getMnemonic();
    VMSMimic->SetStrHeader(latin1(aspectFaceChoice::pictureHeader(m_ipMode, vms->getAddress(), m_mnemonic)));
    VMSMimic->SetStrFooter(latin1(aspectFaceChoice::pictureFooter(vms->getGeographicAddress())));
}

void TFormVMSFace::setLanternControlsEnabled(bool enabled)
{
    CheckBoxLanterns->setEnabled(enabled);
    LabelF2->setEnabled(enabled);
    m_lanternsEnabled = enabled;
}

void TFormVMSFace::setLanterns(bool on)
{
    CheckBoxLanterns->setChecked(on);
    VMSMimic->SetLanternsOn(on);
}

void TFormVMSFace::LoadDynamicSign(const DynamicSign *sign)
{
    setLanterns(false);
    ComboBoxDriveCode->setCurrentIndex(0);
    SetFace(0);
    if (auto *set = dynamic_cast<const DynamicVMSSET *>(sign)) {
        setLanternControlsEnabled(true);
        setLanterns(set->getSetLanterns());
        if (set->getSetFace() != 0)
            SetFace(set->getSetFace());
    } else if (auto *mm = dynamic_cast<const DynamicVMSMM *>(sign)) {
        setLanternControlsEnabled(true);
        setLanterns(mm->getMultiMessageLanterns());
        VMSMimic->Clear();
        if (mm->isMultiMessageComplete())
            SetFace(mm->getMultiMessageFace() & 0xFF);
    } else if (auto *cie = dynamic_cast<const DynamicVMSCIE *>(sign)) {
        setLanterns(false);
        setLanternControlsEnabled(false);
        if (cie->getSetFace() != 0)
            SetFace(cie->getSetFace());
    }
    VMSMimic->SetDimBright(mimicColour::DimBright::dbBright);
}

void TFormVMSFace::SetFace(int face)
{
    // Faces outside 0..15 cannot be chosen; the stored ones of a sign are taken as they wrap.
    m_face = aspectFaceChoice::wrapFace(face);
    if (FaceEdit->value() != m_face || FaceEdit->text() != FaceEdit->format(m_face))
        FaceEdit->setValue(m_face);
    else
        FaceEditChange();
}

void TFormVMSFace::FaceEditChange()
{
    m_face = FaceEdit->value();
    {
        const QSignalBlocker block(ComboBoxDriveCode);
        ComboBoxDriveCode->setCurrentIndex(m_face);
    }
    const std::string line = aspectFaceChoice::facePreview(m_face);
    if (line.empty())
        VMSMimic->Clear();
    else
        VMSMimic->SetLine(0, line);
}

void TFormVMSFace::FaceEditKeyDown(int key)
{
    if (key == Qt::Key_Up)
        SetFace(m_face + 1);
    else if (key == Qt::Key_Down)
        SetFace(m_face - 1);
}

void TFormVMSFace::OvcSpinnerFaceClick(int step)
{
    FaceEdit->setFocus(Qt::OtherFocusReason);
    SetFace(m_face + step);
}

void TFormVMSFace::ComboBoxDriveCodeChange()
{
    if (ComboBoxDriveCode->currentIndex() >= 0)
        SetFace(ComboBoxDriveCode->currentIndex());
}

void TFormVMSFace::CheckBoxLanternsClick()
{
    VMSMimic->SetLanternsOn(CheckBoxLanterns->isChecked());
}

void TFormVMSFace::ActionLanternsExecute()
{
    if (!m_lanternsEnabled)
        return;
    CheckBoxLanterns->setFocus(Qt::ShortcutFocusReason);
    CheckBoxLanterns->setChecked(!CheckBoxLanterns->isChecked());
}

void TFormVMSFace::ActionAutoStatusExecute()
{
    CheckBoxAutoReply->setFocus(Qt::ShortcutFocusReason);
    CheckBoxAutoReply->setChecked(!CheckBoxAutoReply->isChecked());
    m_autoStatus = CheckBoxAutoReply->isChecked();
}

void TFormVMSFace::CheckBoxAutoReplyClick()
{
    m_autoStatus = CheckBoxAutoReply->isChecked();
}

void TFormVMSFace::FormShow()
{
    centreOnOwner();
    FaceEdit->setFocus(Qt::OtherFocusReason);
    const QSignalBlocker block(ComboBoxDriveCode);
    ComboBoxDriveCode->setCurrentIndex(m_face);
}

void TFormVMSFace::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

bool TFormVMSFace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QDialog::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (watched != FaceEdit)
            break;
        FaceEditKeyDown(key->key());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A number typed into the face field counts before OK.
        if (FaceEdit->hasFocus())
            FaceEdit->commitTyped();
        accept();
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormVMSFace::GetFaceSelection(uint8_t &face, int &bright, bool &lanterns, int &protocol) const
{
    face = static_cast<uint8_t>(FaceEdit->value());
    bright = RadioButDim->isChecked() ? 0 : 1;
    lanterns = CheckBoxLanterns->isChecked();
    const auto type = ConfigurationManager::getInstance()->findVariMessageSign(m_mnemonic);
    protocol = type ? type->getProtocol() : 0;
}
