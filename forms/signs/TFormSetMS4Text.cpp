/*
 * Base of the MS4 set/test dialogs. It owns the text part (four lines, text type, pictogram,
 * special characters, test pictures, caps), the mimic preview, the per-device text memory and the
 * OK checks. A subclass constructs it with its mimic and calls buildForm once, which calls back
 * buildIndicatorPart and bindIndicatorKeys. UpdatePreview, DrawPreview, showEvent and
 * ButtonOKClick reach the subclass through its overrides. Each edit ends in UpdatePreview, which
 * shows a test picture or composes and splits the text for ms4message to plan. loadSignHeader
 * selects a memory slot, loadSlotText and showEvent read it, and ButtonOKClick writes it back.
 */
#include "forms/signs/TFormSetMS4Text.h"

#include "comms/codec/MultiMessageDecoder.h"
#include "components/TBS4730LookUp.h"
#include "components/TMS4Mimic.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/DynamicMS4.h"
#include "devices/StaticSign.h"
#include "forms/common/DialogKeys.h"
#include "forms/common/MS4MessageLayout.h"
#include "forms/common/MessageBox.h"
#include "widgets/Fonts.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace msg4 = TextSignMessageMS4;

namespace {

// buildForm fixes the dialog to this size.
constexpr int clientWidth = 447;
constexpr int clientHeight = 450;
constexpr int fontPoints = 8;
// Special-character icon size. Each glyph dot is drawn as a 2x2 block, so a glyph wider than 5
// columns or taller than 7 rows would be cut off.
constexpr int bitmapWidth = 10;
constexpr int bitmapHeight = 14;
// Row height given to each special-character item through SizeHintRole.
constexpr int itemHeight = 18;
// A geographic address equal to this text is shown as an empty footer.
constexpr const char *notSpecified = "NOT SPECIFIED";

QString qs(const std::string &text)
{
    return QString::fromLatin1(text.c_str(), static_cast<int>(text.size()));
}

std::string latin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

QLabel *keyLabel(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    // Plain text, so the key captions are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setGrey(QLineEdit *edit, bool enabled)
{
    // Enabled lines go back to the default style; disabled lines get a grey background.
    edit->setStyleSheet(enabled ? QString() : QStringLiteral("background-color: #c0c0c0;"));
}

bool showsAspect(ms4message::MS4State state)
{
    using S = ms4message::MS4State;
    // Mimic states whose plan includes the indicator; DrawPreview applies the aspect again only
    // for these.
    return state == S::MS4Aspect || state == S::MS4A1Text || state == S::MS4A2Text ||
           state == S::MS4SPA1Text || state == S::MS4SPA2Text || state == S::MS4LPA1Text;
}

} // namespace

TFormSetMS4Text::TFormSetMS4Text(QWidget *owner, TMS4Mimic *mimic, const TBS4730LookUp *map,
                                 MessageBox &boxes)
    : QDialog(owner), m_mimic(mimic), m_catalogue(ConfigurationManager::getInstance()), m_map(map),
      m_boxes(boxes)
{
}

TFormSetMS4Text::~TFormSetMS4Text() = default;

void TFormSetMS4Text::buildForm(const char *indicatorCaption, const char *msgLanKey, const char *autoKey)
{
    // Runs once per dialog. Left column: mimic, warnings, special group and indicator group. Right
    // column: text group, the indicator box grid with the Msg Lanterns and Auto rows, then OK and
    // Cancel.
    setWindowTitle(QString::fromLatin1(msg4::captionSet));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(fonts::design(fontPoints));
    setFixedSize(clientWidth, clientHeight);

    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    auto *left = new QVBoxLayout;
    left->setSpacing(3);
    auto *right = new QVBoxLayout;
    main->addLayout(left);
    main->addLayout(right, 1);

    // With the dialog as parent, Qt deletes the mimic together with the dialog.
    m_mimic->setParent(this);
    m_mimic->setObjectName(QStringLiteral("MS4Mimic"));
    m_mimic->setFixedSize(252, 188);
    left->addWidget(m_mimic);
    // setWarningsVisible shows both warnings only while Msg Lanterns is ticked.
    Label1 = new QLabel(QStringLiteral("Presence of lanterns is a configurable option. "), this);
    Label2 = new QLabel(QStringLiteral("Mimic may not reflect the actual display of Lanterns."), this);
    for (QLabel *label : {Label1, Label2}) {
        label->setStyleSheet(QStringLiteral("color: red;"));
        label->setWordWrap(true);
        label->setMaximumWidth(252);
        label->setFont(fonts::design(7));
        label->setVisible(false);
        left->addWidget(label);
    }

    GroupBoxSpecial = new QGroupBox(QStringLiteral("Special Char / Test Bitmap"), this);
    auto *special = new QGridLayout(GroupBoxSpecial);
    special->setContentsMargins(6, 2, 6, 2);
    special->setVerticalSpacing(2);
    m_labelTestBitmap = keyLabel("F4", GroupBoxSpecial);
    CheckBoxTestBitmap = new QCheckBox(QStringLiteral("Test Bitmap"), GroupBoxSpecial);
    iIntegerOutputTestBitmap = new IntegerField(16, 2, GroupBoxSpecial);
    // The field is display-only; the spinner changes the code through OvcSpinnerTestBitmapClick.
    iIntegerOutputTestBitmap->setValue(msg4::firstTestPicture);
    iIntegerOutputTestBitmap->setReadOnly(true);
    iIntegerOutputTestBitmap->setFixedWidth(36);
    OvcSpinnerTestBitmap = new Spinner(GroupBoxSpecial);
    OvcSpinnerTestBitmap->setFixedSize(18, 26);
    m_labelSpecial = keyLabel("F5  Special Chars", GroupBoxSpecial);
    ComboBoxSpecialChar = new QComboBox(GroupBoxSpecial);
    ComboBoxSpecialChar->setIconSize(QSize(bitmapWidth, bitmapHeight));
    special->addWidget(m_labelTestBitmap, 0, 0);
    special->addWidget(CheckBoxTestBitmap, 0, 1);
    special->addWidget(iIntegerOutputTestBitmap, 0, 2);
    special->addWidget(OvcSpinnerTestBitmap, 0, 3);
    special->addWidget(m_labelSpecial, 1, 0, 1, 2);
    special->addWidget(ComboBoxSpecialChar, 1, 2, 1, 2);
    left->addWidget(GroupBoxSpecial);

    GroupBoxEmi = new QGroupBox(QString::fromLatin1(indicatorCaption), this);
    auto *emi = new QGridLayout(GroupBoxEmi);
    emi->setContentsMargins(6, 2, 6, 2);
    emi->setVerticalSpacing(2);
    left->addWidget(GroupBoxEmi);
    left->addStretch(1);

    GroupBoxText = new QGroupBox(QStringLiteral("Text"), this);
    auto *text = new QVBoxLayout(GroupBoxText);
    // The longest text type, "Set Small Pictogram (Text)", fits the list whole.
    text->setContentsMargins(6, 6, 6, 6);
    ComboBoxTextType = new QComboBox(GroupBoxText);
    ComboBoxTextType->view()->setMinimumWidth(200);
    text->addWidget(ComboBoxTextType);
    auto *pictogramRow = new QHBoxLayout;
    ComboBoxPictogram = new QComboBox(GroupBoxText);
    for (const char *name : msg4::pictogramNames)
        ComboBoxPictogram->addItem(QString::fromLatin1(name));
    EditPicHexCode = new QLineEdit(QStringLiteral("00"), GroupBoxText);
    EditPicHexCode->setReadOnly(true);
    EditPicHexCode->setFocusPolicy(Qt::NoFocus);
    EditPicHexCode->setFixedWidth(28);
    EditPicHexCode->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    pictogramRow->setSpacing(2);
    pictogramRow->addWidget(ComboBoxPictogram, 1);
    pictogramRow->addWidget(EditPicHexCode);
    text->addLayout(pictogramRow);
    m_labelEdit = keyLabel("F2  &Edit Message", GroupBoxText);
    text->addWidget(m_labelEdit);
    for (int i = 0; i < 4; ++i) {
        EditLine[i] = new QLineEdit(GroupBoxText);
        EditLine[i]->setObjectName(QStringLiteral("EditLine%1").arg(i + 1));
        text->addWidget(EditLine[i]);
    }
    // "&E" is the label's accelerator: it takes the focus to the first line.
    m_labelEdit->setBuddy(EditLine[0]);
    auto *capsRow = new QHBoxLayout;
    m_labelCaps = keyLabel("F3", GroupBoxText);
    CheckBoxCapLock = new QCheckBox(QStringLiteral("Tx &Caps"), GroupBoxText);
    capsRow->addWidget(m_labelCaps);
    capsRow->addWidget(CheckBoxCapLock, 1);
    text->addLayout(capsRow);
    right->addWidget(GroupBoxText);

    auto *boxes = new QGridLayout;
    boxes->setVerticalSpacing(2);
    // The subclass fills the indicator group and may add rows to boxes. rowCount is read after
    // this call, so Msg Lanterns and Auto go below whatever rows it used.
    buildIndicatorPart(emi, boxes);
    const int row = boxes->rowCount();
    m_labelMsgLan = keyLabel(msgLanKey, this);
    CheckBoxMsgLan = new QCheckBox(QStringLiteral("&Msg Lanterns"), this);
    m_labelAuto = keyLabel(autoKey, this);
    CheckBoxAutoStatus = new QCheckBox(QStringLiteral("A&uto Status"), this);
    boxes->addWidget(m_labelMsgLan, row, 0);
    boxes->addWidget(CheckBoxMsgLan, row, 1, 1, 2);
    boxes->addWidget(m_labelAuto, row + 1, 0);
    boxes->addWidget(CheckBoxAutoStatus, row + 1, 1, 1, 2);
    right->addLayout(boxes);
    right->addStretch(1);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    right->addWidget(ButtonOK);
    right->addWidget(ButtonCancel);

    for (int i = 0; i < 4; ++i) {
        connect(EditLine[i], &QLineEdit::textChanged, this, [this, i] { EditLineChange(i + 1); });
        // Selection and cursor moves change the current line only for the focused line.
        connect(EditLine[i], &QLineEdit::selectionChanged, this, [this, i] {
            if (EditLine[i]->hasFocus())
                m_currentLine = i + 1;
        });
        connect(EditLine[i], &QLineEdit::cursorPositionChanged, this, [this, i] {
            if (EditLine[i]->hasFocus())
                m_currentLine = i + 1;
        });
    }
    connect(ComboBoxTextType, &QComboBox::activated, this, [this] { ComboBoxTextTypeChange(); });
    connect(ComboBoxPictogram, &QComboBox::activated, this, [this] { ComboBoxPictogramChange(); });
    connect(CheckBoxTestBitmap, &QCheckBox::clicked, this, [this] { CheckBoxTestBitmapClick(); });
    // The spinner reports its step through a callback, not a Qt signal.
    OvcSpinnerTestBitmap->onStep = [this](int step) { OvcSpinnerTestBitmapClick(step); };
    connect(CheckBoxCapLock, &QCheckBox::clicked, this, [this] { CheckBoxCapLockClick(); });
    connect(CheckBoxAutoStatus, &QCheckBox::clicked, this, [this] { CheckBoxAutoStatusClick(); });
    connect(ComboBoxSpecialChar, &QComboBox::activated, this,
            [this](int index) { ComboBoxSpecialCharChange(index); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_keys = new DialogKeys(this);
    m_keys->bind(Qt::Key_F3, CheckBoxCapLock);
    m_keys->bind(Qt::Key_F4, CheckBoxTestBitmap);
    m_keys->bind(Qt::Key_F5, ComboBoxSpecialChar, [] {});
    bindIndicatorKeys(*m_keys);

    // Filled now; showEvent fills it again each time the dialog is shown outside test mode.
    buildSpecialChars();
}

void TFormSetMS4Text::keyPressEvent(QKeyEvent *event)
{
    // Unmodified F2 moves focus through the enabled lines; everything else goes to QDialog.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        ActionEditExecute();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Interface --------------------------------------------------------------------------------------

void TFormSetMS4Text::SetTestMode(bool test)
{
    // showEvent and CheckBoxTestBitmapClick read the window title to decide which parts are in
    // use, so the caption set here matters beyond display.
    m_test = test;
    if (test)
        setWindowTitle(QString::fromLatin1(msg4::captionTest));
    CheckBoxAutoStatus->setText(test ? QStringLiteral("A&uto Result") : QStringLiteral("A&uto Status"));
}

std::string TFormSetMS4Text::ComposeText() const
{
    // The same composition feeds GetMessageSelection and the preview; caps are applied by the
    // callers.
    return msg4::composeText(lines(), CheckBoxTestBitmap->isChecked(), m_testPictureCode);
}

bool TFormSetMS4Text::GetMessageSelection(uint8_t &lanterns, std::string &text)
{
    const auto current = lines();
    for (int i = 0; i < 4; ++i)
        if ((i < 2 || EditLine[i]->isEnabled()) && TextSignMessage::hasBlankEdge(current[i]))
            return false;
    // Lanterns are 1 only when Msg Lanterns is ticked and the subclass allows message lanterns for
    // its current aspect.
    lanterns = CheckBoxMsgLan->isChecked() && messageLanternsAllowed() ? 1 : 0;
    text = ComposeText();
    if (m_txCaps)
        text = TextSignMessage::toUpperAscii(text);
    return true;
}

int TFormSetMS4Text::GetTestBitmapNumber() const
{
    return msg4::testPictureNumber(m_testPictureCode);
}

int TFormSetMS4Text::GetPictogramCode() const
{
    auto pictogram = m_catalogue->findPictogram(latin1(ComboBoxPictogram->currentText()));
    // 0 when the selected name is not a catalogue pictogram.
    return pictogram ? pictogram->getCode() : 0;
}

void TFormSetMS4Text::ClearMessages()
{
    // Forgets the stored text of every device as well as the shown lines, and the last aspect goes
    // back to OFF.
    m_memory.clear();
    CheckBoxTestBitmap->setChecked(false);
    for (int i = 0; i < 4; ++i)
        setLine(i, {});
    m_lastAspect = "OFF";
    m_testBitmap = false;
}

// ---- Loading ------------------------------------------------------------------------------------------

void TFormSetMS4Text::loadSignHeader(const StaticSign &sign, const std::string &emiMnemonic, int emiAddress)
{
    // Stores the names the subclass needs (m_emiMnemonic for catalogue lookups) and selects this
    // device's text slot before any slot is read.
    m_signMnemonic = sign.getMnemonic();
    m_emiMnemonic = emiMnemonic;
    m_emiAddress = emiAddress;
    // Every device has a slot of its own: its RS485 address, or its name when configured by IP.
    m_memory.select(TextSignMessage::MessageMemoryKey::of(sign));
    std::string header;
    // With m_ip the header carries names only; otherwise each name is preceded by toOctal3 of its
    // address.
    if (m_ip)
        header = m_signMnemonic + " (" + m_emiMnemonic + ")";
    else
        header = toOctal3(sign.getAddress()) + " " + m_signMnemonic + " (" +
                 toOctal3(static_cast<uint16_t>(emiAddress)) + " " + m_emiMnemonic + ")";
    m_mimic->SetStrHeader(qs(header));
    const std::string footer = sign.getGeographicAddress();
    m_mimic->SetStrFooter(footer == notSpecified ? QString() : qs(footer));
}

void TFormSetMS4Text::loadSlotText(const DynamicMS4 &sign, bool resetTextType)
{
    // A complete multi-message on the sign brings back the slot's lines, pictogram and test
    // picture. Otherwise the lines are blanked and the slot's pictogram and test flag are cleared,
    // and with resetTextType the text type goes back to no pictogram.
    MS4TextSlot &slot = m_memory.current();
    if (sign.isMultiMessageComplete()) {
        for (int i = 0; i < 4; ++i)
            setLine(i, slot.lines[i]);
        {
            // The pictogram index is set without emitting the box's signals.
            const QSignalBlocker block(ComboBoxPictogram);
            ComboBoxPictogram->setCurrentIndex(slot.pictogramIndex);
        }
        CheckBoxTestBitmap->setChecked(slot.testPicture);
        if (slot.testPicture)
            setTestPictureCode(slot.testPictureCode);
    } else {
        for (int i = 0; i < 4; ++i)
            setLine(i, {});
        slot.pictogramIndex = 0;
        slot.pictogramCode = 0;
        slot.testPicture = false;
        if (resetTextType) {
            const QSignalBlocker block(ComboBoxTextType);
            ComboBoxTextType->setCurrentIndex(msg4::ttNoPictogram);
            m_textTypeLast = msg4::ttNoPictogram;
        }
    }
}

// ---- Showing ------------------------------------------------------------------------------------------

void TFormSetMS4Text::showEvent(QShowEvent *event)
{
    // Runs on every show. It restores widgets from the current slot and the remembered flags,
    // rebuilds the text-type list, then decides which parts are enabled and where focus goes.
    QDialog::showEvent(event);
    MS4TextSlot &slot = m_memory.current();
    // Subclass hook, run before anything else reads the indicator widgets.
    indicatorShown();
    CheckBoxTestBitmap->setChecked(slot.testPicture);
    iIntegerOutputTestBitmap->setEnabled(slot.testPicture);
    OvcSpinnerTestBitmap->setEnabled(slot.testPicture);
    m_testBitmap = slot.testPicture;
    CheckBoxAutoStatus->setChecked(m_autoStatus);
    CheckBoxCapLock->setChecked(m_txCaps);
    {
        const QSignalBlocker block(ComboBoxPictogram);
        ComboBoxPictogram->setCurrentIndex(slot.pictogramIndex);
    }

    {
        const QSignalBlocker block(ComboBoxTextType);
        // Rebuilt each time with signals held back. With all four lines empty the type starts at
        // no pictogram, otherwise at the type last chosen.
        ComboBoxTextType->clear();
        for (const char *item : msg4::textTypeItems)
            ComboBoxTextType->addItem(QString::fromLatin1(item));
        const auto current = lines();
        const bool empty =
            current[0].empty() && current[1].empty() && current[2].empty() && current[3].empty();
        ComboBoxTextType->setCurrentIndex(empty ? msg4::ttNoPictogram : m_textTypeLast);
    }
    // Lines become editable, with their shade matched to their current enabled state; the
    // EnableTextPart calls below may change both.
    for (QLineEdit *line : EditLine) {
        line->setReadOnly(false);
        setGrey(line, line->isEnabled());
    }
    ComboBoxSpecialChar->setEnabled(true);
    CheckBoxCapLock->setEnabled(true);
    EditPicHexCode->setText(qs(msg4::hexCode(slot.pictogramCode)));

    // Test mode: text part off, indicator part on, focus on the indicator, and no preview is drawn
    // here.
    if (m_test) {
        if (m_testShowsTestState)
            m_mimic->SetMS4State(ms4message::MS4State::MS4Test);
        EnableTextPart(false);
        EnableIndicatorPart(true);
        focusIndicator();
    } else {
        buildSpecialChars();
        // Which parts are in use follows the window title and whether a test picture is on.
        const msg4::Parts parts =
            msg4::partsOfCaption(latin1(windowTitle()), CheckBoxTestBitmap->isChecked());
        EnableTextPart(parts.text);
        EnableIndicatorPart(parts.emi);
        if (CheckBoxTestBitmap->isChecked() && CheckBoxTestBitmap->isEnabled())
            OvcSpinnerTestBitmap->setFocus();
        else if (CheckBoxTestBitmap->isChecked())
            focusIndicator();
        else if (EditLine[0]->isEnabled())
            EditLine[0]->setFocus();
        else
            focusIndicator();
        UpdatePreview();
    }
    const bool noPictogram = ComboBoxTextType->currentIndex() == msg4::ttNoPictogram;
    EditLine[0]->setEnabled(noPictogram && textPartOffered() && !CheckBoxTestBitmap->isChecked());
    ComboBoxPictogram->setEnabled(!noPictogram && textPartOffered() && !CheckBoxTestBitmap->isChecked());
}

bool TFormSetMS4Text::textPartOffered() const
{
    // showEvent reads this after EnableTextPart has set the group.
    return GroupBoxText->isEnabled();
}

bool TFormSetMS4Text::indicatorPartUsed() const
{
    // ButtonOKClick demands a chosen aspect only while this is true.
    return GroupBoxEmi->isEnabled();
}

void TFormSetMS4Text::EnableTextPart(bool enable)
{
    // The group boxes follow enable. Lines, caps, pictogram and text type also need the test
    // picture off, and the test picture controls need it on.
    const bool lines = enable && !CheckBoxTestBitmap->isChecked();
    GroupBoxText->setEnabled(enable);
    m_labelEdit->setEnabled(lines);
    for (QLineEdit *line : EditLine) {
        line->setEnabled(lines);
        setGrey(line, lines);
    }
    m_labelCaps->setEnabled(lines);
    CheckBoxCapLock->setEnabled(lines);
    ComboBoxPictogram->setEnabled(lines);
    ComboBoxTextType->setEnabled(lines);
    GroupBoxSpecial->setEnabled(enable);
    m_labelTestBitmap->setEnabled(enable);
    CheckBoxTestBitmap->setEnabled(enable);
    m_labelSpecial->setEnabled(enable);
    ComboBoxSpecialChar->setEnabled(enable);
    m_labelMsgLan->setEnabled(enable);
    CheckBoxMsgLan->setEnabled(enable);
    iIntegerOutputTestBitmap->setEnabled(enable && CheckBoxTestBitmap->isChecked());
    OvcSpinnerTestBitmap->setEnabled(enable && CheckBoxTestBitmap->isChecked());
    setWarningsVisible();
}

void TFormSetMS4Text::setWarningsVisible()
{
    // Both warnings follow Msg Lanterns alone.
    Label1->setVisible(CheckBoxMsgLan->isChecked());
    Label2->setVisible(CheckBoxMsgLan->isChecked());
}

// ---- Text ----------------------------------------------------------------------------------------------

std::array<std::string, 4> TFormSetMS4Text::lines() const
{
    // Always four entries; disabled lines are included.
    std::array<std::string, 4> result;
    for (int i = 0; i < 4; ++i)
        result[i] = latin1(EditLine[i]->text());
    return result;
}

void TFormSetMS4Text::setLine(int index, const std::string &text)
{
    EditLine[index]->setText(qs(text));
}

void TFormSetMS4Text::EditLineChange(int line)
{
    if (line == 1)
        SyncPictogramList();
    m_currentLine = line;
    UpdatePreview();
}

void TFormSetMS4Text::ActionEditExecute()
{
    auto enabled = [this](int line) { return EditLine[line - 1]->isEnabled(); };
    int next = enabled(1) ? 1 : 2;
    if (EditLine[0]->hasFocus() && enabled(2))
        next = 2;
    else if (EditLine[1]->hasFocus() && enabled(3))
        next = 3;
    else if (EditLine[2]->hasFocus() && enabled(4))
        next = 4;
    if (!enabled(next))
        return;
    EditLine[next - 1]->setFocus(Qt::ShortcutFocusReason);
    m_currentLine = next;
}

void TFormSetMS4Text::SyncPictogramList()
{
    const std::string first = latin1(EditLine[0]->text());
    std::string name;
    if (msg4::pictogramNameOf(first, name)) {
        name = msg4::normalisedName(name);
        const int index = msg4::pictogramIndex(name);
        const QSignalBlocker block(ComboBoxPictogram);
        if (index < 0) {
            ComboBoxPictogram->setCurrentIndex(0);
            EditPicHexCode->setText(QStringLiteral("00"));
        } else {
            ComboBoxPictogram->setCurrentIndex(index);
            if (auto pictogram = m_catalogue->findPictogram(name))
                EditPicHexCode->setText(qs(msg4::hexCode(pictogram->getCode())));
        }
    } else if (!msg4::isSymbolCodeLine(first)) {
        EditPicHexCode->setText(QStringLiteral("00"));
    }
}

void TFormSetMS4Text::ApplyPictogram()
{
    const int type = ComboBoxTextType->currentIndex();
    const std::string name = latin1(ComboBoxPictogram->currentText());
    if (type == msg4::ttNoPictogram) {
        m_token.clear();
        EditPicHexCode->setText(QStringLiteral("00"));
        setLine(0, {});
    } else if (type >= msg4::ttPictogramText && type <= msg4::ttPictogramSymbolCode) {
        m_token = msg4::pictogramToken(type, name);
        setLine(0, m_token);
    }
    if (auto pictogram = m_catalogue->findPictogram(name)) {
        EditPicHexCode->setText(qs(msg4::hexCode(pictogram->getCode())));
        // For the symbol-code type a known pictogram replaces the token with its symbol-code line.
        if (type == msg4::ttPictogramSymbolCode)
            setLine(0, msg4::symbolCodeLine(pictogram->getCode()));
    } else {
        EditPicHexCode->setText(QStringLiteral("00"));
    }
}

void TFormSetMS4Text::ComboBoxTextTypeChange()
{
    // All four lines are blanked after ApplyPictogram; the signal-under-test type then fills them
    // with its fixed lines.
    ApplyPictogram();
    for (int i = 0; i < 4; ++i)
        setLine(i, {});
    const int type = ComboBoxTextType->currentIndex();
    if (type == msg4::ttNoPictogram) {
        EditLine[0]->setEnabled(true);
        ComboBoxPictogram->setEnabled(false);
    } else if (type == msg4::ttSignalUnderTest) {
        ComboBoxPictogram->setEnabled(false);
        EditLine[0]->setEnabled(true);
        const auto signal = msg4::signalUnderTestLines();
        for (int i = 0; i < 4; ++i)
            setLine(i, signal[i]);
    } else {
        EditLine[0]->setEnabled(false);
        ComboBoxPictogram->setEnabled(true);
    }
    setGrey(EditLine[0], EditLine[0]->isEnabled());
    // Remembered so that showEvent can restore the type while lines remain.
    m_textTypeLast = type;
}

void TFormSetMS4Text::ComboBoxPictogramChange()
{
    ApplyPictogram();
    m_currentLine = 1;
    UpdatePreview();
}

void TFormSetMS4Text::CheckBoxCapLockClick()
{
    // Caps are applied only when the text is composed for the preview and for GetMessageSelection;
    // the typed lines stay as they are.
    m_txCaps = CheckBoxCapLock->isChecked();
    UpdatePreview();
}

void TFormSetMS4Text::CheckBoxAutoStatusClick()
{
    // Remembered so that showEvent ticks the box again next time.
    m_autoStatus = CheckBoxAutoStatus->isChecked();
}

// ---- Test pictures ------------------------------------------------------------------------------------

void TFormSetMS4Text::setTestPictureCode(int code)
{
    // Keeps the stored code and the shown field in step.
    m_testPictureCode = code;
    iIntegerOutputTestBitmap->setValue(code);
}

void TFormSetMS4Text::CheckBoxTestBitmapClick()
{
    // A test picture replaces the text: every text control is disabled and the picture controls
    // are enabled. Outside test mode, with the both-parts caption, the indicator part is disabled
    // as well.
    const bool on = CheckBoxTestBitmap->isChecked();
    m_testBitmap = on;
    ComboBoxPictogram->setEnabled(!on);
    ComboBoxTextType->setEnabled(!on);
    m_labelMsgLan->setEnabled(!on);
    CheckBoxMsgLan->setEnabled(!on);
    m_labelEdit->setEnabled(!on);
    m_labelCaps->setEnabled(!on);
    CheckBoxCapLock->setEnabled(!on);
    for (QLineEdit *line : EditLine) {
        line->setEnabled(!on);
        setGrey(line, !on);
    }
    iIntegerOutputTestBitmap->setEnabled(on);
    OvcSpinnerTestBitmap->setEnabled(on);
    if (!m_test && latin1(windowTitle()) == msg4::captionBoth)
        EnableIndicatorPart(!on);
    testBitmapChanged();
    UpdatePreview();
}

void TFormSetMS4Text::OvcSpinnerTestBitmapClick(int step)
{
    // stepTestPicture derives the next code from the current one and the spinner's step.
    setTestPictureCode(msg4::stepTestPicture(m_testPictureCode, step));
    UpdatePreview();
}

// ---- Special characters --------------------------------------------------------------------------------

QImage TFormSetMS4Text::specialCharBitmap(uint8_t code) const
{
    // The red background marks what becomes transparent in buildSpecialChars. Each glyph dot is a
    // 2x2 block, yellow when m_map reports the dot set, else the palette's highlight colour;
    // without a map every dot is drawn unset.
    QImage bitmap(bitmapWidth, bitmapHeight, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    QPainter painter(&bitmap);
    const QColor off = palette().color(QPalette::Highlight);
    for (int r = 0; r < TextSignMessage::glyphRows; ++r)
        for (int c = 0; c < TextSignMessage::glyphColumns; ++c)
            painter.fillRect(2 * c, 2 * r, 2, 2, m_map && m_map->dot(code, r, c) ? QColor(Qt::yellow) : off);
    return bitmap;
}

void TFormSetMS4Text::buildSpecialChars()
{
    ComboBoxSpecialChar->clear();
    for (int i = 0; i < TextSignMessage::ms4SpecialCharacterCount; ++i) {
        const uint8_t code = TextSignMessage::specialCharacterCodes[i];
        QImage bitmap = specialCharBitmap(code);
        // Pixels of exactly (255,0,0) become fully transparent, and every other pixel stays
        // opaque.
        bitmap.setAlphaChannel(bitmap.createMaskFromColor(qRgb(255, 0, 0), Qt::MaskOutColor)
                                   .convertToFormat(QImage::Format_Grayscale8));
        ComboBoxSpecialChar->addItem(QIcon(QPixmap::fromImage(bitmap)),
                                     qs(TextSignMessage::specialCharacterItemText(code)));
        // The size hint fixes the row height at itemHeight.
        ComboBoxSpecialChar->setItemData(i, QSize(0, itemHeight), Qt::SizeHintRole);
    }
    ComboBoxSpecialChar->setCurrentIndex(0);
}

void TFormSetMS4Text::ComboBoxSpecialCharChange(int index)
{
    // Inserts the escaped form of the chosen character at the cursor of the current line; a
    // disabled current line is left alone.
    if (index < 0 || index >= TextSignMessage::ms4SpecialCharacterCount)
        return;
    QLineEdit *line = EditLine[m_currentLine - 1];
    if (!line->isEnabled())
        return;
    line->insert(qs(TextSignMessage::escapeText(TextSignMessage::specialCharacterCodes[index])));
}

// ---- Preview -------------------------------------------------------------------------------------------

void TFormSetMS4Text::UpdateDisplayState()
{
    // The subclass's aspectOff and the enabled state of both groups go into the display state
    // together with the line count.
    m_lineCount = msg4::lineCount(lines());
    m_displayState =
        msg4::displayState(aspectOff(), m_lineCount, GroupBoxText->isEnabled(), GroupBoxEmi->isEnabled());
}

void TFormSetMS4Text::UpdatePreview()
{
    // An active test picture skips text composition; otherwise the display state is recomputed
    // before drawing.
    if (CheckBoxTestBitmap->isChecked() && CheckBoxTestBitmap->isEnabled()) {
        m_mimic->SetMS4State(ms4message::MS4State::MS4Test);
        std::string message;
        m_mimic->SetTest(GetTestBitmapNumber(), message);
        return;
    }
    UpdateDisplayState();
    DrawPreview();
}

void TFormSetMS4Text::DrawPreview()
{
    // Each redraw starts from an all-text mimic with empty lines.
    m_mimic->SetMS4State(ms4message::MS4State::MS4AllText);
    for (int i = 1; i <= 4; ++i)
        m_mimic->SetStrText(i, {});
    m_mimicMessage.clear();
    m_testBitmap = false;

    // Same composition and caps as GetMessageSelection, split by the decoder into at most
    // ms4message::lineCount lines.
    std::string text = ComposeText();
    if (m_txCaps)
        text = TextSignMessage::toUpperAscii(text);
    MultiMessageDecoder decoder(MultiMessageDecoder::maxLines);
    decoder.splitText(text);
    std::array<std::string, ms4message::lineCount> split;
    for (int i = 0; i < decoder.getCount() && i < ms4message::lineCount; ++i)
        decoder.getLine(i, split[i]);

    const bool emi = emiShown();
    const std::string &first = split[0];
    if (first.size() == 1 && msg4::isTestPictureCode(static_cast<unsigned char>(first[0])) &&
        EditLine[0]->isEnabled()) {
        m_testBitmap = true;
        setTestPictureCode(static_cast<unsigned char>(first[0]));
        m_mimic->SetMS4State(ms4message::MS4State::MS4Test);
        std::string message;
        m_mimic->SetTest(GetTestBitmapNumber(), message);
        return;
    }
    // prepare reports whether the text carries a small or large pictogram. found records whether
    // the mimic accepted its bitmap, and SetSP/SetLP write into m_mimicMessage, which
    // ButtonOKClick checks.
    const ms4message::Prepared prepared = ms4message::prepare(split, false, ms4message::loadedCatalogue());
    bool found = false;
    if (prepared.size == ms4message::PictogramSize::Small)
        found = m_mimic->SetSP(prepared.bitmapName, m_mimicMessage);
    else if (prepared.size == ms4message::PictogramSize::Large)
        found = m_mimic->SetLP(prepared.bitmapName, m_mimicMessage);
    const ms4message::Plan plan = ms4message::choose(prepared, emi, found);
    // previewLanterns may change the subclass's lantern boxes and state, so it runs before
    // showAspect, which in the Int form sends that state.
    const int lanterns = previewLanterns();
    if (showsAspect(plan.state))
        showAspect();
    m_mimic->SetMS4State(plan.state);
    for (int i = 0; i < ms4message::lineCount; ++i)
        if (plan.texts[i])
            m_mimic->SetStrText(i + 1, *plan.texts[i]);
    // Lanterns are set after the state and texts, then the mimic is repainted.
    m_mimic->SetLanternsOn(lanterns);
    m_mimic->Paint();
}

// ---- Closing --------------------------------------------------------------------------------------------

void TFormSetMS4Text::ButtonOKClick()
{
    MS4TextSlot &slot = m_memory.current();
    // The test-picture choice is stored in the slot even when one of the checks below refuses OK.
    slot.testPicture = CheckBoxTestBitmap->isChecked();
    slot.testPictureCode = m_testPictureCode;
    const auto current = lines();
    bool valid = true;
    for (int i = 0; i < 4; ++i)
        if ((i < 2 || EditLine[i]->isEnabled()) && TextSignMessage::hasBlankEdge(current[i]))
            valid = false;
    // The pictogram is stored only when the last preview left no mimic message; a name that is not
    // in the catalogue stores code 0 and index 0.
    if (m_mimicMessage.empty()) {
        auto pictogram = m_catalogue->findPictogram(latin1(ComboBoxPictogram->currentText()));
        slot.pictogramCode = pictogram ? pictogram->getCode() : 0;
        slot.pictogramIndex = pictogram ? ComboBoxPictogram->currentIndex() : 0;
    }
    m_txCaps = CheckBoxCapLock->isChecked();
    if (!valid) {
        m_boxes.show(TextSignMessage::blankEdgesMessage, MessageBox::Icon::Warning);
        return;
    }
    // The indicator part in use needs a chosen aspect: without one the command would send whatever
    // an empty list or field reads as.
    if (indicatorPartUsed() && !aspectChosen()) {
        m_boxes.show(msg4::noAspectMessage, MessageBox::Icon::Warning);
        return;
    }
    for (int i = 0; i < 4; ++i)
        slot.lines[i] = (i < 2 || m_lineCount > i) ? current[i] : std::string();
    accept();
}
