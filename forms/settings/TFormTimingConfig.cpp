/*
 * Builds a dialog of twenty numeric timing fields, each with a spinner. Ten rows sit in a left
 * column and ten in a right column, and the right column is split by a horizontal rule after its
 * first five rows. Each row can be reached by a key: F2..F11 for the left column, then A..J. A
 * constant table pairs each row index with a getter and a setter on the Configuration singleton.
 * FormShow copies every stored value into its field when the dialog appears, and OKBtnClick writes
 * each field back in the same order, saves the settings file and closes. Limits and labels come
 * from settingsChoices::timingRows, indexed by the same row number.
 */
#include "forms/settings/TFormTimingConfig.h"

#include "core/settings/Configuration.h"
#include "core/settings/SettingsChoices.h"
#include "forms/common/DialogKeys.h"
#include "forms/settings/SettingsDialogSupport.h"
#include "widgets/Spinner.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The getter and setter of each field, in the order of the rows.
struct Binding {
    // Plain function pointers rather than std::function, so the whole table below can be built at
    // compile time.
    int (*get)(const Configuration &);
    void (*set)(Configuration &, int);
};

// Wraps a getter and setter pair of member functions, given as template arguments, in two
// captureless lambdas. Because they capture nothing, they convert to the plain function pointers
// of Binding, and the result is a constant expression.
template <int (Configuration::*Get)() const, void (Configuration::*Set)(int)> constexpr Binding setting()
{
    return {[](const Configuration &c) { return (c.*Get)(); },
            [](Configuration &c, int value) { (c.*Set)(value); }};
}

// Entry i serves row i: the first ten are the left column (F2..F11), the next ten the right column
// (A..J), so reordering here moves values between rows and keys.
constexpr Binding bindings[TFormTimingConfig::fieldCount] = {
    setting<&Configuration::getSerialRetries, &Configuration::setSerialRetries>(),
    setting<&Configuration::getSerialReplyTimeout, &Configuration::setSerialReplyTimeout>(),
    setting<&Configuration::getInterCharacterTimeout, &Configuration::setInterCharacterTimeout>(),
    setting<&Configuration::getInterPacketDelay, &Configuration::setInterPacketDelay>(),
    setting<&Configuration::getStatusReplyDelay, &Configuration::setStatusReplyDelay>(),
    setting<&Configuration::getVMSStatusReplyDelay, &Configuration::setVMSStatusReplyDelay>(),
    setting<&Configuration::getSetAllAspectsInterDelay, &Configuration::setSetAllAspectsInterDelay>(),
    setting<&Configuration::getRequestTestResultsDelay, &Configuration::setRequestTestResultsDelay>(),
    setting<&Configuration::getEMITestSequenceDelay, &Configuration::setEMITestSequenceDelay>(),
    setting<&Configuration::getEMSTestSequenceDelay, &Configuration::setEMSTestSequenceDelay>(),
    setting<&Configuration::getModemLinkTimeout, &Configuration::setModemLinkTimeout>(),
    setting<&Configuration::getFastPollReplyTimeout, &Configuration::setFastPollReplyTimeout>(),
    setting<&Configuration::getFastPollInterDelay, &Configuration::setFastPollInterDelay>(),
    setting<&Configuration::getHDLCTxTimeout, &Configuration::setHDLCTxTimeout>(),
    setting<&Configuration::getHDLCRxTimeout, &Configuration::setHDLCRxTimeout>(),
    setting<&Configuration::getIPRetries, &Configuration::setIPRetries>(),
    setting<&Configuration::getIPReplyTimeout, &Configuration::setIPReplyTimeout>(),
    setting<&Configuration::getKeepAliveTimeout, &Configuration::setKeepAliveTimeout>(),
    setting<&Configuration::getIPFastPollReplyTimeout, &Configuration::setIPFastPollReplyTimeout>(),
    setting<&Configuration::getIPFastPollInterDelay, &Configuration::setIPFastPollInterDelay>(),
};

constexpr int serialRows = 10; // F2..F11 in the left column
constexpr int modemRows = 5;   // A..E above the divider on the right, F..J below it

// Row 0 gets F2 and row 9 gets F11; row 10 gets A and row 19 gets J.
int keyOfRow(int row)
{
    return row < serialRows ? Qt::Key_F2 + row : Qt::Key_A + (row - serialRows);
}

} // namespace

TFormTimingConfig::TFormTimingConfig(QWidget *parent, MessageBox *boxes)
    : QDialog(parent), m_boxes(boxes, this)
{
    setWindowTitle(QStringLiteral("Timing Configuration"));
    useSettingsFont(this);
    const auto &rows = settingsChoices::timingRows();
    auto *left = new QGridLayout;
    auto *right = new QGridLayout;
    int rightRow = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const auto &row = rows[static_cast<std::size_t>(i)];
        fields[i] = new SettingsNumberField(row.minimum, row.maximum, row.digits, this);
        fields[i]->setFixedWidth(80);
        spinners[i] = new Spinner(this);
        attachSpinner(spinners[i], fields[i]);
        QGridLayout *grid = i < serialRows ? left : right;
        // The rule goes in just before row 15, the first of the right column's lower five, and
        // takes a grid row of its own.
        if (i == serialRows + modemRows) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            right->addWidget(line, rightRow++, 0, 1, 3);
        }
        // Left rows sit at their own index, while right rows take the next free grid row, which
        // the rule also uses: row 10 lands at 0, row 14 at 4, the rule at 5 and row 15 at 6.
        const int at = i < serialRows ? i : rightRow++;
        grid->addWidget(new QLabel(QString::fromLatin1(row.label)), at, 0);
        grid->addWidget(fields[i], at, 1);
        grid->addWidget(spinners[i], at, 2);
    }
    // Named aliases into fields follow the bindings order: index 12 is the fast poll inter delay
    // and 17 the keep alive timeout.
    iIntegerOutputRetries = fields[0];
    iIntegerOutputSerialReplyTimeout = fields[1];
    iIntegerOutputInterCharTimeout = fields[2];
    iIntegerOutputFastPollInter = fields[12];
    iIntegerOutputKeepAliveTimeout = fields[17];

    addOkCancel(this, OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(16);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    columns->addWidget(divider);
    columns->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    keys = new DialogKeys(this);
    for (int i = 0; i < fieldCount; ++i)
        keys->bind(keyOfRow(i), fields[i]);
    // The fields take digits only, so the letters A..J move the focus even from inside one.
    for (SettingsNumberField *field : fields)
        field->installEventFilter(this);
    enterPressesOk(this, OKBtn);
}

bool TFormTimingConfig::eventFilter(QObject *watched, QEvent *event)
{
    // Only A..J with no modifier, or with only the keypad modifier, are taken over; the dialog
    // keys' answer decides whether the field still sees the key. Shifted letters and every other
    // event go on to the base filter.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_J &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            return keys->press(key->key());
    }
    return QDialog::eventFilter(watched, event);
}

void TFormTimingConfig::showEvent(QShowEvent *event)
{
    // Values are loaded before the base show handling, so the dialog never appears with stale
    // numbers.
    FormShow();
    QDialog::showEvent(event);
}

void TFormTimingConfig::FormShow()
{
    const Configuration *settings = Configuration::getInstance();
    for (int i = 0; i < fieldCount; ++i)
        fields[i]->setValue(bindings[i].get(*settings));
    // Each showing starts at the first row, the serial retries field.
    iIntegerOutputRetries->setFocus(Qt::OtherFocusReason);
}

void TFormTimingConfig::OKBtnClick()
{
    Configuration *settings = Configuration::getInstance();
    for (int i = 0; i < fieldCount; ++i) {
        // Each field commits its typed text before value() is read, so a number still being edited
        // is stored too.
        fields[i]->commitTyped();
        bindings[i].set(*settings, fields[i]->value());
    }
    // accept follows whatever saveSettings reports; its result is not checked here.
    saveSettings(m_boxes.get());
    accept();
}
