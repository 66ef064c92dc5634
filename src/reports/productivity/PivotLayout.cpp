/*
 * Holds a pivot layout and reads and writes it as an indented JSON document tagged with a format
 * name. The layout records which fields sit on rows, columns and pages, the measures, the hidden
 * members of each field, the chosen page members and the fields without subtotals. standard()
 * gives the default layout, and applySubtotalRule turns subtotals off for every field but an
 * axis's innermost. fromJson checks each list against the known field and measure captions and
 * refuses a field placed twice. save writes through QSaveFile and load reads at most 1 MiB, then
 * hands the text to fromJson.
 */
#include "PivotLayout.h"
#include "shop/productivity/PivotStore.h"

#include "platform/files/FileBytes.h"
#include "platform/files/ShopFiles.h"
#include "platform/files/UserFolders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>

namespace dk::productivity {

namespace {

// fromJson refuses any document whose "format" differs from this text.
const QString kFormat = QStringLiteral("dravick-pivot/1");

QJsonArray array(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a << s;
    return a;
}

// The texts of a JSON array, or nothing when it is not an array of texts.
std::optional<QStringList> texts(const QJsonValue &v)
{
    // A missing key reads as an empty list, so a file may leave out any of the lists.
    if (v.isUndefined())
        return QStringList();
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isString())
            return std::nullopt;
        out << e.toString();
    }
    return out;
}

} // namespace

PivotLayout PivotLayout::standard()
{
    PivotLayout l;
    l.rows = {QStringLiteral("Department"), QStringLiteral("Employee")};
    l.columns = {QStringLiteral("Year")};
    l.pages = {QStringLiteral("Client")};
    l.measures = pivotMeasureCaptions();
    l.applySubtotalRule();
    return l;
}

void PivotLayout::applySubtotalRule()
{
    // Only adds: on an axis of two or more fields, every field but the last goes into noSubtotals;
    // rows Department, Employee puts Department there. PivotEngine never gives the innermost field
    // subtotals, so the standard layout shows none.
    for (const QStringList *axis : {&rows, &columns}) {
        if (axis->size() <= 1)
            continue;
        for (int i = 0; i < axis->size() - 1; ++i)
            noSubtotals.insert(axis->at(i));
    }
}

QStringList PivotLayout::fieldsInUse() const
{
    QStringList out;
    // Rows, then columns, then pages, each field kept at its first place.
    for (const QString &f : rows + columns + pages)
        if (!out.contains(f))
            out << f;
    return out;
}

QStringList PivotLayout::fieldsToSum() const
{
    QStringList out;
    for (const QString &f : rows + columns)
        if (!out.contains(f))
            out << f;
    // PivotEngine::compute filters facts on the members of these fields, so the facts must carry
    // them even when no axis shows them.
    for (auto it = hidden.begin(); it != hidden.end(); ++it)
        if (!it.value().isEmpty() && !out.contains(it.key()))
            out << it.key();
    return out;
}

QByteArray PivotLayout::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), kFormat);
    o.insert(QStringLiteral("rows"), array(rows));
    o.insert(QStringLiteral("columns"), array(columns));
    o.insert(QStringLiteral("pages"), array(pages));
    o.insert(QStringLiteral("measures"), array(measures));
    QJsonObject filters;
    for (auto it = hidden.begin(); it != hidden.end(); ++it) {
        // Empty filters are left out, and the members are sorted so the same layout always writes
        // the same text whatever the set's order.
        if (it.value().isEmpty())
            continue;
        QStringList members(it.value().begin(), it.value().end());
        members.sort();
        filters.insert(it.key(), array(members));
    }
    o.insert(QStringLiteral("hidden"), filters);
    QJsonObject chosen;
    for (auto it = pageMembers.begin(); it != pageMembers.end(); ++it)
        chosen.insert(it.key(), it.value());
    o.insert(QStringLiteral("pageMembers"), chosen);
    // Sorted for the same reason as the hidden members.
    QStringList off(noSubtotals.begin(), noSubtotals.end());
    off.sort();
    o.insert(QStringLiteral("noSubtotals"), array(off));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

Outcome PivotLayout::fromJson(const QByteArray &json, PivotLayout *into)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return Outcome::refused(QStringLiteral("The file is not a pivot layout file of this program, or it is damaged."));
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != kFormat)
        return Outcome::refused(QStringLiteral("The file is not a pivot layout file of this program."));
    PivotLayout l;
    const QStringList known = pivotFieldCaptions();
    const QStringList measures = pivotMeasureCaptions();
    // noSubtotals has no list of its own; its names go into the set once checked.
    struct Axis { const char *key; QStringList *list; const QStringList *allowed; };
    const Axis axes[] = {{"rows", &l.rows, &known}, {"columns", &l.columns, &known}, {"pages", &l.pages, &known},
                         {"measures", &l.measures, &measures}, {"noSubtotals", nullptr, &known}};
    QStringList used;
    for (const Axis &a : axes) {
        const auto list = texts(o.value(QLatin1String(a.key)));
        if (!list)
            return Outcome::refused(QStringLiteral("The pivot layout file is damaged: \"%1\" is not a list of names.").arg(QLatin1String(a.key)));
        for (const QString &name : *list) {
            if (!a.allowed->contains(name))
                return Outcome::refused(QStringLiteral("The pivot layout file names \"%1\", which the pivot does not have.").arg(name));
            // The duplicate check covers rows, columns and pages only; measures and noSubtotals
            // name fields without placing them, so they may repeat a placed name.
            if (a.list && a.list != &l.measures) {
                if (used.contains(name))
                    return Outcome::refused(QStringLiteral("The pivot layout file places \"%1\" twice.").arg(name));
                used << name;
            }
        }
        if (a.list)
            *a.list = *list;
        else
            l.noSubtotals = QSet<QString>(list->begin(), list->end());
    }
    const QJsonValue hidden = o.value(QStringLiteral("hidden"));
    if (!hidden.isUndefined()) {
        if (!hidden.isObject())
            return Outcome::refused(QStringLiteral("The pivot layout file is damaged: \"hidden\" is not a table of fields."));
        const QJsonObject h = hidden.toObject();
        for (auto it = h.begin(); it != h.end(); ++it) {
            const auto members = texts(it.value());
            // A filter's key must be a known field and its value a list of texts.
            if (!known.contains(it.key()) || !members)
                return Outcome::refused(QStringLiteral("The pivot layout file is damaged: the filter of \"%1\" cannot be read.").arg(it.key()));
            l.hidden.insert(it.key(), QSet<QString>(members->begin(), members->end()));
        }
    }
    const QJsonValue chosen = o.value(QStringLiteral("pageMembers"));
    if (!chosen.isUndefined()) {
        if (!chosen.isObject())
            return Outcome::refused(QStringLiteral("The pivot layout file is damaged: \"pageMembers\" is not a table of fields."));
        const QJsonObject c = chosen.toObject();
        for (auto it = c.begin(); it != c.end(); ++it) {
            // A page choice is taken only for a field the file puts on pages, so pages must be
            // read before this.
            if (!l.pages.contains(it.key()) || !it.value().isString())
                return Outcome::refused(QStringLiteral("The pivot layout file is damaged: the page choice of \"%1\" cannot be read.").arg(it.key()));
            l.pageMembers.insert(it.key(), it.value().toString());
        }
    }
    *into = l;
    return Outcome::done();
}

Outcome PivotLayout::save(const QString &path) const
{
    // Never a file the shop's stations use, a database open in the
    // program or a folder: refused as a report's name is.
    if (const Outcome name = files::userFileName(path, fileWords()); !name.ok())
        return name;
    QSaveFile f(path);
    // A failed open or commit leaves any earlier file at the path as it was, since QSaveFile
    // writes to a temporary file first.
    if (!f.open(QIODevice::WriteOnly))
        return Outcome::failed(75, f.errorString());
    f.write(toJson());
    if (!f.commit())
        return Outcome::failed(75, f.errorString());
    // The user's next file is offered beside this one.
    files::userFileSaved(path);
    return Outcome::done();
}

Outcome PivotLayout::load(const QString &path, PivotLayout *into)
{
    // The file chosen may be the shop's own database, open in the engine:
    // it is read through the engine's descriptor then (one of ours, closed,
    // would drop the engine's locks on it). Never waiting on a FIFO.
    files::FileBytes f;
    // For EINVAL the reader's own explanation is shown, otherwise the system's text for the error
    // code.
    if (!f.open(path))
        return Outcome::failed(53, f.error() == EINVAL ? f.why() : QString::fromLocal8Bit(std::strerror(f.error())));
    // A layout is a small text; anything far larger is not one of ours.
    constexpr qint64 most = 1024 * 1024;
    // The size from the file's status is checked first; the read loop below caps the text again
    // for files whose status gives no true size.
    if (f.status().st_size > most)
        return Outcome::refused(QStringLiteral("The file is not a pivot layout file of this program."));
    QByteArray text;
    // Each read asks only for what would take the text to most + 1 bytes. If a file reporting size
    // 0 streams 2 MiB, reading stops at 1,048,577 bytes and the file is refused below.
    for (QByteArray block; text.size() <= most && !(block = f.read(most + 1 - text.size())).isEmpty();)
        text += block;
    // An empty block ends the loop both at end of file and on error, so the error is checked after
    // it.
    if (f.error() != 0)
        return Outcome::failed(53, QString::fromLocal8Bit(std::strerror(f.error())));
    if (text.size() > most)
        return Outcome::refused(QStringLiteral("The file is not a pivot layout file of this program."));
    return fromJson(text, into);
}

bool PivotLayout::operator==(const PivotLayout &o) const
{
    return rows == o.rows && columns == o.columns && pages == o.pages && measures == o.measures && hidden == o.hidden
        && pageMembers == o.pageMembers && noSubtotals == o.noSubtotals;
}

} // namespace dk::productivity
