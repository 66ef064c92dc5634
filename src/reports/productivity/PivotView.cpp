#include "PivotView.h"
#include "shop/productivity/PivotPrint.h"
#include "shop/productivity/PivotStore.h"
#include "PivotTableModel.h"
#include "PivotWidget.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/MemoryRunOut.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/files/UserFolders.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/FailureBox.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/UserFileDialog.h"
#include "viewkit/WidgetUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace dk::productivity {

namespace {

const QString kFilter = QStringLiteral("Pivot Files (*.cub);;All Files(*.*)");
const QString kBuildingThePivot = QStringLiteral("building the pivot table of the bookings");

QStringList breakCodes()
{
    QStringList codes;
    for (int k = 1; k <= 4; ++k)
        codes << state().breakCodes[k];
    return codes;
}

// A layout file's name as saved: ".cub" added when the name has no ending,
// so that Open, which lists the "*.cub" files, finds it.
QString withLayoutEnding(const QString &file)
{
    if (!QFileInfo(file).suffix().isEmpty())
        return file;
    return file.endsWith(QLatin1Char('.')) ? file + QStringLiteral("cub") : file + QStringLiteral(".cub");
}

// The layout file a name given to Open stands for: the file of that name,
// else the one Save writes for it (with ".cub" added); "" when neither is there.
QString layoutFileToOpen(const QString &typed)
{
    if (QFileInfo(typed).isFile())
        return typed;
    const QString saved = withLayoutEnding(typed);
    return QFileInfo(saved).isFile() ? saved : QString();
}

} // namespace

PivotView::PivotView(QWidget *parent) : ReportView(parent)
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
            printPivot(true);
    });
    Loading loading(this);
    cHourGlass busy;
    refreshView();
}

PivotView::~PivotView()
{
    removePrintTemplate();
}

void PivotView::removePrintTemplate()
{
    if (!m_printTemplate.isEmpty())
        QFile::remove(m_printTemplate);
    m_printTemplate.clear();
}

void PivotView::refreshView()
{
    bool any = false;
    try {
        db::Database *db = mainDatabase();
        any = db && PivotStore::hasEntries(*db);
        if (any)
            dcModa->reload();
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    } catch (const std::bad_alloc &) {
        showErrorBox(MemoryRunOut(kBuildingThePivot).text());
    }
    // No entries: the background alone, without a message.
    dcModa->setVisible(any);
}

void PivotView::openPivot()
{
    // The layouts are looked for where the user saves them.
    const QString typed = prompter().openFileName(QStringLiteral("Open Pivot File"), files::userSaveFolder(), kFilter, help::reportFiles(), this);
    if (typed.isEmpty())
        return;
    const QString file = layoutFileToOpen(typed);
    if (file.isEmpty()) {
        viewkit::showFailure(Outcome::refused(QStringLiteral("The pivot file %1 was not found.").arg(QFileInfo(typed).fileName())),
                             viewkit::FailureKind::Error, this);
        return;
    }
    PivotLayout layout;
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
    } catch (const std::bad_alloc &) {
        showErrorBox(MemoryRunOut(kBuildingThePivot).text());
    }
}

void PivotView::savePivot()
{
    // Open lists the layout files by their ending: a name typed without one gets it.
    const QString file = viewkit::userFileToSave(QStringLiteral("Save Pivot File"), QString(), kFilter, PivotLayout::fileWords(), this, withLayoutEnding);
    if (file.isEmpty())
        return;
    const Outcome o = dcModa->pivotLayout().save(file);
    if (!o) {
        viewkit::showFailure(o, viewkit::FailureKind::Error, this);
        return;
    }
    prompter().message(QStringLiteral("Pivot file saved successfully"), programTitle(), help::reportFiles(), Prompter::Icon::Information,
                       Prompter::Buttons::Ok, this);
}

void PivotView::printPivot(bool preview)
{
    if (!dcModa->isVisible() || dcModa->table().isEmpty())
        return;
    m_preview = preview;
    runReport();
}

bool PivotView::claimsKey(const QKeyEvent *event) const
{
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

bool PivotView::overrideKey(QKeyEvent *event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_F3:
    case Qt::Key_F4:
        if (mods != Qt::NoModifier)
            return true; // with a modifier: nothing here
        printPivot(event->key() == Qt::Key_F3);
        return true;
    case Qt::Key_O:
    case Qt::Key_S:
        if (mods != Qt::ControlModifier)
            return false;
        if (event->key() == Qt::Key_O)
            openPivot();
        else
            savePivot();
        return true;
    case Qt::Key_F5:
        // F5 with any modifier reads the entries again.
        refreshView();
        return true;
    case Qt::Key_F9:
        return true; // no printer set-up key in this view
    default:
        return false;
    }
}

void PivotView::viewTool(const QString &name)
{
    if (name == QLatin1String("PRINT"))
        printPivot(false);
    else if (name == QLatin1String("OPEN"))
        openPivot();
    else if (name == QLatin1String("SAVE"))
        savePivot();
    else if (name == QLatin1String("REFRESH"))
        refreshView();
}

Outcome PivotView::buildResult(db::Database &result, int &step)
{
    progressStep(step, QStringLiteral("Preparing the pivot..."));
    const PivotTableModel *model = dcModa->model();
    PivotPrintout pivot;
    pivot.headings = model->headerTexts();
    pivot.labelColumns = model->labelColumns();
    for (int r = 0; r < model->rowCount(); ++r)
        pivot.rows << PivotPrintout::Row{int(dcModa->table().rows.at(r).kind), model->rowTexts(r)};
    writePivotPrintTable(result, pivot);
    // The print layout: the template's page, headings and footers, with the
    // columns of the pivot as it stands.
    // Made beside the result database, under a name of its own.
    removePrintTemplate();
    const QFileInfo db(resultDbPath());
    return writePivotPrintTemplate(state().dataDir + QStringLiteral("Pivot.rpt"),
                                   db.absolutePath() + QLatin1Char('/') + db.completeBaseName(), pivot, &m_printTemplate);
}

bool PivotView::prepareReport(report::ReportRun &run)
{
    if (!apply())
        return false;
    run.preview = m_preview;
    run.reportName = QFileInfo(m_printTemplate).fileName();
    run.windowTitle = QStringLiteral("Job Cost Pivot");
    run.dataFiles.insert(0, resultDbPath());
    run.connection = resultConnection();
    return true;
}

} // namespace dk::productivity
