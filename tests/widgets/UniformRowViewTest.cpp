#include "widgets/UniformRowView.h"
#include "support/qt/QtTestApp.h"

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

} // namespace
