/*
 * Brings the required, zero-length and default rules of chosen fields in line with a wanted
 * layout. It tries one rebuild of the whole table first, and falls back to altering one field at a
 * time when the rebuild is refused. Each engine error goes through rethrowSystemCause; when that
 * returns, the error only counts as a failure.
 */
#include "SchemaSteps.h"

namespace dk {

using namespace db;

namespace {
void takeRules(FieldDef &have, const FieldDef &want)
{
    have.required = want.required;
    have.allowZeroLength = want.allowZeroLength;
    have.defaultValue = want.defaultValue;
}
} // namespace

bool applyFieldRules(Database &db, const QString &table, const TableDef &want, std::initializer_list<const char *> fields)
{
    TableDef def;
    try {
        def = db.tableDef(table);
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
    // changed decides whether anything is written at all: a table whose fields already follow the
    // layout is never rebuilt. allPresent stays false when a named field is missing from the table
    // or from the layout.
    bool changed = false;
    bool allPresent = true;
    for (const char *name : fields) {
        FieldDef *have = def.field(QString::fromLatin1(name));
        const FieldDef *w = want.field(QString::fromLatin1(name));
        if (!have || !w) {
            allPresent = false;
            continue;
        }
        if (have->required != w->required || have->allowZeroLength != w->allowZeroLength || have->defaultValue != w->defaultValue) {
            takeRules(*have, *w);
            changed = true;
        }
    }
    // Nothing to change, so no write: the result then only says whether every named field was
    // found.
    if (!changed)
        return allPresent;
    try {
        db.rebuildTable(table, def);
        return allPresent;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
    }
    // Reached only when the rebuild threw and rethrowSystemCause returned; the table is as it was
    // before the rebuild.
    bool ok = allPresent;
    for (const char *name : fields) {
        try {
            // The definition is read again for each field, so each comparison sees the table as
            // the previous field's change left it.
            TableDef now = db.tableDef(table);
            FieldDef *have = now.field(QString::fromLatin1(name));
            const FieldDef *w = want.field(QString::fromLatin1(name));
            if (!have || !w)
                continue;
            if (have->required == w->required && have->allowZeroLength == w->allowZeroLength && have->defaultValue == w->defaultValue)
                continue;
            FieldDef f = *have;
            takeRules(f, *w);
            // Uses have->name, the spelling in the table's definition, rather than the name as
            // given in fields.
            db.alterField(table, have->name, f);
        } catch (const DbError &e) {
            rethrowSystemCause(e);
            ok = false;
        }
    }
    return ok;
}

} // namespace dk
