#pragma once

#include "PivotEngine.h"
#include "PivotLayout.h"

#include <QSet>
#include <QWidget>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QListWidget;
class QTableView;

namespace dk::productivity {

class PivotTableModel;

// The pivot on screen: the field area (page fields with their member
// choice, column fields, row fields, the measures shown and the fields not
// in use; fields are dragged between the lists or moved with their context
// menu) over the table of the computed pivot. Every change of the
// arrangement runs the subtotal rule and computes the pivot again.
class PivotWidget : public QWidget {
    Q_OBJECT
public:
    enum class Area { Page, Columns, Rows, Unused };
    // Reads the facts summed by the fields, of the entries whose page fields
    // have the members chosen.
    using Loader = std::function<PivotFacts(const QStringList &fields, const QHash<QString, QString> &only)>;
    // The members a page field offers.
    using MemberLister = std::function<QStringList(const QString &field)>;

    explicit PivotWidget(QWidget *parent = nullptr);

    void setLoader(Loader loader, MemberLister members)
    {
        m_loader = std::move(loader);
        m_members = std::move(members);
    }
    // Reads the facts again and recomputes.
    void reload();
    bool hasData() const { return !m_facts.isEmpty(); }

    const PivotLayout &pivotLayout() const { return m_layout; }
    void setPivotLayout(const PivotLayout &layout);
    // Moves a field to an area at a position (-1: the end).
    void moveField(const QString &field, Area area, int position = -1);
    // The page field's member shown ("" for every member).
    void choosePageMember(const QString &field, const QString &member);
    void showMeasure(const QString &measure, bool on);
    // Hides members of a row or column field from the pivot and its totals
    // (none: every member shown).
    void hideMembers(const QString &field, const QSet<QString> &hidden);
    // Lets the user tick the members of a field to show ("Filter Members").
    void filterMembers(const QString &field);

    const PivotTable &table() const;
    PivotTableModel *model() const { return m_model; }
    QTableView *tableView() const { return m_view; }
    QListWidget *areaList(Area area) const;

signals:
    void arrangementChanged();

private:
    QWidget *buildFieldArea();
    void showLayout();
    void readLists();
    void recompute(bool reloadIfNeeded);
    void fillPageChoices();
    void listMenu(QListWidget *list, const QPoint &at);

    Loader m_loader;
    MemberLister m_members;
    QHash<QString, QStringList> m_memberCache;
    QHash<QString, QString> m_loadedOnly;
    PivotLayout m_layout;
    PivotFacts m_facts;
    QStringList m_loadedFields;
    PivotTableModel *m_model;
    QTableView *m_view;
    QListWidget *m_lists[4] = {};
    QListWidget *m_measures = nullptr;
    QHBoxLayout *m_pageChoices = nullptr;
    QList<QWidget *> m_pageBoxes;
    bool m_syncing = false;
};

} // namespace dk::productivity
