#pragma once

#include "platform/report/SelectionBuilder.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace dk::report { struct ReportRun; }

namespace dk::cost {

// What the job listing's boxes chose, in one object that gives both the
// grid's statement and the report's selection, sort and criteria line, so
// that the grid and the paper always list the same jobs in the same order.
struct JobListingCriteria {
    int status = -1;             // 0 open, 1 closed, -1 both
    QStringList clients;         // none: every client
    QString sortField;           // "JOBLOG.ACCTNAME"; "" unsorted
    QString sortCaption;         // the sort box's entry, for the criteria line
    bool descending = false;

    // The grid's statement; its values are appended to params.
    QString gridSql(QVariantList *params) const;
    // The selection formula of the same rows.
    report::Selection selection() const;
    // The report's sort fields: the chosen one, then the job number.
    QStringList reportSortFields() const;
    // "For Open Jobs, All Clients.  Sorted by Job # descending."
    QString criteriaLine() const;
    // Selection, sort fields and the Criteria formula into the run.
    void fillRun(report::ReportRun &run) const;
};

} // namespace dk::cost
