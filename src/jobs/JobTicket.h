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

} // namespace dk::jobs
