/*
 * Runs a report from the settings a caller has put on ReportControl. printReport calls prepare,
 * which loads the template, applies the formula, sort and data-file overrides, runs the query and
 * stamps the title and print time. It then sends the content to the preview window, the printer or
 * a PDF file. ReportError, DbError and bad_alloc are caught into m_lastError, whose message is the
 * return value. A refused PDF name is written straight into m_lastError through printToPdf's
 * Outcome pointer, not thrown.
 */
#include "ReportControl.h"
#include "ControlTexts.h"
#include "PdfFile.h"
#include "ReportError.h"
#include "ReportPainter.h"
#include "ReportQuery.h"
#include "SelectionFormula.h"

#include "platform/MemoryRunOut.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace dk::report {

namespace {

std::shared_ptr<ReportContent> prepare(const QString &fileName, const QMap<int, std::variant<QString, FormulaAssignment>> &formulas,
                                       const QMap<int, QString> &sortFields, const QMap<int, QString> &dataFiles,
                                       const QList<db::Database *> &connections, const QString &selectionText,
                                       const QString &windowTitle)
{
    // A blank or whitespace-only name fails before any file is read.
    if (fileName.trimmed().isEmpty())
        throw ReportError(err::NoReportFile, QStringLiteral("No report template was named."));
    auto content = std::make_shared<ReportContent>();
    content->tmpl = ReportTemplate::load(fileName);
    const ReportTemplate &t = content->tmpl;

    for (const auto &f : formulas) {
        const QString *text = std::get_if<QString>(&f);
        // A formula set as empty text counts as none and is skipped; a typed FormulaAssignment is
        // never skipped.
        if (text && text->trimmed().isEmpty())
            continue;
        const FormulaAssignment a = text ? parseFormulaAssignment(*text) : std::get<FormulaAssignment>(f);
        if (!t.hasFormula(a.name))
            throw ReportError(err::BadFormulaName, QStringLiteral("The report \"%1\" has no formula field named \"%2\".")
                                                      .arg(QFileInfo(fileName).fileName(), a.name));
        // Keyed by the upper-case name, so a later override of the same name replaces an earlier
        // one.
        content->formulas.insert(a.name.toUpper(), a.text);
    }

    QList<SortKey> sort = t.sort;
    for (auto it = sortFields.begin(); it != sortFields.end(); ++it) {
        if (it.value().trimmed().isEmpty())
            continue;
        const SortKey s = parseSortField(it.value());
        // An index inside the template's keys replaces that key, and any other index appends.
        // Example: with 2 template keys and overrides at 0 and 5, key 0 is replaced and the
        // override at 5 becomes the third key.
        if (it.key() < sort.size())
            sort[it.key()] = s;
        else
            sort << s;
    }
    // Checked after merging, so appended overrides can push the count past the limit.
    if (sort.size() > ReportTemplate::maxSortEntries)
        throw ReportError(err::BadSortField, QStringLiteral("The report \"%1\" is sorted by %2 fields; it can be sorted by at most %3.")
                                                 .arg(QFileInfo(fileName).fileName())
                                                 .arg(sort.size())
                                                 .arg(ReportTemplate::maxSortEntries));

    const SelectionFormula selection = SelectionFormula::parse(selectionText);

    ReportSources sources;
    const QDir templateDir = QFileInfo(fileName).absoluteDir();
    // Every data-file index is checked before any path is built, so one bad index fails the whole
    // run. With 2 tables, index 2 or -1 throws.
    for (auto it = dataFiles.begin(); it != dataFiles.end(); ++it)
        if (it.key() < 0 || it.key() >= t.tables.size())
            throw ReportError(err::DataFile, QStringLiteral("The report \"%1\" has %2 table(s); data file %3 cannot be set.")
                                                 .arg(QFileInfo(fileName).fileName())
                                                 .arg(t.tables.size())
                                                 .arg(it.key()));
    for (int i = 0; i < t.tables.size(); ++i)
        sources.tableFiles << (dataFiles.contains(i) ? dataFiles.value(i) : templateDir.filePath(t.tables[i].file));
    for (db::Database *db : connections)
        if (db)
            sources.openConnections.insert(QFileInfo(db->path()).absoluteFilePath(), db);

    content->data = runReportQuery(t, sources, selection, sort);
    content->title = t.title.isEmpty() ? windowTitle : t.title;
    // Taken once, so every date and time part of this run shows the same moment.
    content->printedAt = clock().now();
    return content;
}

// The report written to a PDF file under the name the user chose: its
// pages, or -1 with *refusal set when the name is refused (a choice to make
// again, told with the help's place that says where a report can be saved);
// a write that fails is the report's failure.
int printToPdf(const ReportContent &content, const QString &file, const PdfSetup &setup, Outcome *refusal)
{
    QString why;
    bool nameRefused = false;
    const int pages = writeReportPdf(content, file, setup, &why, &nameRefused);
    if (pages >= 0)
        return pages;
    // A refusal is not thrown: the caller's Outcome gets the words and the help place, and -1 is
    // returned.
    if (nameRefused) {
        *refusal = Outcome::refused(why).withHelp(kReportFilesHelp);
        return -1;
    }
    throw ReportError(err::OutputFailed, QStringLiteral("The report file \"%1\" cannot be written. %2").arg(file, why));
}

} // namespace

ReportControl::ReportControl() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
}

ReportControl::~ReportControl() = default;

void ReportControl::reset()
{
    m_reportFileName.clear();
    m_destination = Destination::Window;
    m_printFileName.clear();
    m_selectionFormula.clear();
    m_formulas.clear();
    m_sortFields.clear();
    m_dataFiles.clear();
    m_connections.clear();
    m_windowTitle.clear();
    m_placement = WindowPlacement();
    m_options = PreviewOptions();
    m_lastError = Outcome::done();
}

QString ReportControl::formula(int index) const
{
    const auto it = m_formulas.constFind(index);
    if (it == m_formulas.constEnd())
        return {};
    if (const QString *text = std::get_if<QString>(&*it))
        return *text;
    return formulaText(std::get<FormulaAssignment>(*it));
}

void ReportControl::setDataConnection(db::Database *db)
{
    if (db && !m_connections.contains(db))
        m_connections << db;
}

QString ReportControl::printReport()
{
    // Cleared first, so a failed run leaves no result of the run before it. A refused PDF name
    // sets the page count to -1.
    m_lastError = Outcome::done();
    m_lastPageCount = 0;
    try {
        auto content = prepare(m_reportFileName, m_formulas, m_sortFields, m_dataFiles, m_connections, m_selectionFormula,
                               m_windowTitle);
        // The printer set-up chooses the printer and its paper; the template
        // keeps its orientation and margins.
        QPageLayout layout = templatePageLayout(content->tmpl);
        // Only the paper size comes from a printer chosen through the set-up; without it, the
        // template's own size is used.
        if (m_printerChosen)
            layout.setPageSize(m_printer->pageLayout().pageSize());
        const QString docName = m_windowTitle.isEmpty() ? content->title : m_windowTitle;
        switch (m_destination) {
        case Destination::File: {
            if (m_printFileName.trimmed().isEmpty())
                throw ReportError(err::OutputFailed, QStringLiteral("No file was named for the report."));
            PdfSetup pdf;
            // The File destination uses the template's layout unchanged by the printer choice, and
            // PdfSetup's default creator and resolution.
            pdf.pageLayout = templatePageLayout(content->tmpl);
            pdf.title = docName;
            m_lastPageCount = printToPdf(*content, m_printFileName, pdf, &m_lastError);
            break;
        }
        case Destination::Printer: {
            m_printer->setPageLayout(layout);
            // A PDF-format printer with no file name is what this code takes as no printer being
            // available.
            if (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->outputFileName().isEmpty())
                throw ReportError(err::NoPrinter, QStringLiteral("No printer is available."));
            m_printer->setDocName(docName);
            // The layout and document name set just above must come first, because pdfSetupOf
            // reads them back from the printer.
            if (m_printer->outputFormat() == QPrinter::PdfFormat) {
                // A print to a file: made whole under its name, or told.
                m_lastPageCount = printToPdf(*content, m_printer->outputFileName(), pdfSetupOf(*m_printer), &m_lastError);
                break;
            }
            m_lastPageCount = paintReport(*content, m_printer.get());
            // paintReport's negative result is the only sign of failure here.
            if (m_lastPageCount < 0)
                throw ReportError(err::OutputFailed,
                                  QStringLiteral("The report cannot be printed on \"%1\".").arg(m_printer->printerName()));
            break;
        }
        case Destination::Window: {
            PreviewSetup setup;
            setup.windowTitle = docName;
            setup.placement = m_placement;
            setup.options = m_options;
            // The printer name is given only for a native printer; a PDF-format printer passes its
            // file name instead.
            setup.printerName = m_printer->outputFormat() == QPrinter::NativeFormat ? m_printer->printerName() : QString();
            setup.outputFileName = m_printer->outputFileName();
            setup.pageLayout = layout;
            m_preview = openReportPreview(content, setup, m_parent);
            // The page count comes from the preview just opened; the window is not waited on.
            m_lastPageCount = previewPageCount(m_preview);
            break;
        }
        }
    } catch (const ReportError &e) {
        m_lastError = Outcome::failed(e);
    } catch (const db::DbError &e) {
        m_lastError = Outcome::failed(err::Database, e.text());
    } catch (const std::bad_alloc &) {
        // The report file's name is used when no window title is set.
        const QString name = m_windowTitle.isEmpty() ? m_reportFileName : m_windowTitle;
        m_lastError = Outcome::failed(MemoryRunOut(QStringLiteral("making the report \"%1\"").arg(name)));
    }
    return m_lastError.message();
}

bool ReportControl::printerSetup(QWidget *parent)
{
    // With no parent given, the window parent set earlier is used; it is null if that widget has
    // been deleted.
    if (!prompter().printDialog(m_printer.get(), help::reportTools(), parent ? parent : m_parent.data()))
        return false;
    // A cancelled dialog returns false before this point, so an earlier choice stays in force.
    m_printerChosen = true;
    return true;
}

} // namespace dk::report
