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
// number, in the folder the user last saved a ticket in during this run
// (ProgramState::ticketFolder), or at first in the user's documents folder
// (never the shared data folder, where the shop's files are).
QString offeredTicketPdf(const QString &job);
// A ticket's PDF was saved under that name: its folder is offered next.
void ticketPdfSaved(const QString &file);

} // namespace dk::jobs
