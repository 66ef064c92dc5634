#pragma once

#include "viewkit/HelpedDialog.h"

class QTableView;

namespace dk::viewkit { class RecordTableModel; }

namespace dk::masterdata {

// The break-code dialog: the five standard codes (lunch, break, start shift,
// end shift, shift information; their rows keep RECNUM 1 to 5) and the
// further codes, numbered 6, 7, 8 ... without gaps. Every change is written
// at once; the DOS break-code file (compatible mode) and the shared list
// breakCodes follow it. Modeless, one instance, owned by the main window.
class BreakCodesDialog : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    // Shows the dialog, making it on first use.
    static BreakCodesDialog *start();
    // The open dialog, or nullptr (the shell hides it while it hosts a view).
    static BreakCodesDialog *instance();

    QTableView *grdStd() const { return m_std; }
    QTableView *grdOther() const { return m_other; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit BreakCodesDialog(QWidget *owner);
    void loadGrids();
    void reloadLater();
    viewkit::RecordTableModel *makeModel(const QString &sql, bool standard);
    void deleteSelectedOthers();

    QTableView *m_std = nullptr;
    QTableView *m_other = nullptr;
    viewkit::RecordTableModel *m_stdModel = nullptr;
    viewkit::RecordTableModel *m_otherModel = nullptr;
    bool m_closing = false;
};

} // namespace dk::masterdata
