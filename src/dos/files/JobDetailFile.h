#pragma once

#include "dos/files/DosFiles.h"
#include "dos/files/RecordLayouts.h"

#include <QByteArray>
#include <QString>

namespace dk::dos {

// A job's labour and material lines: records of the layout jobDetail after
// a LastRecordHeader.

// "00001234.dat" (or ".his"), the job number checked as a file name.
QString jobDetailName(const QString &job, const QString &extension = QStringLiteral(".dat"));

struct JobDetailFields {
    QString emplId;
    QString date;    // "mm/dd/yy"
    QString start;   // "hh:nn"
    QString end;
    QString elapsed;
    QString code;
};
// One JobDetailRecord; codeLabel names the code field in a refusal.
QByteArray jobDetailRecord(const JobDetailFields &f, const QString &codeLabel, const QString &fileName);
// The record of a time-card JOB row.
QByteArray jobDetailRecordOf(const dk::db::Row &row, const QString &codeLabel, const QString &fileName);

// Whole fields of a record against a line's stored values: both halves of
// the employee key, date, start, end and elapsed, and the code trimmed.
bool jobDetailMatches(const QByteArray &record, const JobLineValues &before);

// Appends records to a job detail file (created when missing) as the time
// card does: under a lock of the whole file.
void appendJobDetail(const QString &folder, const QString &fileName, const QList<QByteArray> &records);

// The archive's step on a job's detail file: "<job>.dat" becomes
// "<job>.his". When a ".his" is there already (the number archived before,
// or a run cut short after the move and the job booked to again), the
// history keeps its lines and gets those of the ".dat" after them, and the
// ".dat" goes. Safe to run again after a crash at any point: a history that
// ends with the ".dat"'s lines has them already, and with no ".dat" there
// is nothing to do. No file is removed before its lines are in the history.
void moveJobDetailToHistory(const QString &folder, const QString &job);

// The job labour-line editor's steps on the job detail file.
void writeJobLineDetail(const QString &folder, const JobLine &line, bool adding, const QByteArray &record);
void deleteJobLineDetail(const QString &folder, const JobLine &line);

} // namespace dk::dos
