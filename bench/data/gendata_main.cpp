// dravick-gendata PATH [jobs lines moda]: a generated shop of realistic size.
#include "ShopGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Without a path, prints usage and exits with 2.
    if (a.size() < 2) {
        QTextStream(stderr) << "usage: dravick-gendata PATH [jobs lines moda]\n";
        return 2;
    }
    dk::bench::ShopSize size;
    // The sizes are replaced only when all three are given. An argument that is not a number
    // becomes 0.
    if (a.size() >= 5) {
        size.jobs = a.at(2).toInt();
        size.jobLines = a.at(3).toInt();
        size.modaRows = a.at(4).toInt();
    }
    QElapsedTimer t;
    t.start();
    dk::bench::generateShop(a.at(1), size);
    // Elapsed milliseconds divided by 1000, printed as seconds.
    QTextStream(stdout) << "generated " << a.at(1) << " in " << t.elapsed() / 1000.0 << " s\n";
    return 0;
}
