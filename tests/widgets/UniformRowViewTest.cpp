#include "widgets/UniformRowView.h"
#include "support/qt/QtTestApp.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

// UniformRowView stands in for the tree widget the script viewer had (one top-level node per line,
// no header, root or indentation, uniform rows, whole-row single selection): drawn and worked the
// same way, it must look and answer the same, node for node and pixel for pixel.

namespace {

QIcon mark(bool red)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (red) {
        p.setPen(Qt::darkRed);
        p.setBrush(Qt::red);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    }
    return QIcon(pixmap);
}

void keepHighlightWithoutFocus(QAbstractItemView &view)
{
    QPalette pal = view.palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    view.setPalette(pal);
}

struct SideBySide {
    bool app = (qtTestApp(), true);
    QTreeWidget tree;
    QStandardItemModel model;
    UniformRowView view;

    SideBySide()
    {
        const QIcon icons[2] = {mark(false), mark(true)};
        tree.setHeaderHidden(true);
        tree.setRootIsDecorated(false);
        tree.setItemsExpandable(false);
        tree.setUniformRowHeights(true);
        tree.setSelectionBehavior(QAbstractItemView::SelectRows);
        tree.setSelectionMode(QAbstractItemView::SingleSelection);
        tree.setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree.setIndentation(0);
        view.setModel(&model);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (QAbstractItemView *v :
             {static_cast<QAbstractItemView *>(&tree), static_cast<QAbstractItemView *>(&view)}) {
            v->setFont(fonts::design(9));
            keepHighlightWithoutFocus(*v);
            v->resize(300, 300);
            v->show();
        }
        for (int i = 0; i < 60; ++i) {
            const QString text =
                QString::asprintf("%4d: ", i + 1) +
                (i % 3 ? QStringLiteral("@A := @A + %1").arg(i)
                       : QStringLiteral("REM a line far wider than the view, which cuts it at its "
                                        "right edge"));
            auto *node = new QTreeWidgetItem(QStringList(text));
            node->setIcon(0, icons[i == 4]);
            tree.addTopLevelItem(node);
            model.appendRow(new QStandardItem(icons[i == 4], text));
        }
        // Both laid out before either has the focus: the tree lays its rows out only when it
        // first draws them, and gives the focus a current row only once they are laid out.
        QApplication::processEvents();
        tree.grab();
        view.grab();
        QApplication::processEvents();
    }

    // In front with the focus, and drawn.
    QImage picture(QAbstractItemView &v)
    {
        QApplication::setActiveWindow(&v);
        v.setFocus();
        QApplication::processEvents();
        return v.grab().toImage();
    }
    // Both the same: the current row, the top row and every pixel.
    void expectSame(const char *after)
    {
        SCOPED_TRACE(after);
        const QImage drawnByTree = picture(tree);
        EXPECT_TRUE(picture(view) == drawnByTree);
        EXPECT_EQ(view.currentIndex().row(), tree.currentIndex().row());
        EXPECT_EQ(view.verticalScrollBar()->value(), tree.verticalScrollBar()->value());
    }
};

TEST(UniformRowView, LooksAndAnswersAsTheTreeOfOneNodePerLineItStandsFor)
{
    SideBySide s;
    EXPECT_EQ(s.view.rowHeight(), s.tree.visualItemRect(s.tree.topLevelItem(0)).height());
    s.expectSame("shown");
    s.tree.setCurrentItem(s.tree.topLevelItem(20));
    s.tree.scrollToItem(s.tree.topLevelItem(20), QAbstractItemView::PositionAtCenter);
    s.view.setCurrentIndex(s.model.index(20, 0));
    s.view.scrollTo(s.model.index(20, 0), QAbstractItemView::PositionAtCenter);
    s.expectSame("a line shown at the centre");
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up,
                              Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(&s.tree, key);
        QTest::keyClick(&s.view, key);
        s.expectSame(("key " + std::to_string(key)).c_str());
    }
    QTest::mouseClick(s.tree.viewport(), Qt::LeftButton, {}, QPoint(100, 95));
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, QPoint(100, 95));
    s.expectSame("a click");
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(&s.tree), static_cast<QAbstractItemView *>(&s.view)}) {
        QWheelEvent wheel(QPointF(100, 100), v->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &wheel);
    }
    s.expectSame("the wheel");
    EXPECT_EQ(s.view.indexAt(QPoint(100, 95)).row(), s.tree.indexAt(QPoint(100, 95)).row());
    EXPECT_FALSE(s.view.indexAt(QPoint(100, -1)).isValid());
}

// Rows added at the end while shown: the view keeps its place, and the new rows are there to scroll
// to and to select.
TEST(UniformRowView, RowsAddedAtTheEndAreThereAtOnce)
{
    qtTestApp();
    QStandardItemModel model;
    UniformRowView view;
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_FALSE(view.indexAt(QPoint(10, 10)).isValid());
    for (int i = 0; i < 500; ++i)
        model.appendRow(new QStandardItem(QString::number(i)));
    EXPECT_EQ(view.rowCount(), 500);
    EXPECT_EQ(view.firstShownRow(), 0);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 500 - view.viewport()->height() / view.rowHeight());
    view.setCurrentIndex(model.index(499, 0));
    view.scrollTo(model.index(499, 0));
    EXPECT_EQ(view.indexAt(view.visualRect(model.index(499, 0)).center()).row(), 499);
    model.removeRows(100, 400);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 100 - view.viewport()->height() / view.rowHeight());
}

// A page of millions of rows that counts how often a row's text is read.
class CountingRows : public QAbstractListModel {
public:
    explicit CountingRows(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        ++reads;
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("%1: line").arg(index.row() + 1))
                                       : QVariant();
    }
    mutable long long reads = 0;

private:
    int m_rows;
};

struct BigPage {
    static constexpr int rows = 2'000'000;
    bool app = (qtTestApp(), true);
    CountingRows model{rows};
    UniformRowView view;

    BigPage()
    {
        view.setModel(&model);
        view.resize(300, 300);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        view.setCurrentIndex(model.index(5, 0));
        QApplication::processEvents();
        view.grab();
    }
    // Drawing reads each row in sight a few times; a walk over the rows reads millions.
    static constexpr long long fewReads = 10'000;
};

// The pages have no search by typed letters: a letter or digit reads no row beyond those drawn
// and leaves the current row, where the search would have read every row's text to find "1..".
TEST(UniformRowView, ATypedLetterOrDigitReadsNoRowsAndMovesNothing)
{
    BigPage page;
    page.model.reads = 0;
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Z, Qt::Key_1}) {
        QTest::keyClick(&page.view, key);
        page.view.grab();
    }
    EXPECT_LT(page.model.reads, BigPage::fewReads);
    EXPECT_EQ(page.view.currentIndex().row(), 5);
    QTest::keyClick(&page.view, Qt::Key_Down);
    EXPECT_EQ(page.view.currentIndex().row(), 6) << "the keys that move keep working";
}

// Accessibility sees the view as a list of its rows, under its own class name, and reads a row's
// text, place and state only when asked.
TEST(UniformRowView, AccessibilitySeesAListOfTheRowsReadOnDemand)
{
    BigPage page;
    page.model.reads = 0;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&page.view);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->object()->metaObject()->className(), "UniformRowView");
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), BigPage::rows);
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->rowCount(), BigPage::rows);
    EXPECT_EQ(list->tableInterface()->columnCount(), 1);

    QAccessibleInterface *last = list->child(BigPage::rows - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->role(), QAccessible::ListItem);
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("2000000: line"));
    EXPECT_TRUE(last->state().invisible);
    EXPECT_EQ(list->indexOfChild(last), BigPage::rows - 1);
    EXPECT_EQ(list->tableInterface()->cellAt(BigPage::rows - 1, 0), last);
    EXPECT_EQ(last->tableCellInterface()->rowIndex(), BigPage::rows - 1);
    EXPECT_EQ(list->child(BigPage::rows), nullptr);

    QAccessibleInterface *current = list->focusChild();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(QAccessible::Name), QStringLiteral("6: line"));
    EXPECT_TRUE(current->state().focused);
    EXPECT_TRUE(current->state().selected);
    EXPECT_FALSE(current->state().invisible);
    EXPECT_EQ(list->tableInterface()->selectedRows(), QList<int>{5});
    const QRect place = current->rect();
    EXPECT_EQ(list->childAt(place.center().x(), place.center().y()), current);
    EXPECT_LT(page.model.reads, BigPage::fewReads);
}

} // namespace
