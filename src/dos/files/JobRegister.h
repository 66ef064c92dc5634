#pragma once

#include "dos/files/RecordLayouts.h"
#include "platform/db/Row.h"

#include <QByteArray>
#include <QString>

namespace dk::dos {

// "Job.log" and "Job.his": records of the layout jobLog after a
// LastRecordHeader, one JobLogRecord per job.

// The fields of a JobLogRecord as stored (untrimmed).
struct JobLogRecord {
    QString job, startDate, proofDate, dueDate, acctNo, acctName, phone, prodCode, quoteNo, estCost, stockNo, desc,
        desc2, qty, status, pressDate, bindDate, dueHour, estHrs, csrCode;
};

// The record of a job from its JOBLOG row (refused when a value does not fit).
QByteArray jobLogRecordOf(const dk::db::Row &job, const QString &fileName);
// A shorter record is refused (DosError naming fileName).
JobLogRecord decodeJobLogRecord(const QByteArray &record, const QString &fileName = QStringLiteral("Job.log"));

} // namespace dk::dos
