#pragma once

#include "FailureBox.h"
#include "HostedView.h"

#include "database/TempDatabase.h"
#include "platform/Outcome.h"
#include "platform/report/ReportControl.h"
#include "platform/report/ReportRun.h"

#include <QString>
#include <memory>

class QFrame;
class QKeyEvent;
class QVBoxLayout;

namespace dk::db { class Database; }

namespace dk::viewkit {

class QueryGridModel;
class ReportGrid;
class ToolbarLayout;

// A report screen: hosted in the main window's panel, a toolbar from a
// layout file, a header panel with the view's criteria, a read-only grid
// over the view's query, and a report printed through the report control
// into the preview window or on the printer. Views whose data need work
// tables of their own keep a private result database while they are open.
//
// What every report view shares lives here: the panels, the destination
// tools PREVIEW and PRINTER, RUN and SETUP, the face tools BYJOB and BYCUST,
// the keys F3, F4, F5 and F9, the Apply of the result database with its
// status text and progress, and the report run. A view builds its header and
// grid in its constructor (its load), and supplies what its report is given
// (prepareReport) and, with a result database, how it is built.
class ReportView : public HostedView {
    Q_OBJECT
public:
    explicit ReportView(QWidget *parent = nullptr);
    ~ReportView() override;

    int helpContext() const override { return m_helpContext; }

    ToolbarLayout *toolBar() const { return m_toolBar; }
    ReportGrid *grid() const { return m_grid; }
    QueryGridModel *gridModel() const;
    report::ReportControl &reportControl() { return m_report; }

    // True while the view loads (its first query included).
    bool isLoading() const { return m_loading; }

    // The destination pair: PREVIEW checked sends the report to the preview
    // window, anything else to the printer.
    bool previewChecked() const;
    void choosePreview(); // F3: PREVIEW checked, PRINTER unchecked
    void choosePrinter(); // F4: PRINTER checked, PREVIEW unchecked

    // Prints the view's report (F5, RUN).
    void runReport();
    // The report control's printer set-up (F9, SETUP).
    void printerSetup();

    // Views with a result database: the path of the file ("" until the first
    // build made it), and the Apply that (re)builds it and rebinds the grid.
    QString resultDbPath() const { return m_resultDb.path(); }
    bool apply();

    // The shell's refresh of open views: the grid's statement runs again.
    void refreshOpenView() override;

protected:
    // --- Load, in this order: help context, toolbar, panels (done here),
    // then the view's own preparation under a Loading guard.
    void setHelpContextId(int id) { m_helpContext = id; }
    // Empties the toolbar and loads the layout file from the program folder.
    // A layout that cannot be read is reported; the view then has no tools
    // (its keys still work).
    void loadToolbar(const QString &layoutFile);
    // Where PREVIEW and PRINTER stand in band 0 (0 and 1 unless set).
    void setDestinationPositions(int preview, int printer);
    // The two faces BYJOB (form) and BYCUST (grid) switch between; a view
    // that sets none ignores the two tools.
    void setFaces(QWidget *form, QWidget *grid);

    QFrame *backgroundPanel() const { return m_background; }
    QFrame *formPanel() const { return m_form; }
    QFrame *headerPanel() const { return m_header; }
    // The form panel's layout: the header panel, then the grid.
    QVBoxLayout *formLayout() const { return m_formLayout; }

    class Loading {
    public:
        explicit Loading(ReportView *view) : m_view(view), m_was(view->m_loading) { view->m_loading = true; }
        ~Loading() { m_view->m_loading = m_was; }
        Loading(const Loading &) = delete;
        Loading &operator=(const Loading &) = delete;

    private:
        ReportView *m_view;
        bool m_was;
    };

    // The program's shared connection to the main database (nullptr when
    // none is open).
    static db::Database *mainDatabase();
    // Shows why there is no shared connection to the main database, when
    // there is none; the load goes on.
    void testDatabaseOpen();

    // --- Report. Fill in what the report is given: template, title,
    // selection formula, formulas, sort fields. The data folder, the
    // destination, the main window and data file 0 (the result database, or
    // the main database) are filled in already. A view that asks the print
    // scope or prepares data does it here; false prints nothing.
    virtual bool prepareReport(report::ReportRun &run);

    // --- The view's own keys (every key the pattern does not take: F3, F4,
    // F5 and F9 without Shift, Ctrl and Alt; a view checks the modifiers it
    // wants; true consumes the key) and tools (any name the pattern does not
    // know).
    virtual bool viewKey(QKeyEvent *event);
    virtual void viewTool(const QString &name);
    // What was typed into the view's criteria and not yet taken (a job
    // number without Enter) is taken as Enter takes it; false when it was
    // refused (the view has said why). The form and the grid (BYJOB,
    // BYCUST) take it before they trade places, so that both show what the
    // criteria show.
    virtual bool settleTyped() { return true; }
    // A view whose keys differ from the report keys (any modifiers): true
    // from overrideKey takes the key before F3, F4, F5 and F9 are read;
    // claimsKey keeps such keys from the main window's shortcuts.
    virtual bool overrideKey(QKeyEvent *event);
    virtual bool claimsKey(const QKeyEvent *event) const;
    // The RUN tool: the view's report (runReport) unless the view opens a
    // report dialog there instead.
    virtual void runTool() { runReport(); }

    // --- Result database. `createFailure` is the Apply's text when the file
    // cannot be made; `buildSteps` the progress steps of buildResult.
    void useResultDatabase(const QString &createFailure, int buildSteps);
    // First build: the view's work tables, links (linkMainTables) and
    // stored queries. Every Apply: buildResult refills them, stepping the
    // progress with progressStep. Both return what came of it: done, refused
    // (nothing to show) or failed; a db::DbError thrown is taken as failed.
    virtual Outcome attachTables(db::Database &result);
    virtual Outcome buildResult(db::Database &result, int &step);
    // The failure of a build that finds no main database open.
    static Outcome databaseNotOpen();
    // After a good build: binds the grid (and any other data source) to the
    // result; each binding step on its own, errors ignored.
    virtual void bindResult(db::Database &result);
    void progressStep(int &step, const QString &status = QString());
    // Links each main table into the result database under its own name.
    static void linkMainTables(db::Database &result, const QStringList &tables);
    // The connection on the result database (links and stored queries
    // restored); nullptr before the first build.
    db::Database *resultConnection();
    // Forgets the result database after a failed preparation and deletes
    // its file; the next build makes a new one.
    void discardResultDatabase();

    // --- Boxes with the program's title and the warning icon
    // (FailureBox.h). A failure's text, a blank line and the support request.
    void showErrorBox(const QString &text) const;
    // The same for an outcome; one that is done shows nothing.
    void showErrorBox(const Outcome &outcome) const;
    // The failure of an Apply or of a report's preparation: a beep, then the
    // text in the form of its kind (by default one line break and the
    // support request).
    void showFailureBox(const QString &text, FailureKind kind = FailureKind::StepFailure) const;
    // The form in which Apply shows what its build returned (attachTables,
    // buildResult); a file that cannot be made is always a StepFailure.
    void setBuildFailureKind(FailureKind kind) { m_buildFailureKind = kind; }

private:
    friend class KeyPreview;
    bool previewKey(QKeyEvent *event);
    bool wantsKey(const QKeyEvent *event) const;
    void onToolClicked(const QString &name, bool changed);

    int m_helpContext = 27;
    bool m_loading = false;
    int m_previewPosition = 0;
    int m_printerPosition = 1;

    ToolbarLayout *m_toolBar;
    QObject *m_keyPreview = nullptr;
    QFrame *m_background;
    QFrame *m_form;
    QVBoxLayout *m_formLayout;
    QFrame *m_header;
    ReportGrid *m_grid;
    QWidget *m_formFace = nullptr;
    QWidget *m_gridFace = nullptr;

    report::ReportControl m_report;

    bool m_usesResult = false;
    QString m_createFailure;
    FailureKind m_buildFailureKind = FailureKind::StepFailure;
    int m_buildSteps = 0;
    TempReportDatabase m_resultDb;
    std::unique_ptr<db::Database> m_resultConn;
    Outcome m_resultOpenError; // why the result file did not open
};

} // namespace dk::viewkit
