// Draws job numbers from a database, each on a connection of its own, and
// prints them one a line: jobs_draw_numbers <database> <count>.
#include "database/BreakCodes.h"
#include "database/ProgramState.h"
#include "shop/jobs/JobNumbers.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    for (int k = 1; k <= 5; ++k)
        dk::state().breakCodes[k] = dk::defaultBreakCode(k);
    for (int i = 0; i < count; ++i) {
        auto db = dk::db::Database::open(path);
        QString job;
        const dk::Outcome o = dk::jobs::nextJobNo(*db, dk::state().breakJob(), &job);
        if (!o.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(o.message()));
            return 1;
        }
        std::printf("%s\n", qPrintable(job));
    }
    return 0;
}
