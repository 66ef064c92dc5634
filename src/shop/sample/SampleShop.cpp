/*
 * Builds the whole sample shop in a new database at path, inside one transaction that is committed
 * only at the end. Master data goes in first: break codes, departments, operations with their
 * standards, employees, products, stock with markups, clients and salesmen. Then come twelve jobs,
 * whose client name and phone are read back from CLIENT. Labour is booked through the time-entry
 * store and material through the sample booking helper, on workdays counted back from today. The
 * other sample fills run last on the same connection, before the commit.
 */
#include "SampleShop.h"
#include "database/JobNumbers.h"

#include "database/BreakCodes.h"
#include "SampleBookings.h"
#include "SampleProductivity.h"

#include "shop/labour/TimeEntryStore.h"

#include "platform/db/Database.h"

#include <QDate>
#include <QTime>

namespace dk {

using namespace db;
using sample::workdaysBack;

namespace {

// One operation of a department: percent goes to OPN, std to DEPTSTD and later to EMPLSTD, and
// dept followed by opn forms its operation code.
struct Op { const char *dept; const char *opn; const char *desc; int percent; double std; };
// A labour line: daysAgo counts workdays back from today through workdaysBack, in and out are
// HH:mm text, and code is an operation code (department plus operation).
struct Line { int job; int daysAgo; const char *empl; const char *in; const char *out; const char *code; };
// A material booking on job: time is HH:mm text, and qty is the amount of stock booked.
struct Material { int job; int daysAgo; const char *empl; const char *time; const char *stock; double qty; };

// Zero-pads to eight digits: 1003 gives "00001003", and 99999 gives "00099999", the break job.
QString jobNo(int n) { return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')); }

// Booked as the time card books it (its minutes of the day, the transaction
// with its copy in MODASTD and the labour line linked to it), stamped at the
// end of the work.
void addLabour(Database &db, const QDate &day, const QString &empl, const QTime &in, const QTime &out, const QString &job, const QString &code)
{
    // The job number passes the same check as typed input; a refused number throws DbError, which
    // leaves fillSampleShop before its commit.
    const CheckedJobNumber number = checkedJobNumber(job);
    if (!number.number)
        throw DbError(number.refusal.errorNumber(), number.refusal.message());
    const labour::TimeEntry entry{empl, day, *number.number, code, in.toString("HH:mm"), out.toString("HH:mm")};
    // Each line is saved by a fresh store with a default context; a refusal throws with its
    // message, and any other failure throws with the error description.
    const Outcome booked = labour::TimeEntryStore(db, dos::Context()).save(entry, QDateTime(day, out));
    if (!booked.ok())
        throw DbError(booked.errorNumber(), booked.isRefused() ? booked.message() : booked.errorDescription());
}

void addMaterial(Database &db, const QDate &day, const QString &empl, const QTime &at, const QString &job, const QString &stock, double qty)
{
    // The booking helper records the material first. The INV row then copies DESC and SIZE from
    // STOCK, left empty when the stock number has no row, and is stamped on terminal "00" at day
    // plus time.
    sample::addMaterialBooking(db, day, empl, at, job, stock, qty);
    const auto s = db.first(QStringLiteral("SELECT \"DESC\", SIZE FROM STOCK WHERE STOCKID = ?"), {stock});
    db.insert(QStringLiteral("INV"), {"DATE", "TERMID", "EMPLID", "TIME", "JOB", "MATLCODE", "DESC", "SIZE", "QTY"},
              {day, QStringLiteral("00"), empl, QDateTime(day, at), job, stock, s ? s->text("DESC") : QString(),
               s ? s->text("SIZE") : QString(), qty});
}

} // namespace

void fillSampleShop(const QString &path, const QDate &today)
{
    // The new database's maker fills it before any program opens it.
    auto db = Database::open(path);
    // Everything below, the four fills at the end included, runs in this transaction; an exception
    // from any step leaves commit unreached.
    Transaction t(*db);

    // Break codes: lunch, break, start shift, end shift, shift information.
    for (int k = 1; k <= 5; ++k)
        db->insert(QStringLiteral("CONCUR"), {"OPCODE", "RECNUM"}, {defaultBreakCode(k), k});

    // Cost per hour, percent markup and hours per day of each department.
    const struct { const char *id; const char *name; double cost; double markup; double hrs; } depts[] = {
        {"01", "Prepress", 48.0, 25.0, 8.0},
        {"02", "Press", 72.5, 30.0, 16.0},
        {"03", "Bindery", 36.0, 20.0, 8.0},
        {"04", "Shipping", 24.0, 15.0, 8.0},
    };
    for (const auto &d : depts)
        db->insert(QStringLiteral("DEPTS"), {"DEPTID", "DEPT", "CostPerHour", "PercentMarkup", "HrsDay"},
                   {d.id, d.name, d.cost, d.markup, d.hrs});

    // Each dept must name a department above. Each operation's code is dept and opn joined, so
    // department 02 operation 002 gives "02002", the code the labour lines below book for the
    // press run.
    const Op ops[] = {
        {"01", "001", "Design and layout", 100, 2.0},  {"01", "002", "Proofing", 100, 4.0},
        {"01", "003", "Platemaking", 100, 6.0},        {"02", "001", "Makeready", 100, 1.0},
        {"02", "002", "Press run", 100, 5000.0},       {"02", "003", "Wash-up", 50, 1.0},
        {"03", "001", "Cutting", 100, 3000.0},         {"03", "002", "Folding", 100, 4000.0},
        {"03", "003", "Saddle stitching", 100, 1500.0}, {"04", "001", "Packing and delivery", 80, 10.0},
    };
    for (const auto &o : ops) {
        db->insert(QStringLiteral("OPN"), {"DEPTID", "OPN", "DESC", "PERCENT", "OpCode"},
                   {o.dept, o.opn, o.desc, o.percent, QString::fromLatin1(o.dept) + QString::fromLatin1(o.opn)});
        db->insert(QStringLiteral("DEPTSTD"), {"DEPTID", "OPN", "STD"}, {o.dept, o.opn, o.std});
    }

    const struct { const char *id; const char *name; const char *city; double hrs; } empls[] = {
        {"01", "Maria Alvarez", "Springfield", 8.0}, {"02", "Tom Becker", "Springfield", 8.0},
        {"03", "Dana O'Neil", "Riverton", 8.0},      {"04", "Sam Okafor", "Riverton", 7.5},
        {"05", "Lee Chen", "Springfield", 8.0},      {"06", "Pat Kowalski", "Lakeside", 6.0},
    };
    for (const auto &e : empls)
        db->insert(QStringLiteral("EMPLOYEES"),
                   {"EMPLID", "NAME", "ADDRESS", "CITY", "STATE", "ZIP", "PHONE", "SSN", "HRSPERDAY"},
                   {e.id, e.name, QString(""), QString(""), QStringLiteral("IL"), QStringLiteral("62701"),
                    QStringLiteral("(217) 555-0100"), QString(""), e.hrs});
    db->exec(QStringLiteral("UPDATE EMPLOYEES SET CITY = ? WHERE EMPLID = ?"), {QStringLiteral("Springfield"), QStringLiteral("01")});

    const struct { const char *id; const char *desc; } prods[] = {
        {"01", "Business cards"}, {"02", "Letterhead"}, {"03", "Brochures"},
        {"04", "Flyers"},         {"05", "Envelopes"},  {"06", "Booklets"},
    };
    for (const auto &p : prods)
        db->insert(QStringLiteral("PROD"), {"PRODUCTID", "DESC"}, {p.id, p.desc});

    const struct { int rec; const char *id; const char *desc; const char *size; const char *perCtn; const char *c1, *c2, *c3; int i2, i3; } stock[] = {
        {1, "0101", "20# BOND WHITE", "8.5x11", "5", "9.80", "8.90", "8.10", 5, 20},
        {2, "0102", "24# BOND IVORY", "8.5x11", "5", "12.40", "11.60", "10.90", 5, 20},
        {3, "0205", "80# GLOSS TEXT", "25x38", "1", "96.00", "88.50", "82.00", 3, 10},
        {4, "0310", "100# GLOSS COVER", "19x25", "0.5", "142.00", "131.00", "124.00", 2, 8},
        {5, "0402", "2/P NCR WHITE/CANARY", "8.5x11", "2.5", "38.00", "35.00", "33.00", 4, 12},
        {6, "0901", "#10 ENVELOPE", "4.125x9.5", "2.5", "21.00", "19.50", "18.00", 4, 16},
        {7, "9999", "NON-STOCK", "", "", "", "", "", 0, 0},
    };
    for (const auto &s : stock) {
        // COST1IND is 1 for every row, while i2 and i3 fill COST2IND and COST3IND. Record 7, the
        // non-stock item, is stored with RECORD 9999, the same as its STOCKID.
        db->insert(QStringLiteral("STOCK"),
                   {"RECORD", "STOCKID", "DESC", "SIZE", "THOUSPERCTN", "COST1RATE", "COST2RATE", "COST3RATE", "COST1IND",
                    "COST2IND", "COST3IND", "AVAIL", "ONORDER"},
                   {s.rec == 7 ? 9999 : s.rec, s.id, s.desc, s.size, s.perCtn, s.c1, s.c2, s.c3, 1, s.i2, s.i3,
                    QStringLiteral("40"), QStringLiteral("0")});
    }
    // NUMPARTS and CWT are set only when the table has that column: the two-part stock 0402 gets 2
    // parts, every other row 1, and CWT is 0 for all.
    if (db->hasField(QStringLiteral("STOCK"), QStringLiteral("NUMPARTS")))
        db->exec(QStringLiteral("UPDATE STOCK SET NUMPARTS = CASE WHEN STOCKID = '0402' THEN 2 ELSE 1 END, CWT = 0"));
    // The markup table is emptied, and then every stock row gets a markup of 30, the non-stock row
    // 9999 included.
    db->exec(QStringLiteral("DELETE FROM STOCKMARKUP"));
    db->exec(QStringLiteral("INSERT INTO STOCKMARKUP (STOCKID, MARKUP) SELECT STOCKID, 30 FROM STOCK"));

    // Clients must go in before the jobs, whose name and phone are read from these rows; CELLPHONE
    // stays null.
    const struct { const char *id; const char *name; const char *city; const char *phone; const char *contact; } clients[] = {
        {"ACME", "Acme Hardware", "Springfield", "(217)555-0111", "Ruth Hale"},
        {"BLUEOAK", "Blue Oak Dental", "Riverton", "(217)555-0142", "Dr. Ames"},
        {"CITYLIB", "City Library", "Springfield", "(217)555-0190", "Joan Park"},
        {"HARBOR", "Harbor Realty", "Lakeside", "(217)555-0123", "Ben Ortiz"},
        {"OBRIEN", "O'Brien & Sons", "Riverton", "(217)555-0177", "Kate O'Brien"},
        {"SUNRISE", "Sunrise Bakery", "Lakeside", "(217)555-0168", "Ivy Stone"},
    };
    for (const auto &c : clients)
        db->insert(QStringLiteral("CLIENT"),
                   {"CLIENTID", "NAME", "ADDR1", "CITY", "STATE", "ZIP", "PHONE", "CONTACT", "CELLPHONE"},
                   {c.id, c.name, QStringLiteral("100 Main St"), c.city, QStringLiteral("IL"), QStringLiteral("62701"), c.phone,
                    c.contact, QVariant()});

    const struct { const char *id; const char *name; } reps[] = {{"JD", "Jill Dawson"}, {"MK", "Mark Keller"}, {"RP", "Rosa Perez"}};
    for (const auto &r : reps)
        db->insert(QStringLiteral("SALESMEN"),
                   {"SlsID", "SlsName", "SlsAddr", "SlsCity", "SlsState", "SlsZip", "SlsPhn", "SlsSSN"},
                   {r.id, r.name, QStringLiteral(""), QStringLiteral(""), QStringLiteral("IL"), QStringLiteral(""),
                    QStringLiteral("217-555-0100"), QStringLiteral("xxx-xx-xxxx")});

    // startAgo and dueIn are days from today, so a negative dueIn gives a due date already past
    // (job 1001 is due ten days ago). Status is 1 for 1001 and 1002 and 0 for the rest.
    const struct { int n; const char *acct; const char *prod; const char *stock; const char *desc; int qty; int status; int startAgo; int dueIn; const char *csr; double est; const char *hrs; } jobs[] = {
        {1001, "ACME", "01", "0310", "Business cards, 4 names, full colour both sides", 2000, 1, 20, -10, "JD", 240.0, "3:00"},
        {1002, "BLUEOAK", "02", "0102", "Letterhead with logo, two colours", 5000, 1, 18, -8, "MK", 610.0, "6:00"},
        {1003, "CITYLIB", "06", "0205", "Summer reading booklet, 24 pp, saddle stitched", 1500, 0, 12, 3, "RP", 2850.0, "22:00"},
        {1004, "HARBOR", "04", "0205", "Open house flyers", 2500, 0, 9, 2, "JD", 420.0, "4:30"},
        {1005, "OBRIEN", "05", "0901", "#10 envelopes with return address", 5000, 0, 8, -1, "MK", 380.0, "3:00"},
        {1006, "SUNRISE", "03", "0205", "Tri-fold menu brochure", 3000, 0, 7, 5, "RP", 980.0, "8:00"},
        {1007, "ACME", "04", "0101", "Weekly specials flyer", 10000, 0, 6, 1, "JD", 520.0, "5:00"},
        {1008, "BLUEOAK", "02", "0402", "2-part patient forms", 2500, 0, 5, 9, "MK", 740.0, "6:30"},
        {1009, "CITYLIB", "01", "0310", "Staff business cards", 500, 0, 4, 7, "RP", 95.0, "1:30"},
        {1010, "HARBOR", "03", "0205", "Listing brochure, 8 pages", 1000, 0, 3, 10, "JD", 1320.0, "10:00"},
        {1011, "OBRIEN", "02", "0101", "Letterhead reprint", 2500, 0, 2, 12, "MK", 290.0, "2:30"},
        {1012, "SUNRISE", "04", "0101", "Holiday hours flyer", 1000, 0, 1, 14, "RP", 150.0, "1:30"},
    };
    for (const auto &j : jobs) {
        const QString desc = QString::fromLatin1(j.desc);
        // The two description lines break between words.
        qsizetype cut = desc.size() <= 47 ? desc.size() : desc.lastIndexOf(QLatin1Char(' '), 47);
        // lastIndexOf searches back from index 47, so it returns -1 when no blank lies in the
        // first 48 characters and 0 for a leading blank; both fall back to a hard cut at 47. A
        // 60-character text whose last early blank is at 44 splits into a DESC of 44 characters
        // and a DESC2 of the rest, trimmed and cut to 29. Every description here has at most 47
        // characters, so DESC2 stays empty.
        if (cut <= 0)
            cut = 47;
        // A job's account must be one of the clients inserted above for its name and phone to be
        // found.
        const auto name = db->scalar(QStringLiteral("SELECT NAME FROM CLIENT WHERE CLIENTID = ?"), {j.acct}).toString();
        const auto phone = db->scalar(QStringLiteral("SELECT PHONE FROM CLIENT WHERE CLIENTID = ?"), {j.acct}).toString();
        const QDate start = today.addDays(-j.startAgo);
        const QDate due = today.addDays(j.dueIn);
        // Proof falls two days after start, press three days and bindery one day before due, and
        // the due time is 15:00. The quote number is the job plus 3000, so job 1001 gets "Q4001".
        db->insert(QStringLiteral("JOBLOG"),
                   {"JOB", "STARTDATE", "PROOFDATE", "DUEDATE", "ACCTNO", "ACCTNAME", "PRODCODE", "PHONE", "QUOTENO", "ESTCOST", "STOCKNO",
                    "DESCRIPTION", "DESC", "DESC2", "QTY", "STATUS", "PRESSDATE", "BINDDATE", "DUETIME", "ESTHRS", "CSRCODE"},
                   {jobNo(j.n), start, start.addDays(2), due, j.acct, name, j.prod, phone, QStringLiteral("Q%1").arg(j.n + 3000), j.est,
                    j.stock, desc, desc.left(cut).trimmed(), desc.mid(cut).trimmed().left(29), j.qty, j.status, due.addDays(-3),
                    due.addDays(-1), QTime(15, 0), j.hrs, j.csr});
    }
    // MAXJOB is emptied, then given one row with the highest job number used, "00001012".
    db->exec(QStringLiteral("DELETE FROM MAXJOB"));
    db->insert(QStringLiteral("MAXJOB"), {"JOB"}, {jobNo(1012)});

    // No two lines of one employee on one day overlap, and the lunches added below fit between
    // them too.
    const Line lines[] = {
        {1003, 3, "01", "08:00", "10:30", "01001"}, {1003, 3, "01", "10:45", "12:00", "01003"}, {1003, 2, "02", "08:00", "09:15", "02001"},
        {1003, 2, "02", "09:15", "13:45", "02002"}, {1003, 1, "04", "08:00", "11:30", "03003"}, {1004, 3, "05", "08:00", "09:00", "01001"},
        {1004, 2, "03", "13:00", "14:00", "02001"}, {1004, 2, "03", "14:00", "15:30", "02002"}, {1004, 1, "06", "08:00", "09:30", "03001"},
        {1005, 3, "03", "08:00", "09:30", "02001"}, {1005, 3, "03", "09:30", "12:00", "02002"}, {1006, 2, "01", "08:00", "11:00", "01001"},
        {1006, 1, "01", "08:00", "09:00", "01002"}, {1007, 1, "02", "08:00", "09:00", "02001"}, {1007, 1, "02", "09:00", "12:30", "02002"},
        {1007, 0, "02", "08:00", "10:00", "02002"}, {1007, 0, "06", "10:00", "11:30", "03001"}, {1008, 0, "05", "08:00", "09:30", "01001"},
        {1010, 0, "01", "08:00", "12:00", "01001"}, {1003, 0, "04", "08:00", "09:00", "04001"},
    };
    for (const auto &l : lines) {
        const QDate day = workdaysBack(today, l.daysAgo);
        // HH:mm text becomes a QTime. Each line goes through addLabour, so it is checked and
        // booked as a time card books it.
        addLabour(*db, day, l.empl, QTime::fromString(l.in, "HH:mm"), QTime::fromString(l.out, "HH:mm"), jobNo(l.job), l.code);
    }
    // Lunch, under the break job, for the people who worked a full morning.
    const QString breakJob = jobNo(99999);
    // Each lunch follows a morning: employee 02's press run two workdays back ends at 13:45, so
    // that lunch runs from 13:45 to 14:15. Lunches go under job 00099999 with break code 1.
    for (int ago : {3, 2, 1}) {
        const QDate day = workdaysBack(today, ago);
        addLabour(*db, day, QStringLiteral("01"), QTime(12, 0), QTime(12, 30), breakJob, defaultBreakCode(1));
        addLabour(*db, day, QStringLiteral("02"), QTime(13, 45), QTime(14, 15), breakJob, defaultBreakCode(1));
    }

    // Each material time falls inside a labour line of the same job, employee and day. For
    // example, job 1003 by 02 at 09:10 two workdays back lies inside that day's 08:00 to 09:15
    // line.
    const Material mats[] = {
        {1003, 2, "02", "09:10", "0205", 1600}, {1004, 2, "03", "13:55", "0205", 2600}, {1005, 3, "03", "09:25", "0901", 5100},
        {1007, 1, "02", "08:55", "0101", 10500}, {1003, 1, "04", "08:05", "9999", 1}, {1008, 0, "05", "09:20", "0402", 2600},
    };
    for (const auto &m : mats) {
        const QDate day = workdaysBack(today, m.daysAgo);
        addMaterial(*db, day, m.empl, QTime::fromString(m.time, "HH:mm"), jobNo(m.job), m.stock, m.qty);
    }

    // Operations open on the shop-floor terminals right now.
    db->insert(QStringLiteral("WIP_OPN"), {"JOB", "EMPLID", "TERMID", "DATE", "DEPTID", "OPN", "STARTTIME"},
               {jobNo(1007), QStringLiteral("06"), QStringLiteral("3"), today, QStringLiteral("03"), QStringLiteral("001"),
                QTime(13, 0)});
    // Like the one above, this operation starts after its employee's last booked line today: 06
    // ended at 11:30 and starts at 13:00, and 01 ended at 12:00 and starts at 12:30.
    db->insert(QStringLiteral("WIP_OPN"), {"JOB", "EMPLID", "TERMID", "DATE", "DEPTID", "OPN", "STARTTIME"},
               {jobNo(1010), QStringLiteral("01"), QStringLiteral("1"), today, QStringLiteral("01"), QStringLiteral("001"),
                QTime(12, 30)});

    // Standards and produced units from the terminals.
    for (const auto &o : ops) {
        // Employee standards copy the department standard of every operation for five of the six
        // employees; 04 gets none.
        for (const char *e : {"01", "02", "03", "05", "06"})
            db->insert(QStringLiteral("EMPLSTD"), {"EMPLID", "DEPTID", "OPN", "STD"}, {e, o.dept, o.opn, o.std});
    }
    // The employee and the department detail get the same figures, so the department totals equal
    // the single employee's. 270 equals the minutes of 02's 09:15 to 13:45 press run two workdays
    // back, and 90 those of 06's 08:00 to 09:30 cutting one workday back.
    for (int ago = 1; ago <= 3; ++ago) {
        const QDate day = workdaysBack(today, ago);
        db->insert(QStringLiteral("EMPLSTDDETL"), {"EMPLID", "DEPTID", "OPN", "DATE", "STD", "TIME"},
                   {QStringLiteral("02"), QStringLiteral("02"), QStringLiteral("002"), day, 18500, 270});
        db->insert(QStringLiteral("EMPLSTDDETL"), {"EMPLID", "DEPTID", "OPN", "DATE", "STD", "TIME"},
                   {QStringLiteral("06"), QStringLiteral("03"), QStringLiteral("001"), day, 4200, 90});
        db->insert(QStringLiteral("DEPTSTDDETL"), {"DEPTID", "OPN", "DATE", "STD", "TIME"},
                   {QStringLiteral("02"), QStringLiteral("002"), day, 18500, 270});
        db->insert(QStringLiteral("DEPTSTDDETL"), {"DEPTID", "OPN", "DATE", "STD", "TIME"},
                   {QStringLiteral("03"), QStringLiteral("001"), day, 4200, 90});
    }
    // The other fills write on the same connection, inside this transaction.
    fillSampleJobCost(*db, today);
    fillSampleShift(*db, today);
    fillSampleProductivity(*db, today);
    // Linking comes after the fills above, so it sees the labour lines and MODA rows they wrote.
    linkSampleLabour(*db);
    // The sample becomes visible only here; a throw anywhere above leaves it uncommitted.
    t.commit();
}

} // namespace dk
