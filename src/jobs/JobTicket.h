#pragma once

#include "platform/report/ReportRun.h"

#include <QString>

namespace dk::jobs {

// Where the job ticket goes.
enum class TicketDestination { Preview, Printer, Pdf };

// The report run of the job ticket ("JobTicket.rpt", the short-form work
// order of one job) for the job stored under that number.
report::ReportRun jobTicketRun(const QString &job, TicketDestination destination, const QString &pdfFile = QString());

// Prints the ticket on the control; done or the report's failure to show.
Outcome renderJobTicket(report::ReportControl &control, const QString &job, TicketDestination destination,
                        const QString &pdfFile = QString());

// The name a ticket's PDF is first offered under: "JobTicket-" and the job
// number (in the user's folders: viewkit::userFileToSave).
QString ticketPdfName(const QString &job);

// A job being entered has no ticket yet: refused so, with F1 on the help's
// part on the ticket. Every road to the ticket (F5, its tool, the PDF tool)
// asks here first.
Outcome ticketOfAJobBeingEntered();

} // namespace dk::jobs
