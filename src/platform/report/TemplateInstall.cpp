/*
 * Copies the report templates bundled as Qt resources (the *.rpt files under :/reports) into a
 * data folder. reportTemplateNames registers the resource and lists the templates.
 * installReportTemplates skips names that already exist unless replace is set, in which case it
 * removes whatever stands there, and writes each file afresh. It stops at the first failure with
 * an Outcome naming the file.
 */
#include "TemplateInstall.h"

#include "platform/files/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

static void initReportTemplates()
{
    // Q_INIT_RESOURCE must be called outside any namespace, hence this global helper.
    Q_INIT_RESOURCE(dk_report_templates);
}

namespace dk::report {

namespace {
const QString kResourceDir = QStringLiteral(":/reports");
}

QStringList reportTemplateNames()
{
    initReportTemplates();
    // Only files are listed, sorted by name.
    return QDir(kResourceDir).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
}

Outcome installReportTemplates(const QString &dataDir, bool replace)
{
    const QDir dir(dataDir);
    if (!dir.exists())
        return Outcome::failed(QStringLiteral("The data folder \"%1\" does not exist.").arg(dataDir));
    for (const QString &name : reportTemplateNames()) {
        const QString target = dir.filePath(name);
        // Whatever stands under the name counts, a link (even a dangling
        // one) too: it is never written through.
        if (const files::NameKind kind = files::kindOf(target); kind != files::NameKind::Absent) {
            if (!replace)
                continue;
            if (kind == files::NameKind::Regular)
                QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            // A failed removal stops the install; templates written before it stay in place.
            if (!QFile::remove(target))
                return Outcome::failed(QStringLiteral("The report template \"%1\" could not be replaced.").arg(target));
        }
        QFile from(kResourceDir + QLatin1Char('/') + name);
        if (!from.open(QIODevice::ReadOnly))
            return Outcome::failed(QStringLiteral("The report template \"%1\" could not be written: %2").arg(target, from.errorString()));
        const QByteArray bytes = from.readAll();
        // Made new under its name; the shop's users may all change it.
        files::FileOpen made = files::createNew(target, 0664);
        // fchmod is not reduced by the umask, unlike the creation mode, so the file ends up
        // group-writable as 0664.
        if (made.ok())
            ::fchmod(made.fd, 0664);
        QFile to;
        if (!made.ok() || !files::adopt(to, made, int(QIODevice::WriteOnly)))
            return Outcome::failed(QStringLiteral("The report template \"%1\" could not be written: %2")
                                       .arg(target, made.why.isEmpty() ? to.errorString() : made.why));
        if (to.write(bytes) != bytes.size() || !to.flush()) {
            const QString why = to.errorString();
            to.close();
            // A partly written file is removed, so no truncated template remains under the name.
            QFile::remove(target);
            return Outcome::failed(QStringLiteral("The report template \"%1\" could not be written: %2").arg(target, why));
        }
    }
    return Outcome::done();
}

} // namespace dk::report
