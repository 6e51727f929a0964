#include "forms/tools/TFormFilter.h"

#include "core/log/LogFilterKeys.h"
#include "forms/common/DialogKeys.h"
#include "widgets/Fonts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Group order of LogFilterKeys::groups().
enum GroupIndex { groupProtocol, groupHdlc, groupDirection, groupError, groupDeviceType, groupLink };

// The accelerator letter of each group, in the groups' order.
constexpr int groupKeys[] = {Qt::Key_P, Qt::Key_F, Qt::Key_D, Qt::Key_E, Qt::Key_T, Qt::Key_L};

} // namespace

TFormFilter::TFormFilter(QWidget *owner, Logger *logger) : QDialog(owner), m_logger(logger)
{
    setWindowTitle(QStringLiteral("Filter"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFont(fonts::design(fontPointSize));
    setFixedSize(clientWidth, clientHeight);

    const auto &groups = LogFilterKeys::groups();
    for (const LogFilterKeys::Group &group : groups) {
        auto *box = new QGroupBox(QString::fromLatin1(group.caption), this);
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(4, 0, 2, 0);
        grid->setVerticalSpacing(0);
        grid->setHorizontalSpacing(2);
        const int split = group.secondColumn;
        for (std::size_t i = 0; i < group.keys.size(); ++i) {
            auto *check = new QCheckBox(QString::fromLatin1(group.keys[i].caption), box);
            check->setObjectName(QString::fromLatin1(group.keys[i].name));
            connect(check, &QCheckBox::clicked, this, [this] { cbOnClick(); });
            const int index = static_cast<int>(i);
            if (split >= 0 && index >= split)
                grid->addWidget(check, index - split, 1);
            else
                grid->addWidget(check, index, 0);
            m_boxes.push_back(check);
        }
        m_groups.push_back(box);
    }

    ButtonShow = new QPushButton(QStringLiteral("&Show All"), this);
    ButtonHide = new QPushButton(QStringLiteral("&Hide All"), this);
    ButtonApply = new QPushButton(QStringLiteral("&Apply"), this);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonShow->setProperty("tag", 1);
    ButtonHide->setProperty("tag", 0);
    ButtonOK->setDefault(true);
    for (QPushButton *b : {ButtonShow, ButtonHide, ButtonApply, ButtonOK, ButtonCancel})
        b->setAutoDefault(false);
    ButtonOK->setAutoDefault(true);
    connect(ButtonShow, &QPushButton::clicked, this,
            [this] { ButtonShowHideClick(ButtonShow->property("tag").toInt()); });
    connect(ButtonHide, &QPushButton::clicked, this,
            [this] { ButtonShowHideClick(ButtonHide->property("tag").toInt()); });
    connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        ButtonOKClick();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Three columns: the 5-byte codes over the directions, the HDLC codes, and the errors, device
    // types and links.
    auto *columns = new QHBoxLayout;
    columns->setSpacing(4);
    auto *left = new QVBoxLayout;
    left->addWidget(m_groups[groupProtocol]);
    left->addWidget(m_groups[groupDirection]);
    left->addStretch();
    auto *middle = new QVBoxLayout;
    middle->addWidget(m_groups[groupHdlc]);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(m_groups[groupError]);
    right->addWidget(m_groups[groupDeviceType]);
    right->addWidget(m_groups[groupLink]);
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {ButtonShow, ButtonHide, ButtonApply, ButtonOK, ButtonCancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    m_keys = new DialogKeys(this);
    for (std::size_t g = 0; g < m_groups.size() && g < std::size(groupKeys); ++g) {
        const auto children = m_groups[g]->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly);
        if (children.isEmpty())
            continue;
        // A group's letter only moves the focus to its first box, as an accelerator does.
        QWidget *first = children.first();
        m_keys->bindAction(groupKeys[g], first, [first] { first->setFocus(Qt::ShortcutFocusReason); });
    }
    m_keys->bind(Qt::Key_S, ButtonShow, [this] { ButtonShow->click(); });
    m_keys->bind(Qt::Key_H, ButtonHide, [this] { ButtonHide->click(); });
    m_keys->bind(Qt::Key_A, ButtonApply, [this] { ButtonApply->click(); });
}

QCheckBox *TFormFilter::checkBox(const char *name) const
{
    for (QCheckBox *box : m_boxes)
        if (box->objectName() == QLatin1String(name))
            return box;
    return nullptr;
}

void TFormFilter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormFilter::FormShow()
{
    if (m_logger) {
        const std::vector<bool> shown = LogFilterKeys::read(*m_logger);
        for (std::size_t i = 0; i < m_boxes.size() && i < shown.size(); ++i)
            m_boxes[i]->setChecked(shown[i]);
    }
    ButtonApply->setEnabled(false);
}

void TFormFilter::cbOnClick()
{
    ButtonApply->setEnabled(true);
}

void TFormFilter::ButtonShowHideClick(int tag)
{
    for (QCheckBox *box : m_boxes)
        box->setChecked(tag == 1);
    // Setting a box from code counts as a click.
    cbOnClick();
}

std::vector<bool> TFormFilter::boxStates() const
{
    std::vector<bool> states;
    states.reserve(m_boxes.size());
    for (const QCheckBox *box : m_boxes)
        states.push_back(box->isChecked());
    return states;
}

void TFormFilter::ButtonOKClick()
{
    if (m_logger)
        LogFilterKeys::store(*m_logger, boxStates());
    ButtonApply->setEnabled(false);
}
