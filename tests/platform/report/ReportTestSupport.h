#pragma once

#include "PdfText.h"
#include "TestServices.h"
#include "platform/db/Database.h"
#include "platform/report/ReportRun.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace dk::test {

// A data folder ("data/") with the shipped report templates, the test
// templates and a main database "hvdata.mdb" holding JOBLOG.
class ReportTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dataDir() const { return path(QStringLiteral("data/")); }
    QString dbPath() const { return dataDir() + QStringLiteral("hvdata.mdb"); }
    db::Database &db() { return *m_db; }
    // Makes run the job listing's over the main database: its template and
    // window title, shown in the preview or printed on the printer.
    void setUpJobListing(report::ReportRun &run, bool preview) const;

    std::unique_ptr<db::Database> m_db;
};

} // namespace dk::test
