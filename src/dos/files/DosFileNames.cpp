#include "DosFileNames.h"

#include <QRegularExpression>

namespace dk::dos {

namespace {

struct Named {
    const char *pattern; // the whole name, without regard to case
    const char *words;
};

const Named kNames[] = {
    {"job\\.log", "the name of the DOS version's job register"},
    {"job\\.his", "the name of the DOS version's job history"},
    {"concur\\.brk", "the name of the DOS version's break codes"},
    {"employee\\.dat", "the name of the DOS version's employee file"},
    {"salesman\\.dat", "the name of the DOS version's salesman file"},
    {"product\\.dat", "the name of the DOS version's product file"},
    {"stock\\.dat", "the name of the DOS version's stock file"},
    {"dept\\.dat", "the name of the DOS version's department file"},
    {"depthrs\\.dat", "the name of the DOS version's departments' hours"},
    {"costfile\\.dat", "the name of the file that marks the DOS version's data folder"},
    {"dsadmin\\.ter", "the name of the DOS version's access codes"},
    {"halvorst\\.cli", "the name of the DOS version's customer file"},
    {"moda[0-9]{4}\\.[0-9]{2}", "a name the DOS version gives a day's transactions"},
    {"inv[0-9]{4}\\.[0-9]{2}", "a name the DOS version gives a day's inventory bookings"},
    {"term[0-9]+\\.tmp", "a name the DOS version gives a shop-floor terminal's status"},
    {"[^/]{1,8}\\.dat", "a name the DOS version gives a job's lines or a department's operations"},
    {"[^/]{1,8}\\.his", "a name the DOS version gives the lines of an archived job"},
    {"[^/]{1,8}\\.std", "a name the DOS version gives a department's standards"},
    {"[^/]{1,8}\\.emp", "a name the DOS version gives an employee's minutes"},
};

} // namespace

QString dosDataFileWords(const QString &fileName)
{
    static const auto patterns = [] {
        QList<QRegularExpression> all;
        for (const Named &n : kNames)
            all << QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(n.pattern)),
                                      QRegularExpression::CaseInsensitiveOption);
        return all;
    }();
    for (qsizetype i = 0; i < patterns.size(); ++i)
        if (patterns[i].match(fileName).hasMatch())
            return QLatin1String(kNames[i].words);
    return {};
}

} // namespace dk::dos
