#pragma once

#include "HelpedDialog.h"

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace dk::viewkit {

// What a lookup is asked to do (the arguments of LookupDialog::lookUpWithSharedDialog).
// The source is read on the program's shared connection.
struct LookupRequest {
    QString vsRecordSource;  // a table name or a SELECT yielding vsCol1 and vsCol2
    QString vsOption1;       // text of the search-by-key option
    QString vsOption2;       // text of the search-by-description option
    QString vsCol1;          // key column: grid column 0, key list
    QString vsCol2;          // description column: grid column 1, description list
    QString vsHdr1;
    QString vsHdr2;
    QString vsTitle;         // window caption; the status text reads vsTitle + "..." meanwhile
    QString vsSelected;      // key text put into the key list; empty leaves it as it is
    QString vsChk;           // check box caption (empty hides it); after OK "0" or "1"
    bool vbDestroy = true;   // unload the dialog at the end
    bool vbShow = true;      // show it modally and return the choice
    bool vbLoad = true;      // fill both lists from the data source
    QString vsFormat1;       // number format of the key for Enter and OK ("00000000"); empty: Enter does nothing
    QString vsFormat2;       // kept, not applied
};

// Finds one row of a table or query by its key or its description and
// returns the key. A dialog can be kept loaded, filled once and shown again
// by later calls (vbDestroy false); the program-wide one serves one call at a
// time. F1 in it opens the help of the caller's screen it serves.
class LookupDialog : public HelpedDialog {
    Q_OBJECT
public:
    LookupDialog(const HelpPlace &help, QWidget *parent);
    ~LookupDialog() override;

    // On the program-wide dialog. Returns the key of the row chosen with OK or
    // a double-click (the row the visible list names), or "" (cancelled, not
    // shown, or no rows). Errors of the data source reach the caller as
    // db::DbError.
    static QString lookUpWithSharedDialog(LookupRequest &request, const HelpPlace &help);
    // The same on this dialog (a dialog kept by its caller).
    QString lookUp(LookupRequest &request);

    // Adds one row to both lists, in step (for a caller that fills them itself).
    void addItem(const QString &key, const QString &description);
    // Fills both lists from the data source.
    void fillCombos();
    // Moves the grid to the row the visible list's text names (see namedRow);
    // false, the grid left where it was, when it names none.
    bool syncFind();

    std::array<QRadioButton *, 2> optSearchBy{};
    std::array<QComboBox *, 2> cboSearch{};
    QTableView *grdView = nullptr;
    QCheckBox *chkOption = nullptr;
    std::array<QPushButton *, 2> btnAction{};

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;

private:
    int activeList() const;
    // What a list shows for a row of the grid: its key, or its description
    // ("Description N/A for Job " and the key when it has none).
    QString entryText(int row, int column) const;
    // The grid's row a text of a list (0 keys, 1 descriptions) names: the
    // row of the list's entry that is the text, else the first row whose
    // entry it is; -1 when none is, and for an empty text.
    int namedRow(int list, const QString &text) const;
    void loadSource(const LookupRequest &r);
    void rowChanged();
    void optionChosen(int index);
    bool keyEnter();
    // Chooses the first entry of a list (0 keys, 1 descriptions) that
    // begins with its text, the key written with the key format, and moves
    // the grid to it; false, after a beep, when none does. Either way the
    // whole text is selected.
    bool findEntry(int list);
    // The grid's row is the one the visible list names, looked up when
    // its text is not that row's; false when it names none.
    bool settleList();
    void finish(int button);
    void unload();

    QStandardItemModel *m_model = nullptr;
    QString m_format1;
    QString m_format2;
    int m_button = 0;
    bool m_syncing = false;
    bool m_unloaded = false;
};

// A number format of zeros ("00000000", "0.00") applied to a text; a text
// that is not a number, or a format of another kind, leaves the text as typed.
QString formatNumberText(const QString &text, const QString &format);

} // namespace dk::viewkit
