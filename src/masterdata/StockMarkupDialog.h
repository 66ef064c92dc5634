#pragma once

#include "platform/Outcome.h"

#include "viewkit/HelpedDialog.h"

class QLineEdit;
class QTableView;

namespace dk::viewkit { class RecordTableModel; }

namespace dk::masterdata {

// The default stock markup percent as start-up read it (materialMarkup), and
// its writer, which keeps the setting in step.
double matlMarkup();
// The default markup kept in the settings: done, or why it was not (the
// default then as it was).
Outcome setMatlMarkup(double percent);

// The stock markup dialog: the markup percent of every stock item that has
// one, editable in the grid; "Update All" gives every item the default in the
// box (and makes it the stored default); "Synchronize" gives the stock items
// without a markup the stored default and drops the markups of items no
// longer in stock. Modeless, one instance.
class StockMarkupDialog : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    static StockMarkupDialog *start();
    static StockMarkupDialog *instance();

    QTableView *grdView() const { return m_grid; }
    viewkit::RecordTableModel *gridModel() const { return m_model; }
    QLineEdit *txtMarkup() const { return m_txtMarkup; }

    void updateAll();
    void synchronize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StockMarkupDialog();
    void loadGrid();
    void normalizeMarkupBox();

    QTableView *m_grid = nullptr;
    viewkit::RecordTableModel *m_model = nullptr;
    QLineEdit *m_txtMarkup = nullptr;
};

} // namespace dk::masterdata
