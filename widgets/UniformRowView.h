#pragma once
#include <QAbstractItemView>

// A view of a flat model (one column) whose rows all have the height of the first. The rows are laid
// out by arithmetic, so the view keeps nothing per row and rows added at the end cost nothing more
// than the rows shown (Qt's list and tree views keep a record for every row and lay all of them out
// again as rows come). It draws as a tree view without header, root or lines does: whole rows
// through the item delegate, a text wider than the view cut at its right with "...", one row
// selected at a time; it scrolls by rows. Selection, the current row, the keyboard and the mouse
// are the item view's own, but for the search by typed letters, which the view does not do: it
// would read every row's text on the window's thread at each key.
//
// Accessibility sees a list (the view's own class) whose items are the rows, one column each, with
// their text and their selected and focused states, read from the model as asked: nothing is kept
// for a row that nobody asked about.
class UniformRowView : public QAbstractItemView {
    Q_OBJECT

public:
    explicit UniformRowView(QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void setModel(QAbstractItemModel *model) override;
    void reset() override;
    void doItemsLayout() override;

    // The height of every row: the size hint of the first (the font's height while there is none).
    int rowHeight() const;
    int rowCount() const;
    // The row shown at the top.
    int firstShownRow() const;
    // No search by typed letters (see above).
    void keyboardSearch(const QString &search) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    // Tell accessibility which row has the focus and which rows were selected or deselected.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    // Rows that fit whole in the viewport (at least one).
    int wholeRowsShown() const;
    QModelIndex rowIndex(int row) const;
    // After rows went or the model was laid out anew: the scroll range and the picture.
    void relayout();

    mutable int m_rowHeight = 0;
    QList<QMetaObject::Connection> m_modelConnections;
};
