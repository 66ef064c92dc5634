#pragma once

#include <QIODevice>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPrinter;

namespace dk::report {

struct ReportContent;

// A PDF written for the user under the name the user chose. The document
// goes into a file of its own beside that name, made new for this write,
// and takes the name only once it is whole: every byte written reached the
// file, the file holds them all and they are on the disk. Until then, and
// whenever anything fails, the name holds what it held before (nothing, or
// the earlier file, untouched) and the file beside is taken away. A
// failure is told with its cause: a file-size limit, a full disk, no
// permission.
class PdfFile {
public:
    explicit PdfFile(const QString &path);
    // A document not committed is taken away.
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    // Makes the file beside the name; false, with why(), when it cannot,
    // or when the name is refused (nameRefused(), files::userFileName): a
    // file the shop's stations use, one the program's database engine holds
    // open, or a folder.
    bool open();
    // What the document is written to (a QPdfWriter takes it), once open.
    QIODevice *device();
    // Ends the write: true once the whole document stands under the name;
    // false, with why(), when it does not (the name as it was).
    bool commit();
    // Words for the cause of the failure, to follow "The report file "NAME"
    // cannot be written. "; they name the folder, and say when a file that
    // stood under the name was left as it was. For a name refused, words
    // that stand alone: what the file is, that a report cannot take its
    // place, and to choose another name.
    QString why() const { return m_why; }
    bool nameRefused() const { return m_nameRefused; }

private:
    class Device;
    QString folder() const;
    // Ends the write as failed: the words say why, and the file beside goes.
    void failBecause(const QString &cause);
    void fail(int error);
    // The file beside was taken from under its name.
    void failTaken();
    void discard();

    QString m_path;
    QString m_beside;
    int m_fd = -1;
    std::unique_ptr<Device> m_device;
    QString m_why;
    bool m_nameRefused = false;
};

// What a PDF of a report is made with: its pages, its title and maker, and
// the resolution it is drawn at.
struct PdfSetup {
    QPageLayout pageLayout;
    QString title;
    QString creator = QStringLiteral("Dravick");
    int resolution = 1200;
};

// A printer's PDF settings (a print to a file).
PdfSetup pdfSetupOf(const QPrinter &printer);

// Paints the report into a PDF file under that name (PdfFile), a name the
// user chose: the number of pages (its folder is then the one the next of
// the user's files is offered in, files::userFileSaved), or -1 with the
// words in *why, and in *nameRefused whether the name was refused
// (PdfFile::nameRefused).
int writeReportPdf(const ReportContent &content, const QString &path, const PdfSetup &setup, QString *why,
                   bool *nameRefused = nullptr);

// Where the help tells in which places a report can be saved: F1 on a name
// refused opens it.
extern const QString &kReportFilesHelp;

} // namespace dk::report
