/*
 * A fixed-size dialog asking for a number of test stages between 1 and 254. Typed values are
 * clamped as they change, and Up, Down and the spinner step the value through
 * scriptview::stepTestStages. Enter in the field commits what was typed before accepting, so the
 * caller reads the settled number through value() after exec returns.
 */
#include "forms/script/TFormTestSequence.h"

#include "script/ScriptViewRules.h"
#include "widgets/Fonts.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int minimumStages = 1;
constexpr int maximumStages = 254;
} // namespace

TFormTestSequence::TFormTestSequence(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Test 2 Sequence"));
    setFixedSize(330, 88);
    QFont font = fonts::design();
    setFont(font);
    auto *label = new QLabel(QStringLiteral("Number of Test Stages"), this);
    label->setGeometry(12, 16, 150, 20);
    iIntegerTestStages = new IntegerField(10, 3, this);
    iIntegerTestStages->setGeometry(168, 14, 48, 24);
    iIntegerTestStages->setAlignment(Qt::AlignRight);
    iIntegerTestStages->setValue(1);
    // Typing 0 shows 1 and typing 300 shows 254.
    iIntegerTestStages->onUserChange = [this](int typed) {
        iIntegerTestStages->setValue(std::clamp(typed, minimumStages, maximumStages));
    };
    iIntegerTestStages->installEventFilter(this);
    OvcSpinnerTestStages = new Spinner(this);
    OvcSpinnerTestStages->setGeometry(218, 14, 18, 24);
    OvcSpinnerTestStages->onStep = [this](int direction) { OvcSpinnerTestStagesClick(direction); };
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(160, 52, 75, 26);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(245, 52, 75, 26);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormTestSequence::value() const
{
    return iIntegerTestStages->value();
}

void TFormTestSequence::setValue(int stages)
{
    // Callers' values are clamped the same way, so 0 becomes 1 and 500 becomes 254.
    iIntegerTestStages->setValue(std::clamp(stages, minimumStages, maximumStages));
}

void TFormTestSequence::iIntegerTestStagesKeyDown(int key)
{
    // The typed text is committed before value() is read, so the step starts from it.
    iIntegerTestStages->commitTyped();
    iIntegerTestStages->setValue(scriptview::stepTestStages(value(), key == Qt::Key_Up ? 1 : -1));
}

void TFormTestSequence::OvcSpinnerTestStagesClick(int direction)
{
    // Zero is no step; any other direction counts as exactly one stage up or down.
    if (direction == 0)
        return;
    iIntegerTestStages->setValue(scriptview::stepTestStages(value(), direction > 0 ? 1 : -1));
}

bool TFormTestSequence::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == iIntegerTestStages && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            iIntegerTestStagesKeyDown(key);
            return true;
        }
        // Enter in the field is caught here so the typed text is committed before accept;
        // keyPressEvent accepts without committing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            iIntegerTestStages->commitTyped();
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormTestSequence::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the field after the base show, so typing starts there at once.
    iIntegerTestStages->setFocus();
}

void TFormTestSequence::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event); // Escape rejects
}
