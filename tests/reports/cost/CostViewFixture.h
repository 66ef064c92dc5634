#pragma once

#include "PdfText.h"
#include "TestServices.h"
#include "platform/db/Database.h"
#include "viewkit/Shell.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace dk::test {

// The main window's services as a report view uses them, recorded:
// "status:<text>", "min:<n>", "max:<n>", "progress:<n>".
class RecordingShell : public viewkit::Shell {
public:
    QStringList log;
    QWidget window;
    int refreshes = 0;

    void setStatus(const QString &text) override { log << QStringLiteral("status:") + text; }
    void setProgressMin(int v) override { log << QStringLiteral("min:%1").arg(v); }
    void setProgressMax(int v) override { log << QStringLiteral("max:%1").arg(v); }
    void setProgress(int v) override { log << QStringLiteral("progress:%1").arg(v); }
    void host(const QString &) override {}
    bool isOpen(const QString &) const override { return false; }
    viewkit::HostedView *openView(const QString &) const override { return nullptr; }
    void refreshOpenViews() override { ++refreshes; }
    void hideViews() override {}
    void unloadAllForms() override {}
    QWidget *mainWindow() override { return &window; }
    QRect mainWindowGeometry() const override { return window.frameGeometry(); }
    bool mainWindowMaximized() const override { return window.isMaximized(); }
};

// A data folder with a new database holding the sample shop (12 jobs,
// 6 clients) and the shipped report templates; the program state points at
// it, the program folder is the build's (with the toolbar layouts), and the
// recording shell is installed.
class CostViewTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dataDir() const { return path(QStringLiteral("data/")); }
    QString dbPath() const { return dataDir() + QStringLiteral("hvdata.mdb"); }
    db::Database &db();

    // Job numbers of JOBLOG for a statement's WHERE and ORDER BY.
    QStringList jobs(const QString &whereAndOrder, const QVariantList &params = {});

    RecordingShell m_shell;
};

} // namespace dk::test
