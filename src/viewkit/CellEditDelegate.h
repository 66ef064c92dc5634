#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace dk::viewkit {

// Edits a grid cell in a box of limited length and hands the typed text to a
// check-and-write step before the cell takes it: a step that refuses (and
// says why) leaves the cell as it was.
class CellEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Commit = std::function<bool(const QModelIndex &index, const QString &text)>;
    CellEditDelegate(int maxLength, Commit commit, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    int m_maxLength;
    Commit m_commit;
};

} // namespace dk::viewkit
