#include "TemplateInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

static void initReportTemplates()
{
    Q_INIT_RESOURCE(dk_report_templates);
}

namespace dk::report {

namespace {
const QString kResourceDir = QStringLiteral(":/reports");
}

QStringList reportTemplateNames()
{
    initReportTemplates();
    return QDir(kResourceDir).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
}

Outcome installReportTemplates(const QString &dataDir, bool replace)
{
    const QDir dir(dataDir);
    if (!dir.exists())
        return Outcome::failed(QStringLiteral("The data folder \"%1\" does not exist.").arg(dataDir));
    for (const QString &name : reportTemplateNames()) {
        const QString target = dir.filePath(name);
        if (QFileInfo::exists(target)) {
            if (!replace)
                continue;
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            if (!QFile::remove(target))
                return Outcome::failed(QStringLiteral("The report template \"%1\" could not be replaced.").arg(target));
        }
        QFile from(kResourceDir + QLatin1Char('/') + name);
        if (!from.copy(target))
            return Outcome::failed(QStringLiteral("The report template \"%1\" could not be written: %2").arg(target, from.errorString()));
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::WriteGroup | QFileDevice::ReadOther);
    }
    return Outcome::done();
}

} // namespace dk::report
