#include "DosFileNames.h"

#include <QRegularExpression>

namespace dk::dos {

namespace {

struct Named {
    const char *pattern; // the whole name, without regard to case
    const char *words;
};

// The names of the DOS version's files: its own files by their names, and
// the files it makes one of for a job, a department, an employee or a day,
// by the form of their names. A job's lines take the job's number (eight
// digits); a department's operations and standards the first three
// characters of its name (fewer for a shorter name) and its number (two
// digits); an employee's minutes two characters and the employee's number
// (two digits). A name of none of these forms ("notes.dat") is not theirs.
const Named kNames[] = {
    {"job\\.log", "the name of the DOS version's job register"},
    {"job\\.his", "the name of the DOS version's job history"},
    {"wip\\.dat", "the name of the DOS version's work-in-process file"},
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
    {"moda[0-9]{4}\\.[0-9]{2}", "a name of the form the DOS version gives a day's transactions, kept for the DOS version"},
    {"inv[0-9]{4}\\.[0-9]{2}", "a name of the form the DOS version gives a day's inventory bookings, kept for the DOS version"},
    {"term[0-9]+\\.tmp", "a name of the form the DOS version gives a shop-floor terminal's status, kept for the DOS version"},
    {"[0-9]{8}\\.dat", "a name of the form the DOS version gives a job's lines, kept for the DOS version"},
    {"[0-9]{8}\\.his", "a name of the form the DOS version gives an archived job's lines, kept for the DOS version"},
    {"[^/]{1,3}[0-9]{2}\\.dat", "a name of the form the DOS version gives a department's operations, kept for the DOS version"},
    {"[^/]{1,3}[0-9]{2}\\.std", "a name of the form the DOS version gives a department's standards, kept for the DOS version"},
    {"[^/]{2}[0-9]{2}\\.emp", "a name of the form the DOS version gives an employee's minutes, kept for the DOS version"},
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
