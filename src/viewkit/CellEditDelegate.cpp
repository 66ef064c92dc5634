/*
 * Limits a grid's line-edit editor to a length and passes the typed text through the commit check
 * before the model gets it.
 */
#include "CellEditDelegate.h"

#include <QLineEdit>

namespace dk::viewkit {

CellEditDelegate::CellEditDelegate(int maxLength, Commit commit, QObject *parent)
    : QStyledItemDelegate(parent), m_maxLength(maxLength), m_commit(std::move(commit))
{
}

QWidget *CellEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *le = qobject_cast<QLineEdit *>(w))
        le->setMaxLength(m_maxLength);
    return w;
}

void CellEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *le = qobject_cast<QLineEdit *>(editor);
    // An editor that is not a line edit is written as the base delegate writes it, without the
    // check.
    if (!le) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = le->text();
    // Unchanged text skips both the check and the write, so leaving a cell untouched never calls
    // the commit step.
    if (text == index.data(Qt::EditRole).toString())
        return;
    if (m_commit && !m_commit(index, text))
        return;
    model->setData(index, text, Qt::EditRole);
}

} // namespace dk::viewkit
