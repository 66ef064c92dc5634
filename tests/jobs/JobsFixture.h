#pragma once

#include "TestServices.h"
#include "WhenModal.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "viewkit/Shell.h"

#include <QStringList>
#include <QTest>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << "{\"" << l.join("\", \"").toStdString() << "\"}"; }

class QLineEdit;

namespace dk::test {

// A shell that records the status and progress it is told and counts refreshes.
class RecordingShell : public viewkit::Shell {
public:
    int refreshes = 0;
    QStringList statuses;
    void setStatus(const QString &s) override { statuses << s; }
    void setProgressMin(int) override {}
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    void host(const QString &) override {}
    bool isOpen(const QString &) const override { return false; }
    viewkit::HostedView *openView(const QString &) const override { return nullptr; }
    void refreshOpenViews() override { ++refreshes; }
    void hideViews() override {}
    void unloadAllForms() override {}
    QWidget *mainWindow() override { return nullptr; }
    QRect mainWindowGeometry() const override { return {}; }
    bool mainWindowMaximized() const override { return false; }
};

// The sample shop in a temporary folder, stand-alone mode, a DOS folder,
// no loaders installed and a recording shell.
class JobsTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dbPath() const { return path(QStringLiteral("hvdata.mdb")); }
    QString dosDir() const { return state().gDOSDir; }
    std::unique_ptr<db::Database> open() const { return db::Database::open(dbPath()); }
    void exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    QStringList rows(const QString &sql, const QVariantList &params = {});
    void compatibleMode() { state().gMode = 1; }
    // A job register in the DOS folder holding these jobs (records of the database's rows).
    void writeDosJobLog(const QStringList &jobs);
    // The job numbers in the DOS job register, in order.
    QStringList dosJobLog();

    // Widgets, as a user drives them.
    void show(QWidget *w, QSize size = QSize(760, 560));
    void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void type(QWidget *w, const QString &box, const QString &text);
    QLineEdit *box(QWidget *w, const QString &name);
    static void settle();

    std::unique_ptr<RecordingShell> m_shell;
};

} // namespace dk::test
