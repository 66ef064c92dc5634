/*
 * Describes the CLIENT and SALESMEN layouts and creates or updates those tables. A missing table
 * is created whole from its layout and the call returns at once; an existing one is brought in
 * line with the layout through applyFieldRules. For CLIENT, only a table that cannot be read gives
 * false; after that each field step stands alone, so one failing field does not stop the others.
 * For SALESMEN any error ends the call with false. Every caught error goes through
 * rethrowSystemCause before the call returns or goes on.
 */
#include "ClientTables.h"
#include "SchemaSteps.h"

namespace dk {

using namespace db;

TableDef clientLayout()
{
    TableDef t;
    t.name = QStringLiteral("CLIENT");
    // A text field of that size that also takes zero-length values.
    auto zl = [](const char *n, int size) { return FieldDef::text(n, size).zeroLength(); };
    t.fields << FieldDef::text("CLIENTID", 25).req()
             << FieldDef::of("TAX", FieldType::YesNo).dflt("True")
             << FieldDef::of("INVOICEDATE", FieldType::DateTime).dflt("Now()")
             << FieldDef::of("CREDITLIMIT", FieldType::Currency).dflt("0")
             << zl("VV", 2) << zl("CSR", 2)
             << FieldDef::text("NAME", 40)
             << zl("ADDR1", 40) << zl("ADDR2", 40) << zl("ADDR3", 40)
             << zl("CITY", 25) << zl("STATE", 2) << zl("ZIP", 10) << zl("CONTACT", 25)
             << FieldDef::of("CONTACTID", FieldType::Long)
             << FieldDef::of("SHIPTOID", FieldType::Long)
             << zl("PHONE", 13) << zl("EMAIL", 40) << zl("FAX", 13)
             << FieldDef::text("CELLPHONE", 13)
             << zl("URL", 40)
             << zl("ACCTTYPE", 4).dflt("\"COD\"")
             << zl("TAXCODE", 2)
             << FieldDef::of("PASTDUE1", FieldType::Currency)
             << FieldDef::of("PASTDUE2", FieldType::Currency)
             << FieldDef::of("PASTDUE3", FieldType::Currency)
             << FieldDef::of("PASTDUE4", FieldType::Currency)
             << FieldDef::of("NOTES", FieldType::Memo);
    // The PrimaryKey index over CLIENTID sets the third member true; the ZIP, PHONE and STATE
    // indexes, each named after its field, leave it at its default.
    t.indexes << IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("CLIENTID")}, true};
    for (const char *f : {"ZIP", "PHONE", "STATE"})
        t.indexes << IndexDef{QString::fromLatin1(f), {QString::fromLatin1(f)}};
    return t;
}

TableDef salesmenLayout()
{
    TableDef t;
    t.name = QStringLiteral("SALESMEN");
    t.fields << FieldDef::text("SlsID", 2)
             << FieldDef::text("SlsName", 25).zeroLength()
             << FieldDef::text("SlsAddr", 25).zeroLength()
             << FieldDef::text("SlsCity", 16).zeroLength()
             << FieldDef::text("SlsState", 2).zeroLength()
             << FieldDef::text("SlsZip", 10).zeroLength()
             << FieldDef::text("SlsPhn", 12).zeroLength()
             << FieldDef::text("SlsSSN", 11).zeroLength();
    t.indexes << IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("SlsID")}, true};
    for (const char *f : {"SlsState", "SlsZip", "SlsSSN"})
        t.indexes << IndexDef{QString::fromLatin1(f), {QString::fromLatin1(f)}};
    return t;
}

bool createClientTable(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("CLIENT"))) {
            db.createTable(clientLayout());
            return true;
        }
        // Read only to learn that the table can be read: a DbError here returns false before
        // anything is changed.
        db.tableDef(QStringLiteral("CLIENT"));
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
    // From here on a step that fails leaves its field as it was; the next start tries again.
    const TableDef want = clientLayout();
    // Only the listed fields get their rules again; CONTACTID, SHIPTOID, CELLPHONE and NOTES are
    // in no list, and the four past-due fields are handled below.
    applyFieldRules(db, QStringLiteral("CLIENT"), want,
                    {"CLIENTID", "TAX", "INVOICEDATE", "CREDITLIMIT", "VV", "CSR", "NAME", "ADDR1", "ADDR2", "ADDR3",
                     "CONTACT", "PHONE", "CITY", "STATE", "ZIP", "EMAIL", "FAX", "URL", "ACCTTYPE", "TAXCODE"});
    for (const char *f : {"PASTDUE1", "PASTDUE2", "PASTDUE3", "PASTDUE4"}) {
        try {
            // Read again on each pass, so that each field sees the table as the previous step left
            // it.
            const TableDef now = db.tableDef(QStringLiteral("CLIENT"));
            const FieldDef *have = now.field(QString::fromLatin1(f));
            if (!have)
                db.addField(QStringLiteral("CLIENT"), FieldDef::of(f, FieldType::Currency));
            else if (have->type != FieldType::Currency) {
                // The copy keeps the field's name and other settings; size 0 and no zero-length
                // since Currency is not text.
                FieldDef changed = *have;
                changed.type = FieldType::Currency;
                changed.size = 0;
                changed.allowZeroLength = false;
                db.alterField(QStringLiteral("CLIENT"), have->name, changed);
            }
        } catch (const DbError &e) {
            // A field that fails is left as it was and the loop goes on to the next one.
            rethrowSystemCause(e);
        }
    }
    return true;
}

bool createSalesmenTable(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("SALESMEN"))) {
            db.createTable(salesmenLayout());
            return true;
        }
        // Unlike CLIENT, every layout field the table lacks is added before the rules are applied.
        const TableDef want = salesmenLayout();
        // A field an older table lacks is added, so that the loader can fill it.
        for (const auto &f : want.fields)
            if (!db.hasField(QStringLiteral("SALESMEN"), f.name))
                db.addField(QStringLiteral("SALESMEN"), f);
        // The outcome of the rules is the result of the call.
        return applyFieldRules(db, QStringLiteral("SALESMEN"), want,
                               {"SlsID", "SlsName", "SlsAddr", "SlsCity", "SlsState", "SlsZip", "SlsPhn", "SlsSSN"});
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

} // namespace dk
