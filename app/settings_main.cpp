// dravick-settings --data-dir DIR [--if-unset]: points the settings at a data
// folder and runs stand-alone, so that the program starts without asking.
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int at = args.indexOf(QStringLiteral("--data-dir"));
    if (at < 0 || at + 1 >= args.size()) {
        QTextStream(stderr) << "usage: dravick-settings --data-dir DIR [--if-unset]\n";
        return 2;
    }
    QString dir = QDir(args.at(at + 1)).absolutePath();
    if (!dir.endsWith('/'))
        dir += '/';
    const bool ifUnset = args.contains(QStringLiteral("--if-unset"));
    dk::Settings s(dk::Settings::defaultPath());
    if (!ifUnset || s.peek(QStringLiteral("NewDataDir")).isEmpty())
        s.put(QStringLiteral("NewDataDir"), dir);
    if (!ifUnset || s.peek(QStringLiteral("Dravick/Mode")).isEmpty())
        s.put(QStringLiteral("Dravick/Mode"), QStringLiteral("0"));
    return 0;
}
