// "concur.brk": the break codes, one line each, in RECNUM order.
#include "database/Messages.h"
#include "DosError.h"
#include "DosFile.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/prompter/Prompter.h"
#include "platform/text/Cp1252.h"

namespace dk::dos {

QString WriteDOSConcur()
{
    if (!compatible())
        return QString();
    int number = 0;
    QString description;
    try {
        auto &db = dk::state().gDB;
        if (!db)
            throw DosError(err::BadFileNumber, QStringLiteral("The database is not open"));
        // The codes are read before the file is touched: a failed read leaves it as it was.
        QByteArray out;
        for (const dk::db::Row &r : db->query(QStringLiteral("SELECT OPCODE FROM CONCUR ORDER BY RECNUM"))) {
            const QString code = r.text(QStringLiteral("OPCODE"));
            RecordBuilder::checkLine(code, QStringLiteral("break code"));
            out += dk::text::toCp1252(code) + "\r\n";
        }
        DosFile f(dosPath(QStringLiteral("concur.brk")));
        DosFile::Lock lock = f.lockWhole();
        f.replaceAll(out);
        return QString();
    } catch (const DosError &e) {
        number = e.number();
        description = e.description();
    } catch (const DosRefusal &e) {
        description = e.message();
    } catch (const dk::db::DbError &e) {
        number = e.number();
        description = e.description();
    }
    const QString text = QStringLiteral("While saving %1concur.brk:  %2-%3").arg(dk::state().gDOSDir).arg(number).arg(description);
    dk::prompter().message(text, programTitle(), Prompter::Icon::None, Prompter::Buttons::Ok);
    return text;
}

} // namespace dk::dos
