#pragma once
#include <QAbstractTableModel>
#include <QTableView>

#include <vector>

// The cells of a string grid: rows x columns of texts, the first fixedRows rows and fixedColumns
// columns drawn as headings.
class StringGridModel : public QAbstractTableModel {
public:
    explicit StringGridModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setSize(int rows, int columns);
    void setFixed(int rows, int columns);
    // Outside the grid: ignored (set) or empty (read). A cell set to the text it holds is left
    // alone, so that a refresh that changes nothing costs the views nothing.
    void setCell(int row, int column, const QString &text);
    QString cell(int row, int column) const;
    bool isFixed(int row, int column) const { return row < m_fixedRows || column < m_fixedColumns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    int m_rows = 0;
    int m_columns = 0;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    std::vector<QString> m_cells;
};

// The grid view: no headers of Qt's own (the fixed cells are the headings), columns that can be
// hidden, a tab in a cell drawn as a move to the next tab stop (every eight average characters),
// and the selection copied as tab-separated text.
class StringGrid : public QTableView {
public:
    explicit StringGrid(QWidget *parent = nullptr);

    StringGridModel &cells() { return m_model; }
    // The selected cells (all cells when none are selected) as rows of tab-separated texts,
    // leaving out hidden columns.
    QString selectionAsText() const;
    void copySelection() const;

private:
    StringGridModel m_model;
};
