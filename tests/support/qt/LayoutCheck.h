#pragma once
#include "widgets/StringGrid.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

// Finds what a user sees as a broken window: a caption, value or heading that needs more room than
// its control has, a grid cell whose text wraps or is cut in its cell, a control that lies outside
// its parent or across its group's frame, a picture (a sign picture, an image) that is cut by the
// window's edge or by its own control, and two visible controls on top of each other. Each finding
// names the window, the control and the pixels missing; a sign picture that draws under its own
// header or footer is found too. A control whose text is meant to be cut says so with the property
// "quarnelElides"; a control placed over another on purpose with "quarnelOverlays".
namespace layoutCheck {

inline QString describe(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    else if (auto *group = qobject_cast<const QGroupBox *>(w))
        text = group->title();
    else if (auto *edit = qobject_cast<const QLineEdit *>(w))
        text = edit->text();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text.left(40).replace(QLatin1Char('\n'), QLatin1Char('|')) +
                QStringLiteral("\"");
    return name;
}

// A control's text as drawn: "&&" is one ampersand, a single "&" marks the accelerator.
inline QString shownText(const QString &text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&')) {
                shown += text[i];
                continue;
            }
        }
        shown += text[i];
    }
    return shown;
}

inline int textWidth(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

inline bool flagged(const QWidget *w, const char *property)
{
    return w->property(property).toBool();
}

class Walker {
public:
    explicit Walker(const QWidget &window)
        : m_root(&window),
          m_window(window.objectName().isEmpty()
                       ? QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(" \"") +
                             window.windowTitle() + QStringLiteral("\"")
                       : window.objectName())
    {
    }

    QStringList faults;

    void walk(const QWidget &parent)
    {
        QList<const QWidget *> shown;
        for (QObject *object : parent.children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow() || !child->isVisibleTo(m_root))
                continue;
            if (child->objectName().startsWith(QStringLiteral("qt_")) &&
                !qobject_cast<QStackedWidget *>(child) && !qobject_cast<QTabBar *>(child))
                continue;
            shown.push_back(child);
        }
        for (const QWidget *child : shown) {
            insideParent(parent, *child);
            ownText(*child);
            if (child->inherits("TMimicFrame")) {
                insideWindow(*child);
                textsClear(*child);
            }
            if (descends(*child))
                walk(*child);
        }
        if (qobject_cast<const QStackedWidget *>(&parent))
            return;
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j) {
                const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
                if (both.isEmpty() || flagged(shown[i], "quarnelOverlays") ||
                    flagged(shown[j], "quarnelOverlays"))
                    continue;
                fault(*shown[i], QStringLiteral("overlaps %1 by %2 x %3 px")
                                     .arg(describe(shown[j]))
                                     .arg(both.width())
                                     .arg(both.height()));
            }
    }

private:
    const QWidget *m_root;
    QString m_window;

    void fault(const QWidget &w, const QString &what)
    {
        faults << m_window + QStringLiteral(": ") + describe(&w) + QStringLiteral(" ") + what;
    }

    void missing(const QWidget &w, const char *what, int width, int height)
    {
        if (width > 0 || height > 0)
            fault(w, QStringLiteral("%1 needs %2 px more width and %3 px more height")
                         .arg(QString::fromLatin1(what))
                         .arg(std::max(width, 0))
                         .arg(std::max(height, 0)));
    }

    // Qt's compound controls are checked as a whole, not by their inner parts.
    static bool descends(const QWidget &w)
    {
        return !qobject_cast<const QAbstractScrollArea *>(&w) && !qobject_cast<const QComboBox *>(&w) &&
               !qobject_cast<const QAbstractSpinBox *>(&w) && !qobject_cast<const QTabBar *>(&w);
    }

    // The room a parent gives its children: a group box keeps its frame and its title.
    void insideParent(const QWidget &parent, const QWidget &child)
    {
        QRect room = parent.rect();
        const QRect at = child.geometry();
        if (auto *group = qobject_cast<const QGroupBox *>(&parent); group && !group->isFlat()) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect frame =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
            const QRect label =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            room = frame.adjusted(1, 1, -1, -1);
            if (!group->title().isEmpty() && at.intersects(label) && !flagged(&child, "quarnelOverlays"))
                fault(child, QStringLiteral("covers the title of its group by %1 px")
                                 .arg(at.intersected(label).height()));
            if (!group->title().isEmpty())
                room.setTop(std::max(room.top(), label.top()));
        }
        const int beyond = std::max({room.left() - at.left(), room.top() - at.top(),
                                     at.right() - room.right(), at.bottom() - room.bottom()});
        if (beyond > 0)
            fault(child, QStringLiteral("lies %1 px outside %2").arg(beyond).arg(describe(&parent)));
    }

    // A sign picture takes the size its shape asks for, whatever room its layout gives it: it must
    // lie wholly inside the part of the window that shows, which every parent of it may cut.
    void insideWindow(const QWidget &picture)
    {
        const QRect at(picture.mapTo(m_root, QPoint(0, 0)), picture.size());
        QRect shows = m_root->rect();
        for (const QWidget *p = picture.parentWidget(); p && p != m_root; p = p->parentWidget())
            shows &= QRect(p->mapTo(m_root, QPoint(0, 0)), p->size());
        const int beyond = std::max({shows.left() - at.left(), shows.top() - at.top(),
                                     at.right() - shows.right(), at.bottom() - shows.bottom()});
        if (beyond > 0)
            fault(picture, QStringLiteral("picture of %1 x %2 px is cut %3 px by the window's edge")
                               .arg(at.width())
                               .arg(at.height())
                               .arg(beyond));
    }

public:
    // A sign picture draws its header and footer over what it draws: a lantern, the aspect or the
    // text of the sign under them makes them hard to read. The picture says what lies beneath.
    void textsClear(const QWidget &picture)
    {
        QString beneath;
        if (!QMetaObject::invokeMethod(const_cast<QWidget *>(&picture), "partsOverText", Qt::DirectConnection,
                                       Q_RETURN_ARG(QString, beneath)))
            fault(picture, QStringLiteral("cannot say what lies under its header and footer"));
        else if (!beneath.isEmpty())
            fault(picture, beneath);
    }

private:
    void ownText(const QWidget &w)
    {
        if (flagged(&w, "quarnelElides"))
            return;
        const QFontMetrics metrics(w.font());
        if (auto *label = qobject_cast<const QLabel *>(&w)) {
            if (!label->pixmap().isNull()) {
                if (!label->hasScaledContents()) {
                    const QSize need = label->pixmap().deviceIndependentSize().toSize();
                    const QRect room = label->contentsRect();
                    missing(w, "its picture", need.width() - room.width(), need.height() - room.height());
                }
                return;
            }
            if (label->text().isEmpty())
                return;
            if (label->wordWrap()) {
                missing(w, "its text", 0, label->heightForWidth(label->width()) - label->height());
                return;
            }
            const QSize need = label->sizeHint();
            missing(w, "its text", need.width() - label->width(), need.height() - label->height());
        } else if (auto *box = qobject_cast<const QCheckBox *>(&w)) {
            buttonText(*box, QStyle::SE_CheckBoxContents);
        } else if (auto *radio = qobject_cast<const QRadioButton *>(&w)) {
            buttonText(*radio, QStyle::SE_RadioButtonContents);
        } else if (auto *push = qobject_cast<const QPushButton *>(&w)) {
            if (push->text().isEmpty())
                return;
            QStyleOptionButton option;
            option.initFrom(push);
            const QRect contents =
                push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            missing(w, "its caption", textWidth(metrics, shownText(push->text())) + icon - contents.width(),
                    metrics.height() - contents.height());
        } else if (auto *group = qobject_cast<const QGroupBox *>(&w)) {
            if (group->title().isEmpty())
                return;
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect label =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            // The title keeps the same inset at its right as at its left.
            missing(w, "its title",
                    label.left() + textWidth(metrics, shownText(group->title())) + label.left() -
                        group->width(),
                    0);
        } else if (auto *tabs = qobject_cast<const QTabBar *>(&w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i))
                    continue;
                const QRect tab = tabs->tabRect(i);
                const int beyond =
                    std::max(tab.right() - tabs->rect().right(), tabs->rect().left() - tab.left());
                if (beyond > 0)
                    fault(w, QStringLiteral("tab \"%1\" lies %2 px beyond the visible tabs")
                                 .arg(tabs->tabText(i))
                                 .arg(beyond));
                // The bar gives each tab its text width and this much room around it.
                const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
                const int need = textWidth(tabs->fontMetrics(), shownText(tabs->tabText(i))) + space;
                if (need > tab.width())
                    fault(w, QStringLiteral("tab \"%1\" needs %2 px more width")
                                 .arg(tabs->tabText(i))
                                 .arg(need - tab.width()));
            }
        } else if (auto *grid = dynamic_cast<const StringGrid *>(&w)) {
            stringGrid(*grid);
        } else if (auto *view = qobject_cast<const QAbstractItemView *>(&w)) {
            if (auto *table = qobject_cast<const QTableView *>(view))
                header(w, *table->horizontalHeader());
            else if (auto *tree = qobject_cast<const QTreeView *>(view))
                header(w, *tree->header());
        } else if (auto *edit = qobject_cast<const QLineEdit *>(&w)) {
            if (!edit->isReadOnly() || edit->text().isEmpty())
                return;
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->hasFrame()
                                   ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                                   : 0;
            const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            const QMargins margins = edit->textMargins();
            // Two pixels each side, as the edit itself keeps.
            missing(w, "its value",
                    metrics.horizontalAdvance(edit->text()) + 4 + margins.left() + margins.right() -
                        contents.width(),
                    metrics.height() - contents.height());
        } else if (auto *combo = qobject_cast<const QComboBox *>(&w)) {
            if (combo->currentText().isEmpty())
                return;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            missing(w, "its current entry", metrics.horizontalAdvance(combo->currentText()) - field.width(),
                    metrics.height() - field.height());
        }
    }

    template <class Button> void buttonText(const Button &button, QStyle::SubElement contentsElement)
    {
        if (button.text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        const QRect contents = button.style()->subElementRect(contentsElement, &option, &button);
        const QFontMetrics metrics(button.font());
        missing(button, "its caption", textWidth(metrics, shownText(button.text())) - contents.width(),
                metrics.height() - contents.height());
    }

    void header(const QWidget &w, const QHeaderView &header)
    {
        if (!header.isVisibleTo(m_root) || !header.model())
            return;
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        for (int section = 0; section < header.count(); ++section) {
            if (header.isSectionHidden(section))
                continue;
            const QString text = header.model()->headerData(section, header.orientation()).toString();
            const int need = header.fontMetrics().horizontalAdvance(text) + 2 * margin;
            if (need > header.sectionSize(section))
                fault(w, QStringLiteral("heading \"%1\" needs %2 px more width")
                             .arg(text)
                             .arg(need - header.sectionSize(section)));
        }
    }

    // A data cell's text as the grid draws it: on one line, or wrapped when the grid wraps, it must
    // fit its cell, else the grid cuts it (an ellipsis, or lines below the row).
    void dataCell(const StringGrid &grid, int row, int column)
    {
        auto &cells = const_cast<StringGrid &>(grid).cells();
        const QModelIndex index = cells.index(row, column);
        QStyleOptionViewItem option;
        option.initFrom(&grid);
        option.font = grid.font();
        option.fontMetrics = QFontMetrics(option.font);
        option.rect = QRect(0, 0, grid.columnWidth(column), grid.rowHeight(row));
        option.textElideMode = grid.textElideMode();
        if (grid.wordWrap())
            option.features |= QStyleOptionViewItem::WrapText;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const QSize need = grid.itemDelegateForIndex(index)->sizeHint(option, index);
        const int wider = need.width() - option.rect.width();
        const int taller = need.height() - option.rect.height();
        if (wider > 0 || taller > 0)
            fault(grid,
                  QStringLiteral("cell %1,%2 \"%3\" needs %4 px more width and %5 px more height")
                      .arg(row)
                      .arg(column)
                      .arg(cells.cell(row, column).left(40).replace(QLatin1Char('\t'), QStringLiteral("\\t")))
                      .arg(std::max(wider, 0))
                      .arg(std::max(taller, 0)));
    }

    // The fixed rows of a string grid are its headings: each must fit its cell, and every column
    // that has one must lie inside the grid's view. Every other cell's text must fit its cell.
    void stringGrid(const StringGrid &grid)
    {
        auto &cells = const_cast<StringGrid &>(grid).cells();
        const int viewWidth = grid.viewport()->width();
        for (int column = 0; column < cells.columnCount(); ++column) {
            if (grid.isColumnHidden(column))
                continue;
            for (int row = 0; row < cells.rowCount(); ++row) {
                const bool heading = cells.isFixed(row, column);
                const QString text = cells.cell(row, column);
                if (text.isEmpty() || grid.isRowHidden(row))
                    continue;
                if (!heading) {
                    dataCell(grid, row, column);
                    continue;
                }
                QFont font = grid.font();
                if (const QVariant role = cells.data(cells.index(row, column), Qt::FontRole); role.isValid())
                    font = role.value<QFont>();
                const QFontMetrics metrics(font);
                // A cell keeps three pixels of margin each side of its text.
                const int need = metrics.horizontalAdvance(text) + 6;
                if (need > grid.columnWidth(column))
                    fault(grid, QStringLiteral("heading \"%1\" needs %2 px more width")
                                    .arg(text.trimmed())
                                    .arg(need - grid.columnWidth(column)));
                if (row == 0 && grid.columnViewportPosition(column) + grid.columnWidth(column) > viewWidth &&
                    !flagged(&grid, "quarnelScrolls"))
                    fault(grid, QStringLiteral("column \"%1\" lies %2 px beyond the grid's view")
                                    .arg(text.trimmed())
                                    .arg(grid.columnViewportPosition(column) + grid.columnWidth(column) -
                                         viewWidth));
            }
        }
    }
};

// Every finding in a shown window, or none.
inline QStringList faults(const QWidget &window)
{
    Walker walker(window);
    if (window.inherits("TMimicFrame"))
        walker.textsClear(window);
    walker.walk(window);
    return walker.faults;
}

} // namespace layoutCheck
