#pragma once

#include "viewkit/HelpedDialog.h"
#include <QSet>
#include <QStringList>

class QListWidget;

namespace dk::productivity {

// "Filter Members": the members of one pivot field with a check box each;
// the members left unticked are hidden from the pivot and its totals.
class PivotMemberFilter : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    PivotMemberFilter(const QString &field, const QStringList &members, const QSet<QString> &hidden, QWidget *parent = nullptr);

    // The members unticked.
    QSet<QString> hidden() const;
    QListWidget *memberList() const { return m_list; }

private:
    void tickAll(bool on);
    QListWidget *m_list;
};

} // namespace dk::productivity
