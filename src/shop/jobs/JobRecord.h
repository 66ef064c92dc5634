#pragma once

#include "platform/db/Row.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace dk::jobs {

// One job of JOBLOG as the job-entry view edits it.
struct JobRecord {
    QString job;                 // eight digits
    QDate startDate, proofDate, pressDate, bindDate, dueDate; // null: none
    QTime dueTime;               // null: none
    QString acctNo, acctName, phone, prodCode, quoteNo, estHrs, csrCode, stockNo;
    QString description;         // the full description; DESC and DESC2 are cut from it
    qint64 qty = 1;
    double estCost = 0;
    bool closed = false;         // STATUS 1

    static JobRecord fromRow(const db::Row &row);
};

// The two short description lines the DOS version and the reports use: the
// first 47 characters (blanks trimmed), and the next 29 counted from the
// 48th character of the text as typed.
QString shortDesc(const QString &description);
QString shortDesc2(const QString &description);

} // namespace dk::jobs
