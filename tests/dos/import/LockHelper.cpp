// A second station for the table loaders' tests:
//   dos_import_lock_helper DB DOSDIR load
// runs the job log loader once and prints the messages it showed.
#include "database/ProgramState.h"
#include "dos/import/TableLoaders.h"
#include "platform/Services.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4 || QByteArray(argv[3]) != "load")
        return 2;
    dk::test::ScriptedPrompter prompter;
    dk::installPrompter(&prompter);
    dk::state().dbPath = QString::fromLocal8Bit(argv[1]);
    dk::state().dosDir = QString::fromLocal8Bit(argv[2]);
    // The helper is a station of its own: its own connection.
    auto db = dk::db::Database::open(dk::state().dbPath, dk::db::Database::Mode::Shared);
    dk::dosimport::loadJobLog(*db);
    for (const QString &m : prompter.messages())
        std::printf("message: %s\n", qPrintable(m));
    std::puts("loaded");
    return 0;
}
