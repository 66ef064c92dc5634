#include "Startup.h"

#include "AccessGuard.h"
#include "DosRefresh.h"
#include "MainWindow.h"
#include "PaintingThreads.h"
#include "SettingsValues.h"
#include "ShellState.h"
#include "Splash.h"
#include "UnconfirmedCommits.h"
#include "viewkit/ViewRegistry.h"
#include "database/BreakCodes.h"
#include "database/ErrorLog.h"
#include "database/Messages.h"
#include "database/ProgramState.h"
#include "database/Repair.h"
#include "database/SchemaCheck.h"
#include "database/SharedDatabase.h"
#include "database/ProgramEnd.h"
#include "database/ResourceBundle.h"
#include "viewkit/WidgetUtils.h"
#include "platform/MemoryRunOut.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/files/OfdLock.h"
#include "platform/files/PlainFile.h"
#include "platform/files/ShopFiles.h"
#include "platform/files/SystemCause.h"
#include "platform/files/UserFolders.h"
#include "platform/launcher/Launcher.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "platform/report/TemplateInstall.h"
#include "platform/settings/Settings.h"
#include "shop/ShopFiles.h"
#include "viewkit/FailureBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <cerrno>
#include <optional>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace dk::shell {

namespace {

std::unique_ptr<files::LockFile> g_instanceLock;

// The files a station may hold open at once: the stations' lock and the
// database with its log and its log's index for each of its connections
// (the shared one, start-up's own, a report's working database with the
// shop's attached, the posted-jobs file), the DOS files of a save with its
// journal and their locks, the error log and the settings, and what the
// toolkit holds (a wakeup for each of its threads, fonts), with room to
// spare.
constexpr int kStationDescriptors = 64;

QList<std::function<QStringList()>> &startupRecoveries()
{
    static QList<std::function<QStringList()>> steps;
    return steps;
}

// Thrown inside start-up when the program is to end; programEnd() has run.
// failed: it ends because start-up cannot go on (a failure it has told),
// not at the user's choice alone.
struct ProgramEnded {
    bool failed = false;
};

QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

// Files of the DOS version are found without regard to case.
bool hasFile(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return true;
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Why the user cannot look into a folder (list it and reach its files):
// "" when they can.
QString whyFolderUnreadable(const QString &folder)
{
    if (::access(QFile::encodeName(folder).constData(), R_OK | X_OK) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

[[noreturn]] void endProgram(bool failed = false)
{
    programEnd();
    throw ProgramEnded{failed};
}

// The end of a start that cannot go on, after it has told why.
[[noreturn]] void endFailedStart()
{
    endProgram(true);
}

// Asks for a folder until one holding the marker file is chosen; a cancelled
// browser that the user does not retry ends the program.
QString promptFolder(const QString &text, const QString &marker, const HelpPlace &help)
{
    for (;;) {
        const QString chosen = browseForFolder(text, help, false);
        if (chosen.isEmpty())
            throw ProgramEnded{}; // the browser has ended the program
        const QString folder = withSlash(chosen);
        const QString unreadable = whyFolderUnreadable(folder);
        if (unreadable.isEmpty() && hasFile(folder, marker))
            return folder;
        const QString text = unreadable.isEmpty()
            ? QStringLiteral("The folder %1 was not taken: it does not hold %2.\n\nPlease choose the folder that does.").arg(folder, marker)
            : QStringLiteral("The folder %1 was not taken: it cannot be read (%2).\n\nPlease choose the folder that holds %3.")
                  .arg(folder, unreadable, marker);
        prompter().message(text, programTitle(), help, Prompter::Icon::Warning, Prompter::Buttons::Ok);
    }
}

// An answer of the user's to a prompt of the start, kept for the next
// start: when the settings file does not take it, this run goes on with
// it, and the user is told that the next start asks again.
void keepAnswer(const QString &key, const QString &value, const QString &what, const HelpPlace &help)
{
    if (const Outcome kept = writeSetting(key, value); !kept)
        prompter().message(QStringLiteral("%1 is taken for this run of Dravick, but it was not kept for the next start, which asks "
                                          "again. %2")
                               .arg(what, kept.errorDescription()),
                           programTitle(), help, Prompter::Icon::Warning, Prompter::Buttons::Ok);
}

// A stored DOS folder that is not there (a drive not connected, a folder
// moved) is named at once rather than at the first save.
void warnIfDosFolderMissing()
{
    const QString folder = state().dosDir;
    if (QFileInfo(folder).isDir())
        return;
    prompter().message(QStringLiteral("The DOS data folder %1 is missing.\n\nUntil the folder is there again, every save will be "
                                      "refused: in compatible mode each change is written to the DOS version's files as well.")
                           .arg(folder),
                       programTitle(), help::modes(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
}

void readDosFolder()
{
    auto &s = state();
    const QString stored = readSetting(keys::OldMainDir);
    if (stored.isEmpty()) {
        s.dosDir = promptFolder(QStringLiteral("Running in compatible mode.  Need to know where the old Varnicle is located."),
                                 QStringLiteral("costfile.dat"), help::modes());
        keepAnswer(keys::OldMainDir, s.dosDir, QStringLiteral("The DOS data folder %1").arg(s.dosDir), help::modes());
    } else {
        s.dosDir = withSlash(stored);
        warnIfDosFolderMissing();
    }
}

// The break codes and the access codes, read from the database file as the
// start-up check (or a repair) left it.
void readCodes()
{
    loadBreakCodes(state().dbPath);
    runAccessCodeReader();
}

void showError(const QString &text, const HelpPlace &help)
{
    prompter().message(text, programTitle(), help, Prompter::Icon::Critical, Prompter::Buttons::Ok);
}

// A failure that ends the start-up: the failure box with the support request,
// under the critical icon.
void showStartupFailure(const QString &text, const HelpPlace &help)
{
    viewkit::showFailure(text, viewkit::FailureKind::Error, help, nullptr, programTitle(), Prompter::Icon::Critical);
}

// A folder without the database, or a database that cannot be written, is
// no damage: the user is told what is wrong, nothing is repaired, and
// nothing is opened or made in the data folder.
void checkDatabaseFile()
{
    auto &s = state();
    for (;;) {
        const QString unreadable = whyFolderUnreadable(s.dataDir);
        if (unreadable.isEmpty() && QFileInfo(s.dbPath).isFile())
            break;
        const QString problem = unreadable.isEmpty()
            ? QStringLiteral("There is no hvdata.mdb in the folder %1.").arg(s.dataDir)
            : QStringLiteral("The folder %1 cannot be read (%2), so the database hvdata.mdb in it cannot be opened.")
                  .arg(s.dataDir, unreadable);
        const auto answer = prompter().message(
            problem + QStringLiteral("\n\nDo you want to choose the folder that holds the Tamberlund database?"),
            programTitle(), help::gettingStarted(), Prompter::Icon::Warning, Prompter::Buttons::YesNo, nullptr, Prompter::Answer::Yes);
        if (answer != Prompter::Answer::Yes)
            endProgram();
        s.dataDir = promptFolder(QStringLiteral("Can't find the Tamberlund database.  Please specify."), QStringLiteral("hvdata.mdb"),
                                 help::gettingStarted());
        keepAnswer(keys::NewDataDir, s.dataDir, QStringLiteral("The data folder %1").arg(s.dataDir), help::gettingStarted());
        s.dbPath = s.dataDir + QStringLiteral("hvdata.mdb");
    }
    // Bytes that are no database (an empty file, a file written over) are
    // not repaired: nothing in them can be read.
    const QString notADatabase = whyNotADatabase(s.dbPath);
    if (!notADatabase.isEmpty()) {
        QApplication::beep();
        showError(QStringLiteral("The file %1 is not a database: %2.\n\nIt is left as it is. If it was written over, put back "
                                 "the copy of the data folder kept last, then start Dravick again.\n\nApplication terminated.")
                      .arg(s.dbPath, notADatabase),
                  help::repairAtStart());
        endFailedStart();
    }
    // A file of two names would be two logs and two locks; a name the
    // engine or the stations' lock keeps beside it that is no regular file
    // would hold its open, or be written through.
    const QString lockFile = db::Database::lockFilePath(s.dbPath);
    const QString lockStanding = files::whyNotPlain(lockFile);
    const QString lockTaken = lockStanding.isEmpty()
        ? QString()
        : QStringLiteral("The database file %1 cannot be opened: %2; the stations keep their lock on the file under that name. "
                         "Have it removed, then try again.")
              .arg(s.dbPath, lockStanding);
    for (const QString &why : {db::Database::whyNotOneName(s.dbPath), db::Database::whyNamesBesideTaken(s.dbPath), lockTaken}) {
        if (why.isEmpty())
            continue;
        QApplication::beep();
        showError(why + QStringLiteral("\n\nApplication terminated."), help::stations());
        endFailedStart();
    }
    const QString notWritable = notWritableText(s.dbPath);
    if (notWritable.isEmpty())
        return;
    QApplication::beep();
    showError(notWritable + QStringLiteral("\n\nDravick writes to the database file and makes its working files beside it, in the "
                                           "same folder. Please have the file and its folder made writable for this user, then "
                                           "start Dravick again.\n\nApplication terminated."),
              help::stations());
    endFailedStart();
}

// A settings file that cannot be read (no permission, or bytes that are no
// settings) is not taken for a first start unsaid, nor written over: the
// user is told, the file is kept beside the new one, and the questions of a
// first start follow.
void checkSettingsFile()
{
    Settings &file = settings();
    const QString problem = file.readProblem();
    if (problem.isEmpty())
        return;
    QString why;
    const QString kept = file.setAside(&why);
    if (kept.isEmpty()) {
        QApplication::beep();
        showError(QStringLiteral("The settings file %1 cannot be used: %2. It cannot be set aside either (%3), and it is not "
                                 "written over.\n\nPlease have it made readable for this user, or moved away, then start "
                                 "Dravick again.\n\nApplication terminated.")
                      .arg(file.fileName(), problem, why),
                  help::gettingStarted());
        endFailedStart();
    }
    prompter().message(QStringLiteral("The settings file %1 cannot be used: %2.\n\nIt is kept as %3, and Dravick starts "
                                      "with new settings, as on a first start.")
                           .arg(file.fileName(), problem, kept),
                       programTitle(), help::gettingStarted(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
}

void logError(const QString &source, int number, const QString &description)
{
    writeErrorLog(state().errorLog, number, description, source);
}

// A cause that is no damage (a folder that takes no locks, too few files
// left to open, a full disk, a name the program needs taken) ends the start
// in its own words: the file is as it was, and nothing is repaired.
[[noreturn]] void refuseStart(int number, const QString &why)
{
    logError(QStringLiteral("DKGlobal.Init"), number, why);
    QApplication::beep();
    showError(why + QStringLiteral("\n\nThe database file is left as it is, and no repair was tried.\n\nApplication terminated."),
              help::repairAtStart());
    endFailedStart();
}

// The error log is in the data folder, unless the setting Dravick/ErrPath
// names a folder of the user's; one that cannot be written gives way to the
// data folder, and the user is told so once, here (the setting is left as it
// is). The lines logged before the log had its place are written there now.
void placeErrorLog()
{
    auto &s = state();
    if (s.dataDir.isEmpty())
        return;
    const QString inDataFolder = s.dataDir + QStringLiteral("dkerror.txt");
    if (!s.errorFolderSet) {
        s.errorFolder = s.dataDir;
        s.errorLog = inDataFolder;
    } else if (!canWriteErrorLog(s.errorLog)) {
        const QString configured = s.errorFolder;
        s.errorFolder = s.dataDir;
        s.errorLog = inDataFolder;
        prompter().message(QStringLiteral("The error log cannot be written in the folder %1 (setting Dravick/ErrPath).\n\n"
                                          "Errors are logged in %2 instead.")
                               .arg(configured, s.errorLog),
                           programTitle(), help::gettingStarted(), Prompter::Icon::Information, Prompter::Buttons::Ok);
    }
    writeHeldErrorLines(s.errorLog);
}

// Run mode, folders, settings, break codes, access codes and the database.
// A failure is logged and ends the initialisation; start-up goes on.
void init()
{
    auto &s = state();
    try {
        const QString mode = readSetting(keys::Mode);
        if (mode.isEmpty()) {
            QApplication::beep();
            const auto answer = prompter().message(
                QStringLiteral("This is the first time running Dravick.\n\nDo you have the previous (DOS) version of Dravick?"),
                programTitle(), help::modes(), Prompter::Icon::Warning, Prompter::Buttons::YesNoCancel, nullptr, Prompter::Answer::No);
            if (answer == Prompter::Answer::Yes)
                s.mode = 1;
            else if (answer == Prompter::Answer::No)
                s.mode = 0;
            else
                endProgram();
            keepAnswer(keys::Mode, numberText(s.mode),
                       s.compatible() ? QStringLiteral("Compatible mode") : QStringLiteral("Stand-alone mode"), help::modes());
            if (s.compatible()) {
                const QString stored = readSetting(keys::OldMainDir);
                if (stored.isEmpty()) {
                    readDosFolder();
                } else {
                    s.dosDir = withSlash(stored);
                    warnIfDosFolderMissing();
                    if (!hasFile(s.dosDir, QStringLiteral("dsadmin.ter"))) {
                        const QString path = s.dosDir + QStringLiteral("dsadmin.ter");
                        prompter().message(QStringLiteral("Tamberlund Warning (0002):  Could not locate\n") + path +
                                               QStringLiteral(". \n\nWill create default values."),
                                           programTitle(), help::accessCode(), Prompter::Icon::Information, Prompter::Buttons::Ok);
                    }
                }
            }
        } else {
            s.mode = toInteger16(leadingNumber(mode));
            if (s.compatible())
                readDosFolder();
        }

        const QString data = readSetting(keys::NewDataDir);
        if (data.isEmpty()) {
            s.dataDir = promptFolder(QStringLiteral("Need to know where the Tamberlund Database is located."),
                                      QStringLiteral("hvdata.mdb"), help::gettingStarted());
            keepAnswer(keys::NewDataDir, s.dataDir, QStringLiteral("The data folder %1").arg(s.dataDir), help::gettingStarted());
        } else if (!QFileInfo(data).isDir()) {
            s.dataDir = promptFolder(QStringLiteral("Can't find the Tamberlund database.  Please specify."),
                                      QStringLiteral("hvdata.mdb"), help::gettingStarted());
            keepAnswer(keys::NewDataDir, s.dataDir, QStringLiteral("The data folder %1").arg(s.dataDir), help::gettingStarted());
        } else {
            s.dataDir = withSlash(data);
        }
        placeErrorLog();

        loadAlwaysMaximize();
        loadMatlMarkup();
        s.dbPath = s.dataDir + QStringLiteral("hvdata.mdb");
        // A start that may open too few files would stop part way, after
        // it wrote to the file: it is told before anything is opened.
        if (const QString few = files::whyTooFewDescriptors(kStationDescriptors, s.dataDir); !few.isEmpty())
            refuseStart(db::err::TooManyFiles, few);
        // Before anything reads or writes the file: a repair or compaction
        // cut short may have left it missing with its backup beside it.
        cleanLeftoverRepairFiles(s.dbPath);
        checkDatabaseFile();
        bool sound = false;
        try {
            sound = checkDatabase(s.dbPath, true);
        } catch (const db::DbError &e) {
            if (!isNoDamage(e))
                throw;
            if (!isInUseElsewhere(e))
                refuseStart(e.number(), e.description());
            // Another station's repair or import: no damage, and no repair here.
            logError(QStringLiteral("DKGlobal.Init"), e.number(), e.description());
            showError(QStringLiteral("The database file %1 is in use by another station (a repair or an import may be running "
                                     "there).\n\nPlease start Dravick again when it has finished.")
                          .arg(s.dbPath),
                      help::openedAgain());
            endFailedStart();
        }
        if (sound) {
            readCodes();
            // The shared connection, handed down to every view from here on;
            // a user who ends the program rather than try again ends start-up.
            if (!openSharedDatabase())
                throw ProgramEnded{true};
        } else {
            QApplication::beep();
            showStartupFailure(QStringLiteral("Pramox Error 32:  File (") + s.dbPath + QStringLiteral(") appears to be damaged.\nApplication terminated."),
                               help::repairAtStart());
            endFailedStart();
        }
    } catch (const Error &e) {
        logError(QStringLiteral("DKGlobal.Init"), e.number(), e.description());
    }
}

// The splash's status line and progress bar, for the start-up refresh.
class SplashDriver : public SplashProgress {
public:
    void setStatus(const QString &text) override
    {
        if (Splash *s = currentSplash()) {
            s->statusLabel()->setText(text);
            s->statusLabel()->show();
        }
        QCoreApplication::processEvents();
    }
    void setRange(int min, int max) override
    {
        if (Splash *s = currentSplash()) {
            s->progressBar()->setRange(min, max);
            s->progressBar()->show();
        }
    }
    void setValue(int value) override
    {
        if (Splash *s = currentSplash())
            s->progressBar()->setValue(value);
    }
    void hideProgress() override
    {
        if (Splash *s = currentSplash())
            s->progressBar()->hide();
    }
    void remove() override { removeSplash(); }
    bool bringBack() override
    {
        if (shellState().splashUp)
            shellState().splashUp = showSplash(false);
        return shellState().splashUp;
    }
};

int primaryDpi()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? int(std::lround(s->logicalDotsPerInchX())) : 96;
}

void takeSplashDown()
{
    if (shellState().splashUp || currentSplash()) {
        removeSplash();
        shellState().splashUp = false;
    }
}

// Damage that the start-up check did not see, met by a later step: the
// repair is offered there, since the main window (and its Repair item) will
// not open. The outcome of a repair that was done, to be told once the step
// has run on the file; a failed repair is told here.
std::optional<RepairOutcome> offerRepair(const Outcome &failure)
{
    auto &s = state();
    // The splash stays on top of every window: it goes first, so that the
    // question comes up in front rather than hidden beneath it.
    takeSplashDown();
    const auto answer = prompter().message(
        QStringLiteral("The database file %1 is damaged:\n\n%2\n\nRepair it now? The file as it is now is kept as a backup, "
                       "and the repair says where.")
            .arg(s.dbPath, failure.errorDescription()),
        programTitle(), help::repairAtStart(), Prompter::Icon::Warning, Prompter::Buttons::YesNo, nullptr, Prompter::Answer::Yes);
    if (answer != Prompter::Answer::Yes)
        return std::nullopt;
    const bool shared = s.db != nullptr;
    const RepairOutcome repaired = repairSharedFile(s.dbPath);
    if (!repaired.ok)
        showRepairOutcome(s.dbPath, repaired, help::repairAtStart());
    // The user ended the program rather than go on without its database.
    if (shared && !openSharedDatabase())
        throw ProgramEnded{true};
    if (!repaired.ok)
        return std::nullopt;
    return repaired;
}

StartupResult finish(StartupOutcome outcome, bool failed = false)
{
    StartupResult r;
    r.outcome = outcome;
    r.failed = failed;
    if (outcome != StartupOutcome::Running)
        releaseInstanceLock();
    return r;
}

} // namespace

void addStartupRecovery(const std::function<QStringList()> &step)
{
    startupRecoveries().append(step);
}

QString defaultInstanceLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("dravick-%1.lock").arg(::getuid()));
}

void releaseInstanceLock()
{
    g_instanceLock.reset();
}

StartupResult runStartup(const StartupOptions &options)
{
    // Before anything is painted (a question, the splash). Without a thread
    // the painting can count on, nothing can be shown: the words go to the
    // standard error, and the start ends.
    if (const QString why = keepPaintingThreads(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        StartupResult r;
        r.failed = true;
        return r;
    }
    auto lock = std::make_unique<files::LockFile>();
    const QString lockPath = options.lockPath.isEmpty() ? defaultInstanceLockPath() : options.lockPath;
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    if (lock->acquire(lockPath, files::OfdLock::Kind::Exclusive)) {
        g_instanceLock = std::move(lock);
    } else if (QFile probe(lockPath); lock->failure() == 0 && probe.open(QIODevice::ReadWrite)) {
        StartupResult r; // the lock file is there and someone holds it
        r.outcome = StartupOutcome::AlreadyRunning;
        return r;
    }
    // A lock file that cannot be made or locked at all (a folder that takes
    // no locks) does not keep the program from starting: no copy holds it.

    // A file written for the user never takes the place of one the shop's
    // stations use, as soon as the start knows them.
    files::setShopFileRule([](const QString &path) {
        const ProgramState &s = state();
        return shop::shopFileAt(path, {s.dbPath, s.dataDir, s.compatible() ? s.dosDir : QString(), s.errorLog,
                                       report::reportTemplateNames()});
    });
    // Nor does a dialog that saves the user's file open in the shop's folders.
    files::setShopFolders([] {
        const ProgramState &s = state();
        return QStringList{s.dataDir, s.dbPath.isEmpty() ? QString() : QFileInfo(s.dbPath).absolutePath(), s.dosDir};
    });

    tellUnconfirmedCommitsInBoxes();

    auto &s = state();
    auto &st = shellState();
    // What start-up is doing, for the words of memory run out.
    QString doing = QStringLiteral("starting");
    try {
        s.appDir = withSlash(options.appDir.isEmpty() ? QCoreApplication::applicationDirPath() : options.appDir);
        st.helpFile = s.appDir + QStringLiteral("help/index.html");

        checkSettingsFile();
        loadErrPath();

        s.company = readSetting(keys::Company);
        if (s.company.isEmpty()) {
            s.company = QStringLiteral("YOUR COMPANY");
            (void)writeSetting(keys::Company, s.company); // a default, read as such when not kept
        }

        const int dpi = options.screenDpi ? options.screenDpi() : primaryDpi();
        if (dpi != 96) {
            const QString text = QStringLiteral("Warning: \n\nYour system font size is set to %1 dpi.  This is not the\n"
                                                "standard font size.  Pramox, as well as other Windows\n"
                                                "applications, may not display properly.\n\n"
                                                "Do you want to change the font size now?")
                                     .arg(dpi);
            const auto answer = prompter().message(text, programTitle(), help::gettingStarted(), Prompter::Icon::Warning,
                                                   Prompter::Buttons::YesNoCancel);
            if (answer == Prompter::Answer::Yes) {
                const Outcome started = launcher().start(QStringLiteral("gnome-control-center"), {QStringLiteral("display")});
                if (!started)
                    logError(QStringLiteral("DKGlobal.Main"), 53, started.message());
                endProgram();
            }
            if (answer != Prompter::Answer::No)
                endProgram();
        }

        st.resourceLibrary = loadResourceBundle(s.appDir);

        doing = QStringLiteral("checking the database file");
        init();

        st.splashUp = showSplash(true);
        if (!st.splashUp) {
            unloadResourceBundle();
            st.resourceLibrary = false;
            return finish(StartupOutcome::Stopped, true);
        }

        doing = QStringLiteral("bringing the database file %1 up to date").arg(s.dbPath);
        Outcome fixed = runStartupFixes();
        if (!fixed && fixed.errorNumber() == db::err::NotADatabase) {
            if (const std::optional<RepairOutcome> repaired = offerRepair(fixed)) {
                readCodes();
                fixed = runStartupFixes();
                // Told as done only when the program runs on what it made.
                if (fixed)
                    showRepairOutcome(s.dbPath, *repaired, help::repairAtStart());
            }
        }
        if (!fixed) {
            takeSplashDown();
            logError(QStringLiteral("DKGlobal.Main"), fixed.errorNumber(), fixed.errorDescription());
            showStartupFailure(startupFixesText(fixed), help::repairAtStart());
            return finish(StartupOutcome::Stopped, true);
        }

        for (const auto &recover : startupRecoveries())
            for (const QString &problem : recover())
                logError(QStringLiteral("DKGlobal.Main"), 0, problem);

        // With the DOS folder missing there is nothing to refresh from (start-up has said so).
        if (s.compatible() && QFileInfo(s.dosDir).isDir()) {
            if (DosRefresh *refresh = dosRefresh()) {
                SplashDriver splash;
                doing = QStringLiteral("loading the data of the DOS files in %1").arg(s.dosDir);
                const DosRefresh::StartupResult r = refresh->loadAtStartup(splash);
                if (r.endProgram) {
                    unloadResourceBundle();
                    st.resourceLibrary = false;
                    takeSplashDown();
                    endFailedStart();
                }
                if (!r.failure) {
                    takeSplashDown();
                    logError(QStringLiteral("DKGlobal.Main"), r.failure.errorNumber(), r.failure.errorDescription());
                    showStartupFailure(
                        QStringLiteral("Error While loading data: %1-%2").arg(r.failure.errorNumber()).arg(r.failure.errorDescription()),
                        help::refresh());
                    return finish(StartupOutcome::Stopped, true);
                }
            }
        }

        doing = QStringLiteral("opening the main window");
        StartupResult result;
        result.window = std::make_unique<MainWindow>(options.registry ? *options.registry : viewkit::ViewRegistry::instance());
        result.window->show();
        if (Splash *splash = currentSplash())
            splash->raise(); // stays over the main window until the main window removes it
        result.outcome = StartupOutcome::Running;
        return result;
    } catch (const ProgramEnded &ended) {
        takeSplashDown();
        return finish(StartupOutcome::Ended, ended.failed);
    } catch (const Error &e) {
        takeSplashDown();
        logError(QStringLiteral("DKGlobal.Main"), e.number(), e.description());
        showStartupFailure(e.description() + QStringLiteral("\n\nApplication terminated."), help::gettingStarted());
    } catch (const std::bad_alloc &) {
        takeSplashDown();
        const MemoryRunOut e(doing);
        logError(QStringLiteral("DKGlobal.Main"), e.number(), e.description());
        showStartupFailure(e.description() + QStringLiteral("\n\nApplication terminated."), help::gettingStarted());
    } catch (const std::exception &e) {
        takeSplashDown();
        logError(QStringLiteral("DKGlobal.Main"), 0, QString::fromLocal8Bit(e.what()));
        showStartupFailure(QStringLiteral("Dravick could not start: %1\n\nApplication terminated.").arg(QString::fromLocal8Bit(e.what())),
                           help::gettingStarted());
    }
    return finish(StartupOutcome::Stopped, true);
}

} // namespace dk::shell
