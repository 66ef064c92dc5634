#include "PdfFile.h"
#include "ReportPainter.h"

#include "platform/files/EngineFiles.h"
#include "platform/files/PlainFile.h"
#include "platform/files/DiskSync.h"
#include "platform/files/ShopFiles.h"
#include "platform/files/SystemCause.h"
#include "platform/files/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::report {

const QString &kReportFilesHelp = files::kUserFilesHelp;

// The file beside the name, written through its descriptor: the first
// error of a write is kept (the PDF writer goes on without looking), and
// every byte written is counted.
class PdfFile::Device : public QIODevice {
public:
    explicit Device(int fd) : m_fd(fd) {}
    int error() const { return m_error; }
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : EIO;
                return -1;
            }
            done += n;
            m_written += n;
        }
        return done;
    }

private:
    int m_fd;
    int m_error = 0;
    qint64 m_written = 0;
};

PdfFile::PdfFile(const QString &path) : m_path(path)
{
}

PdfFile::~PdfFile()
{
    discard();
}

void PdfFile::discard()
{
    m_device.reset();
    // Only the file this write made goes: whatever another program put
    // under its name meanwhile stays as it is.
    if (!m_beside.isEmpty() && m_fd >= 0 && files::namesOpenFile(m_fd, m_beside))
        files::removeName(m_beside);
    m_beside.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

QString PdfFile::folder() const
{
    return QDir::cleanPath(QFileInfo(m_path).absolutePath());
}

void PdfFile::failBecause(const QString &cause)
{
    const QString kept = files::kindOf(m_path) != files::NameKind::Absent
                             ? QStringLiteral("The file already of that name is left as it was. ")
                             : QString();
    m_why = kept + cause;
    discard();
}

void PdfFile::fail(int error)
{
    const QString words = QString::fromLocal8Bit(std::strerror(error));
    if (const QString cause = files::systemCauseText(error, m_path); !cause.isEmpty())
        failBecause(cause);
    else if (error == EACCES || error == EPERM || error == EROFS)
        failBecause(QStringLiteral("Dravick may not write in the folder %1 (%2). Choose another folder, or have the rights of "
                                   "this one changed, then try again.")
                        .arg(folder(), words));
    else
        failBecause(QStringLiteral("The folder %1 did not take it (%2).").arg(folder(), words));
}

void PdfFile::failTaken()
{
    failBecause(QStringLiteral("Another program took away or replaced the file Dravick was writing it into in the folder %1. "
                               "Try again, or choose a folder only you write in.")
                    .arg(folder()));
}

bool PdfFile::open()
{
    // No file the shop's stations use, no database open in the program, no
    // folder: the user's choice of name, to make again.
    if (const Outcome name = files::userFileName(m_path, files::reportFileWords()); !name.ok()) {
        m_why = name.message();
        m_nameRefused = true;
        return false;
    }
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    const QString stem = QStringLiteral(".%1.%2").arg(info.fileName()).arg(::getpid());
    files::FileOpen made = files::createNextFree(
        [&](int n) { return QDir(folder).filePath(QStringLiteral("%1-%2.part").arg(stem).arg(n)); }, 0666, &m_beside);
    if (!made.ok()) {
        m_beside.clear();
        fail(made.error);
        return false;
    }
    m_fd = made.fd;
    // A file written over keeps its rights.
    struct stat earlier {};
    if (files::statNamed(m_path, &earlier) && S_ISREG(earlier.st_mode))
        ::fchmod(m_fd, earlier.st_mode & 07777);
    m_device = std::make_unique<Device>(m_fd);
    m_device->open(QIODevice::WriteOnly);
    return true;
}

QIODevice *PdfFile::device()
{
    return m_device.get();
}

bool PdfFile::commit()
{
    if (m_fd < 0 || !m_device)
        return false;
    if (const int error = m_device->error(); error != 0) {
        fail(error);
        return false;
    }
    // On the disk, and all of it there, before it takes the name.
    if (::fsync(m_fd) != 0) {
        fail(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        fail(errno);
        return false;
    }
    if (st.st_size != m_device->written() || m_device->written() == 0) {
        fail(EIO);
        return false;
    }
    m_device.reset();
    // The name is given the file this write made, and no other: one that
    // another program put under the name beside meanwhile is not moved in.
    if (!files::namesOpenFile(m_fd, m_beside)) {
        failTaken();
        return false;
    }
    if (!files::renameReplacing(m_beside, m_path)) {
        fail(errno);
        return false;
    }
    m_beside.clear();
    const bool ours = files::namesOpenFile(m_fd, m_path);
    // Its bytes are on the disk already (fsync above): the close adds none.
    ::close(m_fd);
    m_fd = -1;
    if (!ours) {
        failTaken();
        return false;
    }
    // The name on the disk too.
    files::syncFolder(folder());
    return true;
}

PdfSetup pdfSetupOf(const QPrinter &printer)
{
    PdfSetup setup;
    setup.pageLayout = printer.pageLayout();
    setup.title = printer.docName();
    setup.creator = printer.creator().isEmpty() ? setup.creator : printer.creator();
    setup.resolution = printer.resolution();
    return setup;
}

int writeReportPdf(const ReportContent &content, const QString &path, const PdfSetup &setup, QString *why, bool *nameRefused)
{
    PdfFile file(path);
    if (nameRefused)
        *nameRefused = false;
    if (!file.open()) {
        if (why)
            *why = file.why();
        if (nameRefused)
            *nameRefused = file.nameRefused();
        return -1;
    }
    int pages = -1;
    {
        QPdfWriter pdf(file.device());
        pdf.setResolution(setup.resolution);
        pdf.setPageLayout(setup.pageLayout);
        pdf.setTitle(setup.title);
        pdf.setCreator(setup.creator);
        pages = paintReport(content, &pdf);
    }
    if (pages < 0) {
        if (why)
            *why = QStringLiteral("The report could not be drawn.");
        return -1;
    }
    if (!file.commit()) {
        if (why)
            *why = file.why();
        return -1;
    }
    // The user's next file is offered beside this one.
    files::userFileSaved(path);
    return pages;
}

} // namespace dk::report
