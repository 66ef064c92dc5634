// "concur.brk": the break codes, one line each, in RECNUM order.
#include "DosError.h"
#include "DosFile.h"
#include "RecordBuilder.h"
#include "RecordLayouts.h"
#include "dos/files/DosFiles.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/text/Cp1252.h"

namespace dk::dos {

dk::Outcome writeDOSConcur(const Context &context)
{
    return writeBack(context, [&] {
        dk::db::Database *db = context.db;
        if (!db)
            throw DosError(err::BadFileNumber, QStringLiteral("The database is not open"));
        // The codes are read before the file is touched: a failed read leaves it as it was.
        QByteArray out;
        for (const dk::db::Row &r : db->query(QStringLiteral("SELECT OPCODE FROM CONCUR ORDER BY RECNUM"))) {
            const QString code = r.text(QStringLiteral("OPCODE"));
            RecordBuilder::checkLine(code, breakCodes::Code.label());
            out += dk::text::toCp1252(code) + "\r\n";
        }
        DosFile f(dosPath(context.folder, QStringLiteral("concur.brk")));
        DosFile::Lock lock = f.lockWhole();
        f.replaceAll(out);
    });
}

QString concurFailureText(const QString &folder, const dk::Outcome &outcome)
{
    if (outcome.ok())
        return {};
    const int number = outcome.isFailed() ? outcome.errorNumber() : 0;
    const QString description = outcome.isFailed() ? outcome.errorDescription() : outcome.message();
    return QStringLiteral("While saving %1concur.brk:  %2-%3").arg(folder).arg(number).arg(description);
}

} // namespace dk::dos
