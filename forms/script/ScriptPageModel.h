#pragma once
#include <QAbstractListModel>
#include <QIcon>

#include <map>
#include <memory>

class ScriptLines;

// The rows of one script page of the viewer: row k is line k of the script, shown as its 1-based
// number and its text (scriptview::lineNodeText) with its node picture. Nothing is kept per row:
// the texts are read from the interpreter's store of the script's lines, which stays as it was
// loaded while the page holds it, and only the pictures other than "no breakpoint" are kept.
class ScriptPageModel : public QAbstractListModel {
public:
    // icons: the node pictures by number, which outlive the model.
    explicit ScriptPageModel(const QIcon *icons, int iconCount, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The lines the rows show (null: every row shows an empty line).
    void setLines(std::shared_ptr<const ScriptLines> lines);
    const std::shared_ptr<const ScriptLines> &lines() const { return m_lines; }
    // Rows up to this many, added at the end.
    void growTo(int rows);
    QString rowText(int row) const;
    // The node picture of a row (0 unless set); -1 for a row that is not there.
    int picture(int row) const;
    void setPicture(int row, int picture);
    void clearPictures();

private:
    std::shared_ptr<const ScriptLines> m_lines;
    int m_rows = 0;
    std::map<int, int> m_pictures;
    const QIcon *m_icons;
    int m_iconCount;
};
