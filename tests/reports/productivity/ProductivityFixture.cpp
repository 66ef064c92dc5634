/*
 * Helpers of the productivity test fixture that fill the shop tables row by row and print a report
 * view to a PDF whose page text the tests then read. book writes one MODA login/logout row and
 * keeps the EMPL_SUMMARY minutes for that employee and day in step with it. addDept, addOperation,
 * addEmployee and addJob add the rows that bookings refer to, and the operation code joins
 * department and operation ids. printPdf points the view's printer at a file under the test's path
 * before the view chooses a printer and runs the report.
 */
#include "ProductivityFixture.h"

#include "viewkit/ReportView.h"

#include <QFile>
#include <QPrinter>
#include <QTime>

namespace dk::test {

void ProductivityTest::book(const QDate &day, const QString &empl, const QString &in, const QString &out, const QString &job,
                            const QString &code)
{
    const QTime a = QTime::fromString(in, QStringLiteral("HH:mm"));
    const QTime b = QTime::fromString(out, QStringLiteral("HH:mm"));
    // A logout earlier than the login is taken as crossing midnight: 22:00 to 06:00 gives -960
    // minutes, plus 1440, so 480.
    int minutes = a.secsTo(b) / 60;
    if (minutes < 0)
        minutes += 24 * 60;
    // Elapsed time is zero-padded hours and minutes, so 90 minutes is written "01:30".
    const QString elapsed = QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE, TERM) "
                             "VALUES (?,?,?,?,?,?,?,?,?,1)"),
              {day, empl, a, b, in, out, elapsed, job, code});
    // The same minutes are added to the employee's summary for the day. An update result of 0 is
    // taken to mean no summary row exists yet, and one is inserted starting at these minutes.
    if (db().exec(QStringLiteral("UPDATE EMPL_SUMMARY SET MINUTES = MINUTES + ? WHERE EmplNo = ? AND DATE = ?"), {minutes, empl, day}) == 0)
        db().exec(QStringLiteral("INSERT INTO EMPL_SUMMARY (EmplNo, DATE, MINUTES) VALUES (?,?,?)"), {empl, day, minutes});
}

void ProductivityTest::addEmployee(const QString &id, const QString &name, double hoursPerDay)
{
    db().exec(QStringLiteral("INSERT INTO EMPLOYEES (EMPLID, NAME, PHONE, SSN, HRSPERDAY) VALUES (?,?,'555-0100','',?)"), {id, name, hoursPerDay});
}

void ProductivityTest::addDept(const QString &id, const QString &name, double hoursPerDay)
{
    // HrsDay is the department's available hours per day, which the production tests multiply by
    // the days in range, such as 8 times 7 giving 56.
    db().exec(QStringLiteral("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES (?,?,10,0,?)"), {id, name, hoursPerDay});
}

void ProductivityTest::addOperation(const QString &dept, const QString &opn, const QString &desc, double percent)
{
    // OpCode is the department id followed by the operation id, so "01" and "001" give "01001".
    // DESC is quoted because it is an SQL keyword.
    db().exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT, OpCode) VALUES (?,?,?,?,?)"), {dept, opn, desc, percent, dept + opn});
}

void ProductivityTest::addJob(const QString &job, const QString &client)
{
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNAME, STATUS) VALUES (?,?,0)"), {job, client});
}

QStringList ProductivityTest::printPdf(viewkit::ReportView &view)
{
    const QString pdf = path(QStringLiteral("report.pdf"));
    // An earlier file is removed so pdfPages reads only this run's output.
    QFile::remove(pdf);
    // The output file is set before choosePrinter and runReport so the report is written to it.
    view.reportControl().printer()->setOutputFileName(pdf);
    view.choosePrinter();
    view.runReport();
    return pdfPages(pdf);
}

} // namespace dk::test
