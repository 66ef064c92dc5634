#include "RecordRows.h"
#include "LoadSupport.h"

#include "platform/text/Cp1252.h"
#include "dos/files/DosFormat.h"
#include "dos/files/EmployeeFile.h"
#include "dos/files/JobRegister.h"
#include "dos/files/ProductFile.h"
#include "dos/files/StockFile.h"
#include "database/JobNumbers.h"

namespace dk::dosimport {

namespace {
QVariant dateOrNull(const QString &text)
{
    const auto d = dosDate(text);
    return d ? QVariant(*d) : QVariant();
}

// A field's text trimmed, or "" when nothing stands before its first NUL.
QString trimmedOrEmpty(const QString &text)
{
    return text::trimmedToNul(text).isEmpty() ? QStringLiteral("") : trimBlanks(text);
}
} // namespace

const QStringList &jobLogColumns()
{
    static const QStringList c{"JOB",  "STARTDATE", "PROOFDATE", "DUEDATE", "ACCTNO", "ACCTNAME", "PRODCODE",
                               "QUOTENO", "ESTCOST", "STOCKNO",  "PHONE",   "DESC",   "DESC2",    "QTY",
                               "STATUS", "PRESSDATE", "BINDDATE", "ESTHRS", "CSRCODE"};
    return c;
}

std::optional<QVariantList> jobLogValues(const QByteArray &record)
{
    const dos::JobLogRecord r = dos::decodeJobLogRecord(record);
    // A record whose job field is not a job number is no job of the register.
    const std::optional<QString> number = typedJobNumber(r.job);
    if (!number)
        return std::nullopt;
    const QString job = *number;
    const auto cost = dos::readNumber(r.estCost);
    const auto qty = dos::readNumber(r.qty);
    const double quantity = qty && *qty >= 1 ? *qty : 1;
    const auto status = dos::readNumber(r.status);
    return QVariantList{job,
                        dateOrNull(r.startDate),
                        dateOrNull(r.proofDate),
                        dateOrNull(r.dueDate),
                        trimBlanks(r.acctNo),
                        trimBlanks(r.acctName),
                        trimBlanks(r.prodCode),
                        trimBlanks(r.quoteNo),
                        cost ? float(*cost) : 0.0f,
                        r.stockNo.left(4),
                        trimBlanks(r.phone),
                        trimBlanks(r.desc),
                        trimBlanks(r.desc2),
                        qint64(quantity),
                        status ? int(*status) : 0,
                        dateOrNull(r.pressDate),
                        dateOrNull(r.bindDate),
                        trimBlanks(r.estHrs),
                        trimBlanks(r.csrCode)};
}

bool jobLogNumberColumn(int column)
{
    // ESTCOST, QTY and STATUS
    return column == 8 || column == 13 || column == 14;
}

QString joinedDescription(const QString &desc, const QString &desc2)
{
    return desc + (desc2.isEmpty() ? QString() : QStringLiteral(" ") + desc2);
}

const QStringList &stockColumns()
{
    static const QStringList c{"RECORD",   "WTSHEET",  "BASISWT",   "OPTPERCMU", "BINDEFFPERC", "MINCTNREORDER", "PRESSEFFPERC",
                               "CALIPER",  "THOUSPERCTN", "COST1RATE", "COST2RATE", "COST3RATE", "AVAIL", "STOCKID", "DESC",
                               "SIZE",     "COLOR",    "COAT",      "BRAND",     "SKU",         "VENDORCODE",    "CODE2",
                               "LOCATION", "ONORDER",  "USED",      "COST1IND",  "COST2IND",    "COST3IND",      "JAN",
                               "FEB",      "MAR",      "APR",       "MAY",       "JUN",         "JUL",           "AUG",
                               "SEP",      "OCT",      "NOV",       "DEC"};
    return c;
}

QString stockNumberText(float value)
{
    const QString s = QString::number(double(value), 'g', 7);
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1String("nan")) || s.contains(QLatin1String("inf")))
        return QStringLiteral("0");
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

std::optional<QVariantList> stockValues(const QByteArray &record)
{
    if (record.size() < 187)
        return std::nullopt;
    if (record.at(0) == ' ' && record.at(1) == ' ')
        return std::nullopt;
    const QString id = field(record, dos::stock::StockId, 6);
    const auto stockNumber = dos::readNumber(id);
    if (!stockNumber)
        return std::nullopt;
    const dos::StockRecord r = dos::decodeStockRecord(record);
    QVariantList v;
    v << int(r.record);
    for (float f : {r.wtSheet, r.basisWt, r.optPercMu, r.bindEffPerc, r.minCtnReorder, r.pressEffPerc, r.caliper,
                    r.thousPerCtn, r.cost1Rate, r.cost2Rate, r.cost3Rate, r.avail})
        v << stockNumberText(f);
    v << zeroPaddedNumber(*stockNumber, 4);
    for (const QString &t : {r.desc, r.size, r.color, r.coat, r.brand, r.sku, r.vendorCode, r.code2, r.location})
        v << trimBlanks(t);
    v << stockNumberText(r.onOrder) << stockNumberText(r.used);
    v << int(r.cost1Ind) << int(r.cost2Ind) << int(r.cost3Ind);
    for (float m : r.months)
        v << stockNumberText(m);
    return v;
}

const QStringList &salesmanColumns()
{
    static const QStringList c{"SlsID", "SlsName", "SlsAddr", "SlsCity", "SlsState", "SlsZip", "SlsPhn", "SlsSSN"};
    return c;
}

std::optional<QVariantList> salesmanValues(const QByteArray &record)
{
    const dos::SalesmanRecord r = dos::decodeSalesmanRecord(record);
    if (!dos::readNumber(r.id))
        return std::nullopt;
    const QString ssn = trimmedOrEmpty(r.ssn);
    return QVariantList{r.id,
                        trimmedOrEmpty(r.name),
                        trimmedOrEmpty(r.address),
                        trimmedOrEmpty(r.city),
                        trimmedOrEmpty(r.state),
                        trimmedOrEmpty(r.zip),
                        trimmedOrEmpty(r.phone),
                        ssn.isEmpty() ? QStringLiteral("xxx-xx-xxxx") : ssn};
}

std::optional<QVariantList> productValues(const QByteArray &record)
{
    const dos::ProductRecord r = dos::decodeProductRecord(record);
    if (!dos::readNumber(r.id))
        return std::nullopt;
    return QVariantList{r.id, trimmedOrEmpty(r.desc)};
}

} // namespace dk::dosimport
