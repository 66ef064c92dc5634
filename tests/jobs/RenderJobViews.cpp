// Renders the job-entry view (browse and edit, small and large), the archive
// dialog and a job ticket, with the sample shop loaded, so that they can be
// looked at: jobs_render <folder>.
#include "RenderShop.h"

#include "jobs/JobTicket.h"
#include "jobs/ArchiveJobsDialog.h"
#include "jobs/JobEntryView.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>

using namespace dk;
using namespace dk::jobs;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::RenderShop shop(argc, argv, QStringLiteral(DK_APP_DIR));
    const QString out = shop.out(QString()).chopped(1);

    // The panel a 626 x 480 main window gives its view, and a large one.
    const QSize small(486, 380), large(1200, 860);
    auto *v = new JobEntryView;
    v->moveNext();
    v->moveNext();
    test::shoot(v, out + "/joblog-small.png", small);
    test::shoot(v, out + "/joblog-large.png", large);
    v->startEdit();
    test::shoot(v, out + "/joblog-edit-small.png", small);
    test::shoot(v, out + "/joblog-edit-large.png", large);
    v->cancel();
    v->addRecord();
    test::shoot(v, out + "/joblog-new-small.png", small);
    v->cancel();

    auto *a = new ArchiveJobsDialog;
    test::shoot(a, out + "/archive.png");

    report::ReportControl control;
    const QString err = renderJobTicket(control, QStringLiteral("00001003"), TicketDestination::Pdf, out + "/ticket.pdf").message();
    if (!err.isEmpty())
        qWarning("%s", qPrintable(err));
    test::firstPagePng(out + "/ticket.pdf", out + "/ticket-pdf");

    // The same ticket in the preview window, at 75% and at 100%.
    report::ReportControl preview;
    const QString previewErr = renderJobTicket(preview, QStringLiteral("00001003"), TicketDestination::Preview).message();
    if (!previewErr.isEmpty())
        qWarning("%s", qPrintable(previewErr));
    if (QPrintPreviewDialog *w = preview.previewWindow()) {
        test::shoot(w, out + QStringLiteral("/ticket-preview-fit.png"), QSize(1000, 1100));
        auto *pages = w->findChild<QPrintPreviewWidget *>();
        for (const int percent : {75, 100}) {
            pages->setZoomFactor(percent / 100.0);
            test::shoot(w, out + QStringLiteral("/ticket-preview-%1.png").arg(percent));
        }
        w->close();
    }
    return 0;
}
