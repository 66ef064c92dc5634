/*
 * Builds the shared starting point of the render tools: a temporary data folder with its own
 * settings and a scripted prompter installed as services, and a new database filled with the
 * sample shop and opened. The destructor undoes this in reverse. shoot and firstPagePng turn
 * widgets and PDFs into PNG files.
 */
#include "RenderShop.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/report/TemplateInstall.h"
#include "platform/settings/Settings.h"
#include "platform/testing/ScriptedPrompter.h"
#include "shop/sample/SampleShop.h"
#include "platform/clock/Clock.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace dk::test {

// m_tmp is declared before m_settings, so the temporary folder already exists when the settings
// file is named inside it.
RenderShop::RenderShop(int argc, char **argv, const QString &appDir)
    : m_out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")),
      m_settings(std::make_unique<Settings>(m_tmp.filePath(QStringLiteral("settings.ini")))),
      m_prompter(std::make_unique<ScriptedPrompter>())
{
    QDir().mkpath(m_out);
    installSettings(m_settings.get());
    installPrompter(m_prompter.get());
    auto &s = state();
    // The trailing slash matters because paths here are built by plain appending, for example
    // dataDir + "hvdata.mdb".
    s.dataDir = m_tmp.path() + QLatin1Char('/');
    s.appDir = appDir;
    s.dbPath = s.dataDir + QStringLiteral("hvdata.mdb");
    // The database must exist before it is filled, before the break codes are read from it, and
    // before the shared connection opens it.
    createNewDatabase(s.dbPath);
    fillSampleShop(s.dbPath, clock().today());
    loadBreakCodes(s.dbPath);
    report::installReportTemplates(s.dataDir);
    s.db = db::Database::open(s.dbPath);
}

RenderShop::~RenderShop()
{
    // The shared database goes before Qt's SQL layer does.
    state().db.reset();
    // The services are cleared before the unique_ptr members are destroyed, so they never point at
    // a deleted prompter or settings object.
    installPrompter(nullptr);
    installSettings(nullptr);
}

QString RenderShop::out(const QString &name) const
{
    return m_out + QLatin1Char('/') + name;
}

QString RenderShop::dataDir() const
{
    return state().dataDir;
}

void shoot(QWidget *w, const QString &file, QSize size)
{
    if (size.isValid())
        w->resize(size);
    w->show();
    // The wait lets the event loop deliver the paint events before the grab.
    QTest::qWait(80);
    w->grab().save(file);
}

void firstPagePng(const QString &pdf, const QString &pngBase)
{
    // The page is rendered at 60 dpi, first page only (-f 1 -l 1). -singlefile names the output
    // pngBase.png, with no page number added.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, pngBase});
}

} // namespace dk::test
