// dravick-newdb PATH [--sample]: a new, empty database with every table the
// program reads; --sample also fills a small sample shop. --help (or -h)
// prints the usage and exits 0, making nothing.
#include "database/NewDatabase.h"
#include "platform/db/DbError.h"
#include "platform/files/PlainFile.h"
#include "platform/files/SystemCause.h"
#include "platform/report/TemplateInstall.h"
#include "shop/sample/SampleShop.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    dk::files::keepRunningAtFileSizeLimit();
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    const char *const usage = "usage: dravick-newdb PATH [--sample]\n";
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << usage;
        return 0;
    }
    const bool sample = args.removeAll(QStringLiteral("--sample")) > 0;
    if (args.size() != 1 || args.first().startsWith('-')) {
        err << usage;
        return 2;
    }
    const QString path = args.first();
    // A file there is left as it is; anything else standing under the name
    // (a link, a FIFO, a folder) the making refuses in words that name it.
    if (dk::files::kindOf(path) == dk::files::NameKind::Regular) {
        err << "dravick-newdb: " << path << " already exists; it is left as it is.\n";
        return 1;
    }
    // The names this run makes: on a failure they are taken away again, so
    // that the next run finds the name free, as this one did. A name that
    // stood before the run is never touched.
    QStringList madeHere;
    for (const char *side : {"", "-wal", "-shm", "-journal"})
        if (dk::files::kindOf(path + QLatin1String(side)) == dk::files::NameKind::Absent)
            madeHere << path + QLatin1String(side);
    const auto takeBack = [&] {
        for (const QString &name : madeHere)
            if (dk::files::kindOf(name) == dk::files::NameKind::Regular)
                dk::files::removeName(name);
    };
    try {
        dk::createNewDatabase(path);
        if (sample)
            dk::fillSampleShop(path, dk::clock().today());
        // The report templates live beside the database: without them the
        // reports cannot print, and the tool says so and fails.
        const dk::Outcome installed = dk::report::installReportTemplates(QFileInfo(path).absolutePath());
        if (!installed) {
            err << "dravick-newdb: " << installed.message() << "\n"
                << "dravick-newdb: " << path << " was created" << (sample ? " with the sample shop" : "")
                << ", but the report templates could not be installed beside it; the reports cannot be printed until they are.\n";
            return 1;
        }
    } catch (const dk::db::DbError &e) {
        takeBack();
        err << "dravick-newdb: " << e.text() << "\n";
        if (dk::files::kindOf(path) != dk::files::NameKind::Regular)
            err << "dravick-newdb: " << path << " was not made.\n";
        return 1;
    }
    QTextStream(stdout) << "Created " << path << (sample ? " with the sample shop" : "") << "\n";
    return 0;
}
