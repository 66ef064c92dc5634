#pragma once

#include <QListWidget>
#include <QToolBox>

namespace dk::shell {

// One group's list of items: large pictures with their captions below, one
// column, a click (or Enter or Space on the current item) chooses an item.
class ListBarGroup : public QListWidget {
    Q_OBJECT
public:
    explicit ListBarGroup(QWidget *parent = nullptr);
    QListWidgetItem *itemByKey(const QString &key) const;

signals:
    void chosen(QListWidgetItem *item);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
};

// The navigation bar on the left of the main window: groups of keyed items,
// one group open at a time. Opening a group is reported after the fact and
// can be undone by making the previous group current again.
class ListBar : public QToolBox {
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int PictureRole = Qt::UserRole + 1;

    explicit ListBar(QWidget *parent = nullptr);

    int addGroup(const QString &caption, const QString &key);
    void addItem(int group, const QString &caption, const QString &key, const QString &pictureKey);
    bool removeItem(const QString &key);

    int groupCount() const { return count(); }
    // The width the widest group caption needs to be read whole.
    int captionWidth() const;
    QString groupKey(int index) const;
    QString groupCaption(int index) const { return itemText(index); }
    int groupIndex(const QString &key) const;
    ListBarGroup *group(int index) const;
    QStringList itemKeys(int group) const;
    QListWidgetItem *findItem(const QString &key) const;
    // Makes a group current without reporting it.
    void setCurrentGroup(int index);
    // The group of the item of the key shows the item of frontKey (the view
    // in front) chosen, or none when that item lies in another group: while
    // the choice of the key waits on the view in front (a question about an
    // entry in progress), and after it was refused.
    void showFrontChosen(const QString &key, const QString &frontKey);
    // The item of the key shown chosen in its group.
    void showChosen(const QString &key);

signals:
    void groupClicked(int index, int previous);
    void itemClicked(const QString &key);

private:
    void currentGroupChanged(int index);

    QStringList m_keys;
    int m_current = 0;
};

} // namespace dk::shell
