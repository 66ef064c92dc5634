#include "RecordRows.h"
#include "LoadSupport.h"

#include "platform/text/Cp1252.h"
#include "dos/files/DosFormat.h"
#include "dos/files/EmployeeFile.h"
#include "dos/files/HeaderFile.h"
#include "dos/files/JobRegister.h"
#include "dos/files/ProductFile.h"
#include "dos/files/StockFile.h"
#include "database/JobNumbers.h"
#include "platform/text/Numbers.h"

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

namespace {
void checkJobLogRecord(const QByteArray &r, const RecordAt &at)
{
    RecordCheck(r, at)
        .text(0, 8, QStringLiteral("job number"))
        .date(8, 8, QStringLiteral("start date"))
        .date(16, 8, QStringLiteral("proof date"))
        .date(24, 8, QStringLiteral("due date"))
        .text(32, 10, QStringLiteral("account number"))
        .text(42, 25, QStringLiteral("account name"))
        .text(67, 14, QStringLiteral("phone"))
        .text(81, 2, QStringLiteral("product code"))
        .text(83, 8, QStringLiteral("quote number"))
        .number(91, 8, QStringLiteral("estimated cost"))
        .text(99, 25, QStringLiteral("stock"))
        .text(124, 47, QStringLiteral("description"))
        .text(171, 29, QStringLiteral("second description"))
        .number(200, 10, QStringLiteral("quantity"))
        .digits(210, 1, QStringLiteral("status"))
        .date(211, 8, QStringLiteral("press date"))
        .date(219, 8, QStringLiteral("bindery date"))
        .digits(227, 2, QStringLiteral("due hour"))
        .text(229, 8, QStringLiteral("estimated hours"))
        .text(237, 2, QStringLiteral("customer-service code"))
        .text(239, 16, QStringLiteral("blank tail"));
}
} // namespace

std::optional<QVariantList> jobLogValues(const QByteArray &record, const RecordAt &at)
{
    if (isBlank(record))
        return std::nullopt; // a gap in the register
    const dos::JobLogRecord r = dos::decodeJobLogRecord(record, at.file);
    checkJobLogRecord(record, at);
    // A record whose job field is blank or holds no number is no job of
    // the register; one that reads as a number must be a job number.
    if (!text::readsAsNumber(r.job))
        return std::nullopt;
    const std::optional<QString> number = typedJobNumber(r.job);
    if (!number)
        refuseRecord(at, QStringLiteral("the job number \"%1\" is not a job number (at most eight digits)").arg(trimBlanks(r.job)));
    const QString job = *number;
    const auto cost = text::numberOf(r.estCost);
    const auto qty = text::numberOf(r.qty);
    const double quantity = qty && *qty >= 1 ? *qty : 1;
    const auto status = text::numberOf(r.status);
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

qint64 checkJobLogFile(const QByteArray &bytes, const QString &file)
{
    return checkedHeader(bytes, dos::kJobLogLength, dos::lastRecordCodec(dos::kJobLogLength), file);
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

std::optional<QVariantList> stockValues(const QByteArray &record, const RecordAt &at)
{
    if (record.size() < 187)
        return std::nullopt;
    if (record.at(0) == ' ' && record.at(1) == ' ')
        return std::nullopt;
    const QString id = field(record, dos::stock::StockId, 6);
    const auto stockNumber = text::numberOf(id);
    if (!stockNumber)
        return std::nullopt;
    RecordCheck(record, at)
        .text(dos::stock::Desc, 22, QStringLiteral("description"))
        .text(dos::stock::Size, 13, QStringLiteral("size"))
        .text(dos::stock::Color, 7, QStringLiteral("colour"))
        .text(dos::stock::Coat, 1, QStringLiteral("coating"))
        .text(dos::stock::Brand, 10, QStringLiteral("brand"))
        .text(dos::stock::Sku, 8, QStringLiteral("SKU"))
        .text(dos::stock::VendorCode, 2, QStringLiteral("vendor code"))
        .text(dos::stock::Code2, 2, QStringLiteral("second code"))
        .text(dos::stock::Location, 4, QStringLiteral("location"));
    const dos::StockRecord r = dos::decodeStockRecord(record, at.file);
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

std::optional<QVariantList> salesmanValues(const QByteArray &record, const RecordAt &at)
{
    const dos::SalesmanRecord r = dos::decodeSalesmanRecord(record, at.file);
    RecordCheck(record, at)
        .text(0, 2, QStringLiteral("salesman id"))
        .text(2, 25, QStringLiteral("name"))
        .text(27, 25, QStringLiteral("address"))
        .text(52, 16, QStringLiteral("city"))
        .text(68, 2, QStringLiteral("state"))
        .text(70, 10, QStringLiteral("zip code"))
        .text(80, 12, QStringLiteral("telephone"))
        .text(92, 11, QStringLiteral("social security number"));
    if (!text::readsAsNumber(r.id))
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

std::optional<QVariantList> productValues(const QByteArray &record, const RecordAt &at)
{
    const dos::ProductRecord r = dos::decodeProductRecord(record, at.file);
    RecordCheck(record, at).text(0, 2, QStringLiteral("product code")).text(2, 41, QStringLiteral("description"));
    if (!text::readsAsNumber(r.id))
        return std::nullopt;
    return QVariantList{r.id, trimmedOrEmpty(r.desc)};
}

void checkProductFile(const QByteArray &bytes, const QString &file)
{
    checkedHeader(bytes, dos::kProductLength, dos::productHeaderCodec(), file);
}

QString breakCodeOf(const QByteArray &line, const RecordAt &at)
{
    RecordCheck(line, at).text(0, int(line.size()), QStringLiteral("break code"));
    const QString code = trimBlanks(text::fromCp1252(line));
    if (!code.isEmpty() && (code.size() < 5 || code.size() > 8 || code.contains(QLatin1Char(' ')) || !text::readsAsNumber(code)))
        refuseRecord(at, QStringLiteral("the break code \"%1\" is not five to eight characters that form a number").arg(code));
    return code;
}

void checkEmployeeRecord(const QByteArray &record, const RecordAt &at)
{
    RecordCheck(record, at)
        .digits(0, 3, QStringLiteral("employee number"))
        .digits(3, 2, QStringLiteral("employee id"))
        .text(5, 25, QStringLiteral("name"))
        .text(30, 25, QStringLiteral("address"))
        .text(55, 15, QStringLiteral("city"))
        .text(70, 2, QStringLiteral("state"))
        .text(72, 10, QStringLiteral("zip code"))
        .text(82, 14, QStringLiteral("telephone"))
        .text(96, 11, QStringLiteral("social security number"))
        .number(107, 5, QStringLiteral("hours per day"));
}

} // namespace dk::dosimport
