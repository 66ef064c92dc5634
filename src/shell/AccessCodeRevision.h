#pragma once

#include "viewkit/HelpedDialog.h"
#include <array>

class QLineEdit;
class QPushButton;

namespace dk::shell {

// "Access Code Revision": the old code, the new code and the new code again,
// for the master code (row 0) and the secondary code (row 1). A row is
// changed only when all three of its boxes are filled; both rows are checked
// before anything is saved, and both are saved together.
class AccessCodeRevision : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    explicit AccessCodeRevision(QWidget *parent = nullptr);
    // Shows the dialog modally over parent. OK checks each original code
    // against the code as the file holds it then, and saves only while the
    // file still holds that code.
    static void showDialog(QWidget *parent);

    std::array<QLineEdit *, 2> txtOrig{};
    std::array<QLineEdit *, 2> txtNew{};
    std::array<QLineEdit *, 2> txtRetype{};
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool rowComplete(int row) const;
    void updateOk();
    void ok();
};

} // namespace dk::shell
