/*
 * Turns the fixed-length records of the DOS files into the value lists that the table loads
 * insert, and decides for each record whether it gives a row, is passed over (nullopt) or is
 * refused through refuseRecord. Each values function decodes its record with the dos:: decoder and
 * runs RecordCheck against the file's layout. It then reads key fields through keyOfRecord,
 * numbers through text::numberOf and texts through trimBlanks. Each column list is a static whose
 * order must match the values its function returns, since other code picks values by index.
 */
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
#include "database/RecordKeys.h"
#include "platform/text/Numbers.h"

namespace dk::dosimport {

namespace {
// dosDate gives no value for a text that holds no date; such a field becomes a null QVariant, so
// its column receives NULL.
QVariant dateOrNull(const QString &text)
{
    const auto d = dosDate(text);
    return d ? QVariant(*d) : QVariant();
}

// A field's text trimmed, or "" when nothing stands before its first NUL.
QString trimmedOrEmpty(const QString &text)
{
    // Only the text up to the first NUL is tested for content; when there is some, the blanks are
    // trimmed from the whole text.
    return text::trimmedToNul(text).isEmpty() ? QStringLiteral("") : trimBlanks(text);
}
} // namespace

QString keyOfRecord(const RecordKey &key, const QString &field, const RecordAt &at, bool shortForm)
{
    const KeyField read = keyField(field, key.width, shortForm);
    // Only a number in another form is refused; a blank field or one of no number comes back as an
    // empty key, which the callers take as a record to pass over.
    if (read.kind == KeyField::OtherForm)
        refuseRecord(at, keyFieldText(key, field));
    return read.key;
}

const QStringList &jobLogColumns()
{
    // The order is that of the list jobLogValues returns: jobLogNumberColumn names ESTCOST, QTY
    // and STATUS by their indexes 8, 13 and 14, and the JOBLOG load joins the values at 11 and 12
    // for DESCRIPTION, so a column moved here must move in both.
    static const QStringList c{"JOB",  "STARTDATE", "PROOFDATE", "DUEDATE", "ACCTNO", "ACCTNAME", "PRODCODE",
                               "QUOTENO", "ESTCOST", "STOCKNO",  "PHONE",   "DESC",   "DESC2",    "QTY",
                               "STATUS", "PRESSDATE", "BINDDATE", "ESTHRS", "CSRCODE"};
    return c;
}


std::optional<QVariantList> jobLogValues(const QByteArray &record, const RecordAt &at)
{
    if (isBlank(record))
        return std::nullopt; // a gap in the register
    const dos::JobLogRecord r = dos::decodeJobLogRecord(record, at.file);
    RecordCheck(record, at).fields(dos::jobLog::layout);
    // A record whose job field is blank or holds no number is no job of
    // the register; one that reads as a number must be a job number in the
    // one form the register keeps it in, never read as another job's.
    const QString job = keyOfRecord(recordKey::Job, r.job, at);
    if (job.isEmpty())
        return std::nullopt;
    const auto cost = text::numberOf(r.estCost);
    const auto qty = text::numberOf(r.qty);
    // A quantity below 1 or of no number counts as 1, and the cast drops any fraction: "0" gives
    // 1, "2.7" gives 2.
    const double quantity = qty && *qty >= 1 ? *qty : 1;
    const auto status = text::numberOf(r.status);
    // The stock number is cut to its first dos::stock::idDigits characters and not trimmed; a
    // status of no number is 0.
    return QVariantList{job,
                        dateOrNull(r.startDate),
                        dateOrNull(r.proofDate),
                        dateOrNull(r.dueDate),
                        trimBlanks(r.acctNo),
                        trimBlanks(r.acctName),
                        trimBlanks(r.prodCode),
                        trimBlanks(r.quoteNo),
                        cost ? float(*cost) : 0.0f,
                        r.stockNo.left(dos::stock::idDigits),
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
    // The header is read with the codec of the register's last record; the number returned is what
    // the JOBLOG load cuts its list of records to.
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
    // The order is that of stockValues: RECORD, twelve numbers from WTSHEET to AVAIL, STOCKID,
    // nine texts, ONORDER and USED, the three cost indicators, then the twelve months.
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
    // Seven significant digits in 'g' form: 1234.5 gives "1234.5", but 12345678 would need
    // "1.234568e+07" and so gives "0", as do NaN and the infinities; -0 gives "0".
    const QString s = QString::number(double(value), 'g', 7);
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1String("nan")) || s.contains(QLatin1String("inf")))
        return QStringLiteral("0");
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

std::optional<QVariantList> stockValues(const QByteArray &record, const RecordAt &at)
{
    // A record shorter than the decoded length gives no row; with stopAtSkip in the stock load,
    // this and the two tests below end the load, and they run before the layout check so a stop
    // record is never refused.
    if (record.size() < dos::stock::decodedLength)
        return std::nullopt;
    if (dos::filledWith(record, dos::stock::Record, ' '))
        return std::nullopt;
    const auto stockNumber = text::numberOf(field(record, dos::stock::StockId));
    if (!stockNumber)
        return std::nullopt;
    RecordCheck(record, at).fields(dos::stock::layout);
    const dos::StockRecord r = dos::decodeStockRecord(record, at.file);
    QVariantList v;
    v << int(r.record);
    for (float f : {r.wtSheet, r.basisWt, r.optPercMu, r.bindEffPerc, r.minCtnReorder, r.pressEffPerc, r.caliper,
                    r.thousPerCtn, r.cost1Rate, r.cost2Rate, r.cost3Rate, r.avail})
        v << stockNumberText(f);
    // The stock number read from the raw field, filled out with zeros to dos::stock::idDigits
    // digits.
    v << zeroPaddedNumber(*stockNumber, dos::stock::idDigits);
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
    RecordCheck(record, at).fields(dos::salesman::layout);
    // The layout check has run first, so a bad field is refused even when the id reads as no
    // number; a kept id goes in as it stands.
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
    RecordCheck(record, at).fields(dos::product::layout);
    // The code as the products view stores it: "7", which an older save
    // wrote, is product 07; a code of no number is no product.
    const QString id = keyOfRecord(recordKey::Product, r.id, at, true);
    if (id.isEmpty())
        return std::nullopt;
    return QVariantList{id, trimmedOrEmpty(r.desc)};
}

void checkProductFile(const QByteArray &bytes, const QString &file)
{
    // The last record the header names is not returned: the PROD load reads every whole record of
    // the file, and a later row of a key replaces the earlier one.
    checkedHeader(bytes, dos::kProductLength, dos::productHeaderCodec(), file);
}

QString breakCodeOf(const QByteArray &line, const RecordAt &at)
{
    RecordCheck(line, at).whole(dos::breakCodes::Code);
    const QString code = trimBlanks(text::fromCp1252(line));
    // An empty line passes as an empty code; "12345" is kept, while "1234", "123456789" and "12
    // 345" are refused.
    if (!code.isEmpty() && (code.size() < 5 || code.size() > 8 || code.contains(QLatin1Char(' ')) || !text::readsAsNumber(code)))
        refuseRecord(at, QStringLiteral("the break code \"%1\" is not five to eight characters that form a number").arg(code));
    return code;
}

void checkEmployeeRecord(const QByteArray &record, const RecordAt &at)
{
    RecordCheck(record, at).fields(dos::employee::layout);
}

} // namespace dk::dosimport
