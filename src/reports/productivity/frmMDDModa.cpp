/*
 * A pivot screen built on a report view. The header and grid are hidden and a pivot widget fills
 * the form; that widget reads its facts and field members from the main database through
 * PivotStore each time it reloads. Layouts are opened from and saved to files. To print,
 * PrintPivot records preview or print and runs the report. prepareReport calls Apply first, and
 * BuildResult copies the pivot's rows into a PIVOTPRINT table in the result database. BuildResult
 * also writes a JSON print layout beside the result file, and the destructor deletes that file.
 */
#include "frmMDDModa.h"
#include "PivotStore.h"
#include "PivotTableModel.h"
#include "PivotWidget.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/FailureBox.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/WidgetUtils.h"
#include "platform/db/RowInserter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QSaveFile>
#include <QVBoxLayout>

namespace dk::productivity {

namespace {

const QString kFilter = QStringLiteral("Pivot Files (*.cub);;All Files(*.*)");

// Slots 1 to 4 of gBreakCodes are taken and slot 0 is skipped, so the list always has four
// entries.
QStringList breakCodes()
{
    QStringList codes;
    for (int k = 1; k <= 4; ++k)
        codes << state().gBreakCodes[k];
    return codes;
}

// A layout file's name as saved: ".cub" added when the name has no ending,
// so that Open, which lists the "*.cub" files, finds it.
QString withLayoutEnding(const QString &file)
{
    // A name that already has any ending is kept as typed. For example, "june.txt" stays as it is,
    // "june" becomes "june.cub" and "june." becomes "june.cub".
    if (!QFileInfo(file).suffix().isEmpty())
        return file;
    return file.endsWith(QLatin1Char('.')) ? file + QStringLiteral("cub") : file + QStringLiteral(".cub");
}

} // namespace

frmMDDModa::frmMDDModa(QWidget *parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("frmMDDModa"));
    setWindowTitle(QStringLiteral("Dravick Pivot Screen"));
    setHelpContextId(27);
    loadToolbar(QStringLiteral("Pivot.tb"));
    useResultDatabase(QStringLiteral("Could not create temporary data file for the pivot report."), 1);
    headerPanel()->hide();
    grid()->hide();
    dcModa = new PivotWidget(formPanel());
    formLayout()->addWidget(dcModa, 1);
    // Both lambdas look up the main database on every call rather than capturing it, and they
    // return empty results when none is open.
    dcModa->setLoader(
        [](const QStringList &fields, const QHash<QString, QString> &only) {
            db::Database *db = mainDatabase();
            return db ? PivotStore::load(*db, fields, breakCodes(), only) : PivotFacts{};
        },
        [](const QString &field) {
            db::Database *db = mainDatabase();
            return db ? PivotStore::members(*db, field) : QStringList();
        });
    // PREVIEW is an action here, not one of a destination pair.
    connect(toolBar(), &viewkit::ToolbarLayout::toolClicked, this, [this](const QString &name) {
        if (name == QLatin1String("PREVIEW"))
            PrintPivot(true);
    });
    // Loading is held during the first refresh so that handlers which check isLoading stay quiet
    // while the screen is being built.
    Loading loading(this);
    cHourGlass busy;
    RefreshView();
}

frmMDDModa::~frmMDDModa()
{
    // The template's path comes from the result file, so it can be found again here; nothing is
    // removed when there is no result file.
    const QString t = printTemplatePath();
    if (!t.isEmpty())
        QFile::remove(t);
}

void frmMDDModa::RefreshView()
{
    // any stays false when a database error is thrown, so the widget is hidden after the error box
    // is shown.
    bool any = false;
    try {
        db::Database *db = mainDatabase();
        any = db && PivotStore::hasEntries(*db);
        if (any)
            dcModa->reload();
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
    // No entries: the background alone, without a message.
    dcModa->setVisible(any);
}

void frmMDDModa::OpenPivot()
{
    const QString file = prompter().openFileName(QStringLiteral("Open Pivot File"), state().gDataDir, kFilter, this);
    if (file.isEmpty())
        return;
    PivotLayout layout;
    // The file is read into a local layout first, so the widget is changed only once the whole
    // file has loaded.
    const Outcome o = PivotLayout::load(file, &layout);
    if (!o) {
        // The layout shown stays as it was.
        viewkit::showFailure(o, viewkit::FailureKind::Error, this);
        return;
    }
    try {
        dcModa->setPivotLayout(layout);
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

void frmMDDModa::SavePivot()
{
    const QString typed = prompter().saveFileName(QStringLiteral("Save Pivot File"), state().gDataDir, kFilter, this);
    if (typed.isEmpty())
        return;
    // Open lists the layout files by their ending: a name typed without one gets it.
    const QString file = withLayoutEnding(typed);
    // The replace question is asked only when an ending was added, because only then is the file
    // written different from the name chosen in the dialog. The default answer is No, and any
    // answer other than Yes drops the save.
    if (file != typed && QFileInfo::exists(file)
        && prompter().message(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(file).fileName()),
                              programTitle(), Prompter::Icon::Warning, Prompter::Buttons::YesNo, this, Prompter::Answer::No)
               != Prompter::Answer::Yes)
        return;
    const Outcome o = dcModa->pivotLayout().save(file);
    if (!o) {
        viewkit::showFailure(o, viewkit::FailureKind::Error, this);
        return;
    }
    prompter().message(QStringLiteral("Pivot file saved successfully"), programTitle(), Prompter::Icon::Information,
                       Prompter::Buttons::Ok, this);
}

void frmMDDModa::PrintPivot(bool preview)
{
    // With no entries the widget is hidden, so a hidden widget or an empty table leaves nothing to
    // print.
    if (!dcModa->isVisible() || dcModa->table().isEmpty())
        return;
    // prepareReport reads mPreview, so it must be set before RunReport.
    mPreview = preview;
    RunReport();
}

bool frmMDDModa::claimsKey(const QKeyEvent *event) const
{
    // Only Shift, Ctrl and Alt are compared, so keypad or other modifier bits do not stop a match.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_F3:
    case Qt::Key_F4:
        return mods == Qt::NoModifier;
    case Qt::Key_O:
    case Qt::Key_S:
        return mods == Qt::ControlModifier;
    case Qt::Key_F5:
        return true;
    default:
        return false;
    }
}

bool frmMDDModa::overrideKey(QKeyEvent *event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_F3:
    case Qt::Key_F4:
        if (mods != Qt::NoModifier)
            return true; // with a modifier: nothing here
        PrintPivot(event->key() == Qt::Key_F3);
        return true;
    case Qt::Key_O:
    case Qt::Key_S:
        // Returning false leaves O or S without Ctrl to the normal key handling, such as typing
        // into an edit box.
        if (mods != Qt::ControlModifier)
            return false;
        if (event->key() == Qt::Key_O)
            OpenPivot();
        else
            SavePivot();
        return true;
    case Qt::Key_F5:
        // F5 with any modifier reads the entries again.
        RefreshView();
        return true;
    case Qt::Key_F9:
        return true; // no printer set-up key in this view
    default:
        return false;
    }
}

void frmMDDModa::viewTool(const QString &name)
{
    if (name == QLatin1String("PRINT"))
        PrintPivot(false);
    else if (name == QLatin1String("OPEN"))
        OpenPivot();
    else if (name == QLatin1String("SAVE"))
        SavePivot();
    else if (name == QLatin1String("REFRESH"))
        RefreshView();
}

QString frmMDDModa::printTemplatePath() const
{
    // The template sits beside the result file with the same base name. For example,
    // ".../tmp/p1.db" gives ".../tmp/p1.rpt".
    const QString db = resultDbPath();
    if (db.isEmpty())
        return {};
    const QFileInfo fi(db);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".rpt");
}

// The table is dropped and created again on each build because its column count follows the pivot
// as it stands now. Errors are returned as text, and an empty string means success.
QString frmMDDModa::BuildResult(db::Database &result, int &step)
{
    progressStep(step, QStringLiteral("Preparing the pivot..."));
    const PivotTableModel *model = dcModa->model();
    const int columns = model->columnCount();
    QStringList defs;
    for (int c = 0; c < columns; ++c)
        defs << QStringLiteral("C%1 TEXT").arg(c);
    result.exec(QStringLiteral("DROP TABLE IF EXISTS PIVOTPRINT"));
    result.exec(QStringLiteral("CREATE TABLE PIVOTPRINT (SEQ INTEGER, KIND INTEGER, %1)").arg(defs.join(QStringLiteral(", "))));
    db::Transaction t(result);
    QStringList names{QStringLiteral("SEQ"), QStringLiteral("KIND")};
    for (int c = 0; c < columns; ++c)
        names << QStringLiteral("C%1").arg(c);
    db::RowInserter ins(result, QStringLiteral("PIVOTPRINT"), names);
    for (int r = 0; r < model->rowCount(); ++r) {
        // SEQ counts from 1 in model row order. KIND is taken from the table row with the same
        // index, so model row r and table row r must describe the same line.
        QVariantList row{r + 1, int(dcModa->table().rows.at(r).kind)};
        for (const QString &text : model->rowTexts(r))
            row << text;
        ins.add(row);
    }
    t.commit();

    // The print layout: the template's page, headings and footers, with the
    // columns of the pivot as it stands.
    QFile base(state().gDataDir + QStringLiteral("Pivot.rpt"));
    if (!base.open(QIODevice::ReadOnly))
        return QStringLiteral("The report template \"%1\" cannot be read: %2").arg(base.fileName(), base.errorString());
    // If the template is not valid JSON, fromJson returns a null document, and the build goes on
    // with an empty object.
    QJsonObject tpl = QJsonDocument::fromJson(base.readAll()).object();
    QJsonArray tables;
    tables << QJsonObject{{QStringLiteral("alias"), QStringLiteral("Pivot")}, {QStringLiteral("table"), QStringLiteral("PIVOTPRINT")}};
    tpl.insert(QStringLiteral("tables"), tables);
    // Rows print in ascending SEQ order, which is the order the pivot shows them.
    tpl.insert(QStringLiteral("sort"), QJsonArray{QStringLiteral("+{Pivot.SEQ}")});
    const QJsonObject page = tpl.value(QStringLiteral("page")).toObject();
    const bool landscape = page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
    // Widths are in points: 792 is 11 in and 612 is 8.5 in, at 72 points to the inch. For
    // portrait, 612 - 108 leaves 504.
    const double printable = (landscape ? 792.0 : 612.0) - 108; // 0.75 in each side
    const int labels = model->labelColumns();
    const double labelWidth = qMin(100.0, printable * 0.4 / labels);
    // In portrait with 2 label columns and 8 columns in all, each label is min(100, 504 × 0.4 / 2)
    // = 100. Each data column is max(40, (504 - 200) / 6) ≈ 50.7, which is under 60, so the short
    // headings are used. With no data columns the width falls back to 60.
    const double dataWidth = columns > labels ? qMax(40.0, (printable - labels * labelWidth) / (columns - labels)) : 60;
    QJsonArray cols;
    QStringList headings = model->headerTexts();
    if (dataWidth < 60) {
        // Narrow columns on paper: the measures by their short names.
        const QStringList full = pivotMeasureCaptions();
        // brief[m] stands for full[m], so the short names must stay in the same order as
        // pivotMeasureCaptions, which must have no more than four entries.
        const QStringList brief{QStringLiteral("Chg"), QStringLiteral("Log"), QStringLiteral("Att"), QStringLiteral("Unatt")};
        for (int c = labels; c < headings.size(); ++c)
            for (int m = 0; m < full.size(); ++m)
                if (headings[c].endsWith(full[m])) {
                    headings[c] = headings[c].left(headings[c].size() - full[m].size()) + brief[m];
                    // Only the five letters of "Total" are replaced and the space is kept, so a
                    // heading like "Total X" becomes "Tot " followed by the short name.
                    if (headings[c].startsWith(QLatin1String("Total ")))
                        headings[c].replace(0, 5, QStringLiteral("Tot"));
                    break;
                }
    }
    for (int c = 0; c < columns; ++c) {
        QJsonObject col{{QStringLiteral("field"), QStringLiteral("Pivot.C%1").arg(c)},
                        {QStringLiteral("heading"), headings.value(c)},
                        {QStringLiteral("width"), c < labels ? labelWidth : dataWidth}};
        if (c >= labels)
            col.insert(QStringLiteral("align"), QStringLiteral("right"));
        cols << col;
    }
    tpl.insert(QStringLiteral("columns"), cols);
    // QSaveFile writes into a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier template in place.
    QSaveFile out(printTemplatePath());
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("Error 75: %1").arg(out.errorString());
    out.write(QJsonDocument(tpl).toJson());
    if (!out.commit())
        return QStringLiteral("Error 75: %1").arg(out.errorString());
    return {};
}

// Nothing is filled in unless Apply succeeds. The report is named by file name only, and the
// result file goes first among the data files.
bool frmMDDModa::prepareReport(report::ReportRun &run)
{
    if (!Apply())
        return false;
    run.preview = mPreview;
    run.reportName = QFileInfo(printTemplatePath()).fileName();
    run.windowTitle = QStringLiteral("Job Cost Pivot");
    run.dataFiles.insert(0, resultDbPath());
    run.connection = resultConnection();
    return true;
}

} // namespace dk::productivity
