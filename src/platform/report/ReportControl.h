#pragma once

#include "ControlTexts.h"
#include "ReportPreview.h"

#include "platform/Outcome.h"

#include <QMap>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QString>
#include <memory>
#include <variant>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace dk::db { class Database; }

namespace dk::report {

// The report control of a report view: the program sets its properties, then
// prints. It reads the template named by the report file, selects and sorts
// the rows of its data files and lays them out in the preview window, on
// the printer or in a PDF file.
class ReportControl {
public:
    enum class Destination { Window, Printer, File };

    ReportControl();
    ~ReportControl();
    ReportControl(const ReportControl &) = delete;
    ReportControl &operator=(const ReportControl &) = delete;

    // Clears every setting of an earlier run. The printer chosen through the
    // printer set-up stays.
    void reset();

    void setReportFileName(const QString &path) { m_reportFileName = path; }
    QString reportFileName() const { return m_reportFileName; }
    void setDestination(Destination d) { m_destination = d; }
    Destination destination() const { return m_destination; }
    // The PDF file written for the File destination.
    void setPrintFileName(const QString &path) { m_printFileName = path; }
    QString printFileName() const { return m_printFileName; }

    void setSelectionFormula(const QString &formula) { m_selectionFormula = formula; }
    QString selectionFormula() const { return m_selectionFormula; }
    // "Name= 'text'": the text of the template's formula field Name (read
    // when the report runs), or the same as a typed value, taken as it is.
    void setFormula(int index, const QString &formula) { m_formulas[index] = formula; }
    void setFormula(int index, const FormulaAssignment &assignment) { m_formulas[index] = assignment; }
    // The formula as text ("Name= 'text'"); "" when none is set.
    QString formula(int index) const;
    // "+{Table.FIELD}" or "-{Table.FIELD}"; replaces the template's sort field
    // of the same index.
    void setSortField(int index, const QString &sortField) { m_sortFields[index] = sortField; }
    QString sortField(int index) const { return m_sortFields.value(index); }
    // The database file of the template's table `index`; a table not set
    // here is read from the file the template names, beside the template.
    void setDataFile(int index, const QString &path) { m_dataFiles[index] = path; }
    QString dataFile(int index) const { return m_dataFiles.value(index); }
    // A connection the program keeps open on one of the data files (with its
    // temporary queries): the report reads that file through it. The caller
    // keeps ownership; reset() forgets it.
    void setDataConnection(db::Database *db);

    void setWindowTitle(const QString &title) { m_windowTitle = title; }
    QString windowTitle() const { return m_windowTitle; }
    void setWindowState(WindowState s) { m_placement.state = s; }
    void setWindowLeft(int px) { m_placement.left = px; }
    void setWindowTop(int px) { m_placement.top = px; }
    void setWindowWidth(int px) { m_placement.width = px; }
    void setWindowHeight(int px) { m_placement.height = px; }
    WindowPlacement windowPlacement() const { return m_placement; }
    void setWindowShowPrintButton(bool on) { m_options.printButton = on; }
    void setWindowShowPrintSetupButton(bool on) { m_options.printSetupButton = on; }
    void setWindowShowNavigationControls(bool on) { m_options.navigationControls = on; }
    PreviewOptions windowOptions() const { return m_options; }
    // The window the preview window belongs to.
    void setWindowParent(QWidget *parent) { m_parent = parent; }

    // Runs the report to its destination. Returns an empty text on success,
    // else "Error N: text" (also kept in lastErrorNumber/lastErrorString);
    // a PDF file's name refused (one the shop's stations use) is the user's
    // choice to make again: its words alone, without a number, refused with
    // the help's place that says where a report can be saved. The preview
    // window opens without waiting for it to close.
    QString printReport();
    int lastErrorNumber() const { return m_lastError.errorNumber(); }
    QString lastErrorString() const { return m_lastError.message(); }
    // The last run's failure or refusal (done when it succeeded).
    const Outcome &lastOutcome() const { return m_lastError; }
    // Pages of the last report printed or written.
    int lastPageCount() const { return m_lastPageCount; }

    // Printer set-up through the prompter; the choice holds for later runs.
    bool printerSetup(QWidget *parent = nullptr);
    QPrinter *printer() { return m_printer.get(); }
    // The preview window opened last, while it is open.
    QPrintPreviewDialog *previewWindow() const { return m_preview; }

private:
    QString m_reportFileName;
    Destination m_destination = Destination::Window;
    QString m_printFileName;
    QString m_selectionFormula;
    QMap<int, std::variant<QString, FormulaAssignment>> m_formulas;
    QMap<int, QString> m_sortFields;
    QMap<int, QString> m_dataFiles;
    QList<db::Database *> m_connections;
    QString m_windowTitle;
    WindowPlacement m_placement;
    PreviewOptions m_options;
    QPointer<QWidget> m_parent;

    std::unique_ptr<QPrinter> m_printer;
    bool m_printerChosen = false;
    QPointer<QPrintPreviewDialog> m_preview;
    Outcome m_lastError;
    int m_lastPageCount = 0;
};

} // namespace dk::report
