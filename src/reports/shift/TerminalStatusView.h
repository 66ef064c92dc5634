#pragma once

#include "shop/shift/TerminalStore.h"

#include "viewkit/HostedView.h"

class QChartView;
class QLabel;
class QListWidget;
class QSplitter;
class QTreeWidget;

namespace dk::viewkit { class ToolbarLayout; }

namespace dk::shift {

// The terminal status view: the shop-floor terminals that have operations
// open, a chart of how many each has, and the open operations of the
// terminal picked. It reads the terminal status files in compatible mode and
// the open-operations table otherwise; F5 or REFRESH reads them again.
class TerminalStatusView : public viewkit::HostedView {
    Q_OBJECT
public:
    explicit TerminalStatusView(QWidget *parent = nullptr);

    int helpContext() const override { return 13; }
    // Chosen again: the terminals as they are now.
    void reentered() override;
    // In front: the status line of the view before it is cleared.
    void afterHosted() override;

    // Refills the terminal list and the chart and shows the first
    // terminal's operations; "" or the text of the last error met.
    QString loadTerminals();
    // Lists the operations of the terminal at a position of the list.
    QString loadTerminal(int index);

    viewkit::ToolbarLayout *toolBar() const { return m_toolBar; }
    QListWidget *terminalList() const { return lstTerms; }
    QTreeWidget *operationList() const { return lstTerm; }
    QChartView *chart() const { return chtTerms; }
    // Says, over the empty terminal list, that no terminal has operations open.
    QLabel *noTerminalsNote() const { return lblNoTerminals; }
    const QList<Terminal> &terminals() const { return m_terminals; }
    double chartMaximum() const { return m_chartMax; }
    int listStyle() const { return m_style; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onTool(const QString &name);
    void toggleChart();
    void toggleLock();
    void setListStyle(int style);
    void fillChart();
    void showMessage(const QString &text);
    TerminalSource source() const;

    viewkit::ToolbarLayout *m_toolBar;
    QSplitter *m_splitter;
    QSplitter *m_lower;
    QListWidget *lstTerms;
    QTreeWidget *lstTerm;
    QChartView *chtTerms;
    QLabel *lblNoTerminals;

    QList<Terminal> m_terminals;
    double m_chartMax = 5;
    int m_style = 0;
    bool m_loading = false;
};

} // namespace dk::shift
