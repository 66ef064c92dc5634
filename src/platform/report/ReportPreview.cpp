/*
 * Opens a report's print preview window and prints from it. The window is not modal and deletes
 * itself when closed. It repaints the shared content through paintReport whenever the preview
 * asks. Its own Print and Page setup actions are hidden, and toolbar actions are added that go
 * through the prompter. printFromPreview serves the added Print action: after the prompter's print
 * dialog, output to a PDF file is written with writeReportPdf, and any other output is painted on
 * the printer. Each lambda holds its own copy of the shared pointer, so the content stays alive
 * while the window can still paint or print it.
 */
#include "ReportPreview.h"
#include "PdfFile.h"
#include "ReportPainter.h"

#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

namespace dk::report {

namespace {

const QString kTitle = QStringLiteral("Halvorsten Tamberlund - Dravick");

// Matches the action's whole text exactly, so an action whose text differs in any way is left as
// it is.
void setVisibleByText(QPrintPreviewDialog *dlg, const QStringList &texts, bool visible)
{
    for (QAction *a : dlg->findChildren<QAction *>())
        if (texts.contains(a->text()))
            a->setVisible(visible);
}

// Any failure ends in a warning box owned by the preview window; a cancelled print dialog ends
// silently.
void printFromPreview(QPrintPreviewDialog *dlg, const std::shared_ptr<const ReportContent> &content)
{
    QPrinter *printer = dlg->printer();
    if (!prompter().printDialog(printer, help::preview(), dlg))
        return;
    // PDF output without a file name means the print dialog found no real printer to choose, so
    // nothing is written.
    if (printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty()) {
        prompter().message(QStringLiteral("No printer is available."), kTitle, help::preview(), Prompter::Icon::Warning,
                           Prompter::Buttons::Ok, dlg);
        return;
    }
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        // A print to a file: made whole under its name, or told.
        QString why;
        bool nameRefused = false;
        // A non-negative result means the file was written whole. When the name itself is refused,
        // `why` already says so and is shown alone; otherwise it is appended to a message naming
        // the file.
        if (writeReportPdf(*content, printer->outputFileName(), pdfSetupOf(*printer), &why, &nameRefused) >= 0)
            return;
        if (nameRefused)
            prompter().message(why, kTitle, help::reportFiles(), Prompter::Icon::Warning, Prompter::Buttons::Ok, dlg);
        else
            prompter().message(QStringLiteral("The report file \"%1\" cannot be written. %2").arg(printer->outputFileName(), why),
                               kTitle, help::reportFiles(), Prompter::Icon::Warning, Prompter::Buttons::Ok, dlg);
        return;
    }
    // paintReport returns -1 only when the painter cannot begin on the printer.
    if (paintReport(*content, printer) < 0)
        prompter().message(QStringLiteral("The report could not be printed on \"%1\".").arg(printer->printerName()), kTitle,
                           help::preview(), Prompter::Icon::Warning, Prompter::Buttons::Ok, dlg);
}

} // namespace

QPrintPreviewDialog *openReportPreview(std::shared_ptr<const ReportContent> content, const PreviewSetup &setup, QWidget *parent)
{
    auto *dlg = new QPrintPreviewDialog(parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setModal(false);
    dlg->setWindowTitle(setup.windowTitle);
    help::preview().markOn(dlg);
    QPrinter *printer = dlg->printer();
    // An empty printer name or file name keeps the dialog's own default.
    if (!setup.printerName.isEmpty())
        printer->setPrinterName(setup.printerName);
    if (!setup.outputFileName.isEmpty())
        printer->setOutputFileName(setup.outputFileName);
    // Set before any paint request, because paintReport lays the report out for the device's page
    // layout.
    printer->setPageLayout(setup.pageLayout);
    printer->setDocName(setup.windowTitle);

    QObject::connect(dlg, &QPrintPreviewDialog::paintRequested, dlg,
                     [content](QPrinter *p) { paintReport(*content, p); });

    // Printing and printer set-up go through the prompter like every dialog
    // of the program, so the window's own buttons are replaced.
    setVisibleByText(dlg, {QStringLiteral("Print"), QStringLiteral("Page setup")}, false);
    // Without a toolbar, no Print or Printer Setup action is added.
    if (auto *bar = dlg->findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *print = bar->addAction(QStringLiteral("Print..."));
        // The object names let these actions be found without relying on their visible text.
        print->setObjectName(QStringLiteral("reportPrintAction"));
        print->setVisible(setup.options.printButton);
        QObject::connect(print, &QAction::triggered, dlg, [dlg, content] { printFromPreview(dlg, content); });
        QAction *printerSetup = bar->addAction(QStringLiteral("Printer Setup..."));
        printerSetup->setObjectName(QStringLiteral("reportPrinterSetupAction"));
        printerSetup->setVisible(setup.options.printSetupButton);
        // A confirmed printer set-up may change the page layout, so the preview is laid out and
        // painted again.
        QObject::connect(printerSetup, &QAction::triggered, dlg, [dlg] {
            if (prompter().printDialog(dlg->printer(), help::preview(), dlg))
                if (auto *w = dlg->findChild<QPrintPreviewWidget *>())
                    w->updatePreview();
        });
    }
    setVisibleByText(dlg, {QStringLiteral("First page"), QStringLiteral("Previous page"), QStringLiteral("Next page"),
                           QStringLiteral("Last page")},
                     setup.options.navigationControls);

    const WindowPlacement &pl = setup.placement;
    // Only a positive width and height together are used; otherwise the window opens at 900 by
    // 700.
    if (pl.width > 0 && pl.height > 0)
        dlg->resize(pl.width, pl.height);
    else
        dlg->resize(900, 700);
    // Both left and top must be non-negative for the window to move.
    if (pl.left >= 0 && pl.top >= 0)
        dlg->move(pl.left, pl.top);
    switch (pl.state) {
    case WindowState::Maximized: dlg->showMaximized(); break;
    case WindowState::Minimized: dlg->showMinimized(); break;
    case WindowState::Normal: dlg->show(); break;
    }
    return dlg;
}

int previewPageCount(QPrintPreviewDialog *preview)
{
    // Returns 0 for a null window or for one without a preview widget.
    auto *w = preview ? preview->findChild<QPrintPreviewWidget *>() : nullptr;
    return w ? w->pageCount() : 0;
}

} // namespace dk::report
