/*
 * Defines the JOBLOG table's fields and indexes and puts jobs into it, either one described by a
 * SampleJob or a made-up batch. Both insert paths derive the proof, press, bind and due dates from
 * a single start date with the same offsets. insertJob runs one statement per job. fillJobLog
 * prepares one statement and runs it for every row inside a single transaction, with each value
 * cycling with the row index.
 */
#include "JobLogTable.h"

#include "platform/db/Database.h"

namespace dk::test {

using db::FieldDef;
using db::FieldType;

db::TableDef jobLogTableDef()
{
    db::TableDef t;
    t.name = QStringLiteral("JOBLOG");
    // Every text field except JOB is built through this helper, so all of them get the same
    // zeroLength() and dflt() settings. JOB is the only field marked req().
    auto text = [](const char *name, int size) { return FieldDef::text(QLatin1String(name), size).zeroLength().dflt(QString()); };
    t.fields = {
        FieldDef::text(QStringLiteral("JOB"), 8).req(),
        FieldDef::of(QStringLiteral("STARTDATE"), FieldType::DateTime),
        FieldDef::of(QStringLiteral("PROOFDATE"), FieldType::DateTime),
        FieldDef::of(QStringLiteral("DUEDATE"), FieldType::DateTime),
        text("ACCTNO", 10),
        text("ACCTNAME", 25),
        text("PRODCODE", 2),
        text("PHONE", 14),
        text("QUOTENO", 8),
        FieldDef::of(QStringLiteral("ESTCOST"), FieldType::Single),
        text("STOCKNO", 4),
        text("DESCRIPTION", 255),
        text("DESC", 47),
        text("DESC2", 29),
        FieldDef::of(QStringLiteral("QTY"), FieldType::Long),
        FieldDef::of(QStringLiteral("STATUS"), FieldType::Byte).dflt(QStringLiteral("0")),
        FieldDef::of(QStringLiteral("PRESSDATE"), FieldType::DateTime),
        FieldDef::of(QStringLiteral("BINDDATE"), FieldType::DateTime),
        FieldDef::of(QStringLiteral("DUETIME"), FieldType::DateTime),
        text("ESTHRS", 8),
        text("CSRCODE", 2),
    };
    // Each of these six fields gets its own one-field index, named after the field.
    for (const char *f : {"ACCTNO", "CSRCODE", "DUEDATE", "PRODCODE", "PROOFDATE", "STARTDATE"})
        t.indexes << db::IndexDef{QLatin1String(f), {QLatin1String(f)}};
    // The key on JOB is prepended rather than appended, so it ends up ahead of the six field
    // indexes in the list.
    t.indexes.prepend(db::IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("JOB")}, true, true});
    return t;
}

void insertJob(db::Database &db, const SampleJob &j)
{
    // From start, proof is +3 days, press +7, bind +9 and due +14; a start of 08/02/2007 gives
    // 08/05, 08/09, 08/11 and 08/16. The same desc fills both DESC and DESCRIPTION, and QTY is
    // 1000 for every job.
    db.exec(QStringLiteral("INSERT INTO JOBLOG (JOB, STARTDATE, PROOFDATE, PRESSDATE, BINDDATE, DUEDATE, ACCTNAME, CSRCODE, "
                           "DESC, DESCRIPTION, ESTCOST, STATUS, QTY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {j.job, j.start, j.start.addDays(3), j.start.addDays(7), j.start.addDays(9), j.start.addDays(14), j.client, j.csr,
             j.desc, j.desc, j.price, j.status, 1000});
}

void fillJobLog(db::Database &db, int count)
{
    static const char *clients[] = {"Alder Press",       "Birchwood Foods", "Cobalt Insurance", "Delmar College",
                                    "Evergreen Realty",  "Fenwick Hardware", "Granite Bank",    "Harbor Marine",
                                    "Ironside Athletics", "Juniper Clinic",  "Keystone Motors", "Lakeview Church"};
    static const char *words[] = {"Brochure", "Letterhead", "Envelopes", "Business cards", "Newsletter", "Annual report",
                                  "Catalog",  "Posters",    "Flyers",    "Menus",          "Forms",      "Labels"};
    // The transaction covers every insert, and nothing is committed until the loop has finished.
    db::Transaction tx(db);
    auto stmt = db.prepare(
        QStringLiteral("INSERT INTO JOBLOG (JOB, STARTDATE, PROOFDATE, PRESSDATE, BINDDATE, DUEDATE, ACCTNAME, CSRCODE, DESC, "
                       "ESTCOST, STATUS, QTY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDate first(2006, 1, 2);
    for (int i = 0; i < count; ++i) {
        // Start dates repeat every 700 rows, so row 700 starts on the same day as row 0.
        const QDate start = first.addDays(i % 700);
        // Row 5 gives "Annual report, 2 colour, 1500 copies": words[5], then 1 + 5 % 4 = 2, then
        // 250 * (1 + 5 % 40) = 1500.
        const QString desc = QStringLiteral("%1, %2 colour, %3 copies")
                                 .arg(QLatin1String(words[i % 12]))
                                 .arg(1 + i % 4)
                                 .arg(250 * (1 + i % 40));
        // The job number is 1001 + i zero-padded to eight digits, so row 0 is "00001001". The CSR
        // code runs AK to EK over five rows. The price is 100 + (i % 97) * 12.5. Status is 1 only
        // when i % 5 == 4, i.e. rows 4, 9, 14 and so on. QTY is 500 * (1 + i % 20).
        stmt.exec({QStringLiteral("%1").arg(1001 + i, 8, 10, QLatin1Char('0')), start, start.addDays(3), start.addDays(7),
                   start.addDays(9), start.addDays(14), QLatin1String(clients[i % 12]),
                   QStringLiteral("%1").arg(char('A' + i % 5)) + QLatin1Char('K'), desc, 100.0 + (i % 97) * 12.5,
                   i % 5 == 4 ? 1 : 0, 500 * (1 + i % 20)});
    }
    tx.commit();
}

} // namespace dk::test
