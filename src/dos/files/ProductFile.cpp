#include "ProductFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "HeaderFile.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"
#include "database/RecordKeys.h"
#include "platform/text/Numbers.h"

#include <cmath>

namespace dk::dos {

namespace {
const QString kFile = QStringLiteral("Product.dat");
constexpr qint64 kMaxLast = 99; // two digits name the last record

std::optional<qint64> headerNumber(const QByteArray &header)
{
    const auto n = text::numberOf(QString::fromLatin1(fieldBytes(header, productHead::Last)));
    if (!n || *n != std::floor(*n))
        return std::nullopt;
    return qint64(*n);
}

// The header's count as it writes it: two digits.
QByteArray headerCount(qint64 last)
{
    return QByteArray::number(last).rightJustified(productHead::Last.length, '0');
}

QByteArray headerNaming(qint64 last, const QByteArray &old)
{
    const QByteArray rest = old.isEmpty() ? QByteArray(" Code=Last Record with File Initialized") : old.mid(productHead::Last.end());
    return (headerCount(last) + rest).leftJustified(kProductLength, ' ', true);
}

// Whether a record is of the product whose code a store holds as code: its
// code field holds the code in its one form or short ("07" or "7 ", which an
// older save wrote, for 07 or 7 stored), or, for a code that is no key,
// that code as it stands. A code field in another form (" 7", "+7") is
// never read as the number it may stand for.
bool ofProduct(const QByteArray &record, const QString &code)
{
    const std::optional<QString> key = keyOf(code, recordKey::Product.width);
    if (!key)
        return fieldBytes(record, product::Code) == fixedText(code, product::Code.length);
    const KeyField held = keyField(fieldText(record, product::Code), recordKey::Product.width, true);
    return held.kind == KeyField::Key && held.key == *key;
}

// The starts of the records (2 to the last whole one) of the product whose
// code is code, in any of its forms; those whose description is desc too,
// when desc is given.
QList<qint64> recordsOfProduct(const QByteArray &all, const QString &code, const std::optional<QByteArray> &desc = std::nullopt)
{
    QList<qint64> found;
    for (qint64 at = kProductLength; at + kProductLength <= all.size(); at += kProductLength) {
        const QByteArray record = all.mid(at, kProductLength);
        if (ofProduct(record, code) && (!desc || fieldBytes(record, product::Desc) == *desc))
            found << at;
    }
    return found;
}

// The file's text with the records at `drop` left out and the header's count
// lowered by as many (the header must name a record).
QByteArray withoutRecords(const DosFile &f, QByteArray text, const QList<qint64> &drop)
{
    const auto last = headerNumber(text);
    if (!last || *last <= drop.size())
        throw DosError::damaged(f.name(), QStringLiteral("its first record does not hold the number of its last record"));
    for (qsizetype i = drop.size(); i-- > 0;)
        text.remove(drop[i], kProductLength);
    text.replace(productHead::Last.offset, productHead::Last.length, headerCount(*last - drop.size()));
    return text;
}

} // namespace

HeaderCodec productHeaderCodec()
{
    return {headerNumber, headerNaming, "product"};
}

ProductRecord decodeProductRecord(const QByteArray &r, const QString &fileName)
{
    if (r.size() < kProductLength)
        throw DosError::damaged(fileName, QStringLiteral("a product record is only %1 bytes long").arg(r.size()));
    return {fieldText(r, product::Code), fieldText(r, product::Desc)};
}

dk::Outcome writeDOSProd(const Context &context, const ProdEntry &p, bool &adding)
{
    return writeBack(context, [&] {
        // A code that is not digits would be written as another product's.
        const std::optional<QString> code = keyOf(p.productId, recordKey::Product.width);
        if (!code)
            throw DosRefusal(keyFormText(recordKey::Product, p.productId, kFile));
        const QString id = *code;
        const QByteArray record = RecordBuilder(kProductLength, kFile).put(product::Code, id).put(product::Desc, p.desc).record();
        DosFile f(dosPath(context.folder, kFile));
        DosFile::Lock headerLock = f.lock(0, kProductLength);
        const QByteArray all = f.readAll();
        // The product's record, found by its code in whichever form the
        // product was stored ("7" finds "07").
        const QString key = adding ? id : p.storedProductId;
        const QList<qint64> found = recordsOfProduct(all, key);
        if (found.size() == 1) {
            adding = false;
            DosFile::Lock recordLock = f.lock(found.first(), kProductLength);
            f.write(found.first(), record);
            return;
        }
        if (found.size() > 1) {
            // A product is one record: the first takes the product, and the
            // later ones an older save appended beside it go, the file
            // rewritten whole under its lock, as a delete rewrites it.
            adding = false;
            f.setLayout(kProductLength, productHeaderCodec());
            DosFile::Lock whole = f.lockWhole();
            QByteArray text = textOfRecords(f.readAll(), kProductLength, f.name());
            const QList<qint64> now = recordsOfProduct(text, key);
            if (now.isEmpty())
                throw DosRefusal(QStringLiteral("Another program changed Product.dat while product %1 was being saved, so it was not "
                                                "saved. Save it again.")
                                     .arg(id));
            text.replace(now.first(), kProductLength, record);
            f.replaceAll(withoutRecords(f, text, now.mid(1)) + "\r\n");
            return;
        }
        if (checkedLastRecord(f, kProductLength, productHeaderCodec()) >= kMaxLast)
            throw DosRefusal(QStringLiteral("The DOS file Product.dat holds at most 98 products; this one cannot be added to it."));
        appendCounted(f, kProductLength, {record}, productHeaderCodec(), false);
    });
}

dk::Outcome deleteDOSProd(const Context &context, const QString &storedProductId, const QString &storedDesc)
{
    return writeBack(context, [&] {
        if (!dosFileExists(context.folder, kFile))
            return;
        DosFile f(dosPath(context.folder, kFile));
        f.setLayout(kProductLength, productHeaderCodec());
        DosFile::Lock lock = f.lockWhole();
        const QByteArray text = textOfRecords(f.readAll(), kProductLength, f.name());
        if (text.isEmpty())
            return;
        // The product's record: its code, in whichever form the product was
        // stored, and its description, whole. Found, it goes with every
        // other record of its code that an older save left beside it.
        if (recordsOfProduct(text, storedProductId, fixedText(storedDesc, product::Desc.length)).isEmpty())
            return;
        f.replaceAll(withoutRecords(f, text, recordsOfProduct(text, storedProductId)) + "\r\n");
    });
}

} // namespace dk::dos
