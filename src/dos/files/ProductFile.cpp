#include "ProductFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "HeaderFile.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"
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
        // A code that is not a whole number would be written as product 00.
        const auto n = text::numberOf(p.productId);
        if (!n || *n < 0 || *n > 99 || *n != std::floor(*n))
            throw DosRefusal(QStringLiteral("The product code \"%1\" must be a number from 0 to 99 to be kept in the DOS file Product.dat.")
                                 .arg(p.productId));
        const QString id = zeroPadded(p.productId, product::Code.length);
        const QByteArray record = RecordBuilder(kProductLength, kFile).put(product::Code, id).put(product::Desc, p.desc).record();
        DosFile f(dosPath(context.folder, kFile));
        DosFile::Lock headerLock = f.lock(0, kProductLength);
        const QByteArray all = f.readAll();
        const qint64 count = all.size() / kProductLength;
        const QByteArray key = fixedText(adding ? id : p.storedProductId, product::Code.length);
        for (qint64 r = 2; r <= count; ++r) {
            const qint64 at = (r - 1) * kProductLength;
            if (fieldBytes(all.mid(at, kProductLength), product::Code) == key) {
                adding = false;
                DosFile::Lock recordLock = f.lock(at, kProductLength);
                f.write(at, record);
                return;
            }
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
        QByteArray text = textOfRecords(f.readAll(), kProductLength, f.name());
        if (text.isEmpty())
            return;
        // The product's record: its code and description, whole, with the
        // blank between them.
        const QByteArray record = fixedText(storedProductId, product::Code.length) + QByteArray(product::Gap.length, ' ')
            + fixedText(storedDesc, product::Desc.length);
        qint64 at = -1;
        for (qint64 p = kProductLength; p + kProductLength <= text.size() && at < 0; p += kProductLength)
            if (fieldBytes(text.mid(p, kProductLength), product::Code, product::Desc) == record)
                at = p;
        if (at < 0)
            return;
        const auto last = headerNumber(text);
        if (!last || *last < 2)
            throw DosError::damaged(f.name(), QStringLiteral("its first record does not hold the number of its last record"));
        text.remove(at, kProductLength);
        text.replace(productHead::Last.offset, productHead::Last.length, headerCount(*last - 1));
        f.replaceAll(text + "\r\n");
    });
}

} // namespace dk::dos
