// The job ticket through the report layer: one job, read back from the PDF.
#include "JobsFixture.h"

#include "PdfText.h"
#include "PlantedFiles.h"
#include "UserHome.h"

#include "jobs/JobTicket.h"
#include "jobs/JobEntryView.h"
#include "platform/files/ShopFiles.h"
#include "platform/files/UserFolders.h"
#include "platform/prompter/QtPrompter.h"
#include "platform/report/TemplateInstall.h"
#include "shop/ShopFiles.h"
#include "viewkit/ToolbarLayout.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>

using namespace dk;
using namespace dk::jobs;

namespace {

// The station's rule of the shop's files, as its start sets it, for as long
// as this lives.
struct ShopFilesKnown {
    files::ShopFileRule before = files::setShopFileRule([](const QString &p) {
        const ProgramState &s = state();
        return shop::shopFileAt(p, {s.dbPath, s.dataDir, QString(), s.errorLog});
    });
    ~ShopFilesKnown() { files::setShopFileRule(before); }
};

class JobTicketTest : public test::JobsTest {
protected:
    void SetUp() override
    {
        JobsTest::SetUp();
        ASSERT_EQ(report::installReportTemplates(state().dataDir).message(), QString());
    }
};

TEST_F(JobTicketTest, TheTicketShowsTheOneJobSelected)
{
    exec(QStringLiteral("UPDATE JOBLOG SET DESCRIPTION = ? WHERE JOB = '00001005'"),
         {QStringLiteral("#10 envelopes with return address, Kate's order: run 5,000 on 24 lb white wove and check the O'Brien logo proof")});
    report::ReportControl control;
    const QString pdf = path(QStringLiteral("ticket.pdf"));
    ASSERT_EQ(renderJobTicket(control, QStringLiteral("00001005"), TicketDestination::Pdf, pdf).message(), QString());
    const QString text = test::pdfPages(pdf).join('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Job 00001005"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("O'Brien & Sons")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mark Keller")));
    EXPECT_TRUE(text.contains(QStringLiteral("O'Brien logo proof")));
    EXPECT_FALSE(text.contains(QStringLiteral("00001006")));
    // Its window and its PDF are titled for what it is, not "Pick Slip".
    EXPECT_EQ(control.windowTitle(), QStringLiteral("Short Form Work Order"));
    EXPECT_EQ(test::pdfTitle(pdf), QStringLiteral("Short Form Work Order"));
    EXPECT_EQ(control.selectionFormula(), QStringLiteral("{JobLog.JOB} = '00001005'"));
}

TEST_F(JobTicketTest, TheStockToPickIsHeadedAndEachValueStandsUnderItsHeading)
{
    report::ReportControl control;
    const QString pdf = path(QStringLiteral("ticket.pdf"));
    ASSERT_EQ(renderJobTicket(control, QStringLiteral("00001005"), TicketDestination::Pdf, pdf).message(), QString());
    const QList<test::PdfWord> words = test::pdfWords(pdf);
    // The last word reading `text` (the stock line comes after the job's header).
    auto at = [&](const QString &text) {
        for (auto w = words.crbegin(); w != words.crend(); ++w)
            if (w->text == text)
                return w->box;
        ADD_FAILURE() << "no word " << text.toStdString();
        return QRectF();
    };
    // Headings over the stock line: the stock number under "Stock #", its
    // description under "Stock to pick", the quantity under "Quantity".
    const QRectF number = at(QStringLiteral("0901")), quantity = at(QStringLiteral("5,000"));
    EXPECT_NEAR(quantity.top(), number.top(), 0.01);
    EXPECT_NEAR(at(QStringLiteral("#")).bottom(), at(QStringLiteral("pick")).bottom(), 0.01);
    EXPECT_LT(at(QStringLiteral("#")).bottom(), number.top());
    const auto hash = std::find_if(words.crbegin(), words.crend(), [](const test::PdfWord &w) { return w.text == QLatin1String("#"); });
    ASSERT_NE(hash, words.crend());
    EXPECT_EQ(std::next(hash)->text, QStringLiteral("Stock"));
    EXPECT_NEAR(std::next(hash)->box.left(), number.left(), 0.01);
    EXPECT_NEAR(at(QStringLiteral("pick")).bottom(), at(QStringLiteral("Quantity")).bottom(), 0.01);
    EXPECT_NEAR(at(QStringLiteral("Quantity")).right(), quantity.right(), 0.01);
    EXPECT_NEAR(at(QStringLiteral("do")).bottom(), at(QStringLiteral("Quantity")).bottom(), 0.01);   // "Work to do"
}

// The texts that end at the right edge of the ticket's printable area
// (the CSR's name, the quantity, the estimated hours, the press and due
// dates) end there whole in the PDF and in the preview at 75% and 100%,
// and the description stops short of the stock number.
TEST_F(JobTicketTest, RightAlignedFieldsAreWholeInThePdfAndThePreviewAndTheDescriptionStaysClearOfTheStockNumber)
{
    exec(QStringLiteral("UPDATE JOBLOG SET DESCRIPTION = ? WHERE JOB = '00001003'"),
         {QStringLiteral("Letterhead reprint for the new branch office with the updated logo colours (new stock)")});
    constexpr double kPaperWidth = 612, kRightEdge = 612 - 40;   // Letter, the template's right margin
    report::ReportControl control;
    const QString pdf = path(QStringLiteral("ticket.pdf"));
    ASSERT_EQ(renderJobTicket(control, QStringLiteral("00001003"), TicketDestination::Pdf, pdf).message(), QString());
    const QList<test::PdfWord> words = test::pdfWords(pdf);
    auto first = [&](const QString &text) {
        for (const test::PdfWord &w : words)
            if (w.text == text)
                return w.box;
        ADD_FAILURE() << "no word " << text.toStdString();
        return QRectF();
    };
    for (const char *text : {"Perez", "1,500", "22:00", "00001003", "15:00"}) {
        SCOPED_TRACE(text);
        const QRectF box = first(QString::fromLatin1(text));
        EXPECT_NEAR(box.right(), kRightEdge, 0.05);
    }
    const QRectF stock = first(QStringLiteral("0205"));
    for (const QList<test::PdfWord> &line : test::pdfLines(words))
        for (int i = 0; i + 1 < line.size(); ++i)
            if (line[i + 1].text == QLatin1String("0205")) {
                EXPECT_EQ(line[i].text, QStringLiteral("with"));   // the end of the description's first line
                EXPECT_GE(stock.left() - line[i].box.right(), 9.0);   // an em of the ticket's type between them
            }

    // The preview draws each page at the printer's resolution and shows it
    // zoomed, with what lies in the margins washed out.
    ASSERT_EQ(renderJobTicket(control, QStringLiteral("00001003"), TicketDestination::Preview).message(), QString());
    QPrintPreviewDialog *preview = control.previewWindow();
    ASSERT_NE(preview, nullptr);
    preview->resize(1100, 1000);
    auto *pages = preview->findChild<QPrintPreviewWidget *>();
    ASSERT_NE(pages, nullptr);
    for (const double zoom : {0.75, 1.0}) {
        SCOPED_TRACE(zoom);
        pages->setZoomFactor(zoom);
        settle();
        const QImage shot = pages->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
        // The paper: the columns that are white over much of their height.
        int paperLeft = -1, paperRight = -1;
        for (int x = 0; x < shot.width(); ++x) {
            int white = 0;
            for (int y = 0; y < shot.height(); ++y)
                white += shot.constScanLine(y)[x] == 255;
            if (white > shot.height() / 3) {
                paperLeft = paperLeft < 0 ? x : paperLeft;
                paperRight = x;
            }
        }
        ASSERT_GT(paperRight - paperLeft, 300);
        const double perPoint = (paperRight - paperLeft + 1) / kPaperWidth;
        const int edge = paperLeft + int(std::lround(kRightEdge * perPoint));
        // Ink at the edge (the right-aligned texts end there), none past it in the margin.
        int atEdge = 0, inMargin = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const uchar *row = shot.constScanLine(y);
            if (row[paperLeft + 2] < 250)
                continue;   // not a row of the paper
            for (int x = edge - 3; x <= edge; ++x)
                atEdge += row[x] < 128;
            for (int x = edge + 2; x < paperRight - 2; ++x)
                inMargin += row[x] < 245;
        }
        EXPECT_GT(atEdge, 20);
        EXPECT_EQ(inMargin, 0);
    }
    preview->close();
}

// A number stored as text with more after it (" 12abc", as an older
// database can hold it) is read by the one rule for numbers in text, on the
// screen and on the ticket alike: its leading number.
TEST_F(JobTicketTest, AQuantityStoredAsTextShowsTheSameFigureOnScreenAndOnTheTicket)
{
    {
        auto db = open();
        db->exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        db->exec(QStringLiteral("UPDATE JOBLOG SET QTY = ' 12abc' WHERE JOB = '00001001'"));
    }
    ASSERT_EQ(scalar(QStringLiteral("SELECT QTY FROM JOBLOG WHERE JOB = '00001001'")).toString(), QStringLiteral(" 12abc"));
    auto *v = new JobEntryView;
    show(v);
    ASSERT_EQ(v->findChild<QLabel *>(QStringLiteral("lblJobNo"))->text(), QStringLiteral("00001001"));
    const QString onScreen = box(v, QStringLiteral("txtQty"))->text();
    EXPECT_EQ(onScreen, QStringLiteral("12"));

    const QString pdf = path(QStringLiteral("ticket.pdf"));
    m_prompter.answerText(pdf);
    v->toolbar()->click(QStringLiteral("PDF"));
    ASSERT_EQ(v->reportControl().lastErrorNumber(), 0) << v->reportControl().lastErrorString().toStdString();
    const QString text = test::pdfPages(pdf).join('\n');
    EXPECT_EQ(test::lineWith(text, QStringLiteral("Quantity:")).section(QStringLiteral("Quantity:"), 1).trimmed(), onScreen) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("12abc"))) << text.toStdString();
}

TEST_F(JobTicketTest, F6AndF7ChooseTheDestinationAndF5Prints)
{
    auto *v = new JobEntryView;
    show(v);
    ASSERT_NE(v->toolbar()->tool(QStringLiteral("PREVIEW")), nullptr);
    EXPECT_TRUE(v->ticketToPreview());
    key(v, Qt::Key_F7);
    EXPECT_FALSE(v->ticketToPreview());
    key(v, Qt::Key_F6);
    EXPECT_TRUE(v->ticketToPreview());
    key(v, Qt::Key_F6, Qt::ShiftModifier);   // passed on
    EXPECT_TRUE(v->ticketToPreview());
    key(v, Qt::Key_F5);
    EXPECT_EQ(v->reportControl().selectionFormula(), QStringLiteral("{JobLog.JOB} = '00001001'"));
    EXPECT_EQ(v->reportControl().destination(), report::ReportControl::Destination::Window);
    EXPECT_EQ(v->reportControl().lastErrorNumber(), 0) << v->reportControl().lastErrorString().toStdString();
    if (auto *w = v->reportControl().previewWindow())
        w->close();
}

} // namespace

namespace {

// A file as the system knows it: what a write in its place would change.
QString standing(const QString &file)
{
    const QFileInfo f(file);
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QStringLiteral("<nothing>");
    return QStringLiteral("inode %1, %2 bytes, written %3").arg(st.st_ino).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
}

} // namespace

// The PDF tool names a file of the shop's, as the station knows them: the
// database file itself, the stations' lock beside it. Each is refused as a
// choice to make again, in words that say what the file is, why a report
// cannot be written there and to choose another name: no error number, no
// request to call support, and F1 on the box opens where the help says
// reports can be saved. The file stays as it was, and the next ticket is
// not offered in its folder.
TEST_F(JobTicketTest, ANameOfTheShopsFilesIsRefusedAsAChoiceToMakeAgain)
{
    const test::UserHome user(true);
    const ShopFilesKnown shopFiles;
    auto *v = new JobEntryView;
    show(v);
    const struct {
        const char *what;
        QString file;
        const char *words;
    } cases[] = {
        {"the database file", dbPath(), "the shop's database file, which the stations share"},
        {"the stations' lock", path(QStringLiteral("hvdata.ldb")), "the file by which the stations that share the shop's data know each other"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFileInfo::exists(c.file));
        const QString was = standing(c.file);
        m_prompter.clear();
        m_prompter.answerText(c.file);
        clickTool(v, v->toolbar()->tool(QStringLiteral("PDF")));
        settle();
        ASSERT_EQ(m_prompter.messages().size(), 1);
        const auto &told = m_prompter.asked().last();
        EXPECT_EQ(told.text.toStdString(),
                  QStringLiteral("'%1' is %2: a report cannot be written in its place. Choose another name.")
                      .arg(c.file, QLatin1String(c.words))
                      .toStdString());
        EXPECT_EQ(told.helpAnchor, QStringLiteral("report-files"));
        EXPECT_EQ(standing(c.file), was);
    }
    m_prompter.clear();
    m_prompter.answerText(QString());
    clickTool(v, v->toolbar()->tool(QStringLiteral("PDF")));
    settle();
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(QFileInfo(m_prompter.asked().first().text).absolutePath(), user.documents());
}

// The PDF tool's dialog offers the ticket of the job shown in the user's
// Documents folder at first, or in the home folder of a user who has none,
// never in the folder the program was started from or the shared data
// folder; once a ticket is saved, in the folder it was saved in. The print
// dialog's print to a file, after it, is offered in that folder too.
TEST_F(JobTicketTest, ThePdfDialogOffersTheDocumentsOrHomeFolderThenTheFolderSavedInLast)
{
    for (const bool documents : {true, false}) {
        SCOPED_TRACE(documents ? "a Documents folder" : "no Documents folder");
        const test::UserHome user(documents);
        files::forgetUserFileSaved();
        // Started from the data folder.
        const QString started = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir()));
        auto *v = new JobEntryView;
        show(v);
        const QString mine = user.folder(QStringLiteral("mine"));
        m_prompter.clear();
        m_prompter.answerText(mine + QStringLiteral("/first.pdf"));
        clickTool(v, v->toolbar()->tool(QStringLiteral("PDF")));
        settle();
        ASSERT_EQ(m_prompter.asked().size(), 1) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(m_prompter.asked().first().kind, QStringLiteral("save"));
        EXPECT_EQ(m_prompter.asked().first().text.toStdString(),
                  QDir(documents ? user.documents() : user.home()).filePath(QStringLiteral("JobTicket-00001001.pdf")).toStdString());
        ASSERT_TRUE(test::pdfPages(mine + QStringLiteral("/first.pdf")).join('\n').contains(QStringLiteral("00001001")));

        key(v, Qt::Key_PageDown);
        m_prompter.clear();
        m_prompter.answerText(QString());
        clickTool(v, v->toolbar()->tool(QStringLiteral("PDF")));
        settle();
        ASSERT_EQ(m_prompter.asked().size(), 1);
        EXPECT_EQ(m_prompter.asked().first().text, QDir(mine).filePath(QStringLiteral("JobTicket-00001002.pdf")));

        // The print dialog (Setup, F4), the program's own, offers a print to
        // a file there as well.
        QtPrompter dialogs;
        installPrompter(&dialogs);
        QString offered;
        test::whenModal(
            [&](QWidget *print) {
                auto *file = print->findChild<QLineEdit *>(QStringLiteral("filename"));
                ASSERT_TRUE(file);
                offered = file->text();
                static_cast<QDialog *>(print)->reject();
            },
            "QPrintDialog");
        key(v, Qt::Key_F4);
        settle();
        installPrompter(&m_prompter);
        EXPECT_EQ(QFileInfo(offered).absolutePath().toStdString(), mine.toStdString());
        delete v;
        QDir::setCurrent(started);
    }
}

// A job being entered has no ticket yet, as the help says: F5, the Job
// Ticket tool and the PDF tool each say so, with F1 on the help's part on
// the ticket, and show, ask and write nothing. A saved job being edited
// prints as it was saved: the ticket of its stored number (its PDF offered
// under that number), the entry left as typed.
TEST_F(JobTicketTest, AJobBeingEnteredHasNoTicketAndAJobBeingEditedPrintsAsSaved)
{
    const test::UserHome user(true);
    auto *v = new JobEntryView;
    show(v);
    key(v, Qt::Key_Insert);
    type(v, QStringLiteral("txtQty"), QStringLiteral("300"));
    ASSERT_EQ(v->mode(), JobEntryView::Mode::Adding);
    const struct {
        const char *road;
        std::function<void()> take;
    } roads[] = {
        {"F5", [] { press(Qt::Key_F5); }},
        {"the Job Ticket tool", [&] { clickTool(v, v->toolbar()->tool(QStringLiteral("JOBTICKET"))); }},
        {"the PDF tool", [&] { clickTool(v, v->toolbar()->tool(QStringLiteral("PDF"))); }},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        m_prompter.clear();
        m_prompter.answerText(QDir(user.documents()).filePath(QStringLiteral("entered.pdf")));
        r.take();
        settle();
        ASSERT_EQ(m_prompter.asked().size(), 1) << "a ticket was printed, or the dialog asked";
        const auto &told = m_prompter.asked().first();
        EXPECT_EQ(told.kind, QStringLiteral("message"));
        EXPECT_EQ(told.text.toStdString(), "A job being entered has no ticket yet: save it first.");
        EXPECT_EQ(told.helpAnchor, QStringLiteral("job-ticket"));
        EXPECT_EQ(v->reportControl().previewWindow(), nullptr);
        EXPECT_EQ(v->mode(), JobEntryView::Mode::Adding);
        EXPECT_EQ(box(v, QStringLiteral("txtQty"))->text(), QStringLiteral("300"));
    }
    EXPECT_EQ(QDir(user.documents()).entryList(QDir::Files), QStringList());

    key(v, Qt::Key_Escape);
    ASSERT_EQ(v->mode(), JobEntryView::Mode::Browse);
    const QString stored = label(v, QStringLiteral("lblJobNo"));
    ASSERT_EQ(stored, QStringLiteral("00001001"));
    key(v, Qt::Key_F2);
    type(v, QStringLiteral("txtQty"), QStringLiteral("1750"));
    m_prompter.clear();
    press(Qt::Key_F5);
    settle();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v->reportControl().selectionFormula(), QStringLiteral("{JobLog.JOB} = '%1'").arg(stored));
    ASSERT_NE(v->reportControl().previewWindow(), nullptr);
    EXPECT_GT(v->reportControl().lastPageCount(), 0);
    v->reportControl().previewWindow()->close();
    EXPECT_EQ(v->mode(), JobEntryView::Mode::Editing);
    EXPECT_EQ(box(v, QStringLiteral("txtQty"))->text(), QStringLiteral("1750"));
    m_prompter.clear();
    m_prompter.answerText(QString());
    clickTool(v, v->toolbar()->tool(QStringLiteral("PDF")));
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.asked().first().text, QDir(user.documents()).filePath(QStringLiteral("JobTicket-%1.pdf").arg(stored)));
}

// What the PDF tool is told to write is refused first when the program
// will not write it, in words that are so: a folder is a folder, with F1
// on where a report can be saved, and no error number or call to support;
// the file stays. Only a name the program will write is asked about when a
// file stands there: the user's own ticket, kept on No, replaced on Yes.
TEST_F(JobTicketTest, AFolderIsRefusedAsANameAndOnlyANameThatWillBeWrittenIsAskedAbout)
{
    const test::UserHome user(true);
    const ShopFilesKnown shopFiles;
    auto *v = new JobEntryView;
    show(v);
    const QString folder = user.folder(QStringLiteral("tickets"));
    const QString lock = path(QStringLiteral("hvdata.ldb"));
    ASSERT_TRUE(QFileInfo::exists(lock));
    const struct {
        const char *what;
        QString file;
        QString words;
    } refused[] = {
        {"a folder", folder, QStringLiteral("'%1' is a folder").arg(folder)},
        {"the stations' lock", lock,
         QStringLiteral("'%1' is the file by which the stations that share the shop's data know each other").arg(lock)},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        m_prompter.clear();
        m_prompter.answerText(c.file);
        m_prompter.answer(Prompter::Answer::Yes);
        clickTool(v, v->toolbar()->tool(QStringLiteral("PDF")));
        settle();
        ASSERT_EQ(m_prompter.messages().size(), 1);
        const auto &told = m_prompter.asked().last();
        EXPECT_EQ(told.text.toStdString(), (c.words + QStringLiteral(": a report cannot be written in its place. Choose another name.")).toStdString());
        EXPECT_EQ(told.helpAnchor, QStringLiteral("report-files"));
        EXPECT_EQ(told.buttons, Prompter::Buttons::Ok);
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    const QString mine = QDir(folder).filePath(QStringLiteral("mine.pdf"));
    {
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the user's own") > 0);
    }
    for (const Prompter::Answer answer : {Prompter::Answer::No, Prompter::Answer::Yes}) {
        SCOPED_TRACE(answer == Prompter::Answer::Yes ? "Yes" : "No");
        m_prompter.clear();
        m_prompter.answerText(mine);
        m_prompter.answer(answer);
        clickTool(v, v->toolbar()->tool(QStringLiteral("PDF")));
        settle();
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_EQ(m_prompter.asked().last().text, QStringLiteral("mine.pdf already exists.\nDo you want to replace it?"));
        EXPECT_EQ(m_prompter.asked().last().defaultButton, Prompter::Answer::No);
        EXPECT_EQ(test::bytesOf(mine).startsWith("%PDF"), answer == Prompter::Answer::Yes);
    }
}

// The print dialog, the program's own (Setup, F4): a print to a file under
// a name the program will not write (the shop's data file) is refused
// first, in the words a report's is, with F1 on where a report can be
// saved, before anything asks whether to overwrite it; the dialog stays up
// for another name and the file as it was. A file of the user's under the
// name chosen then is asked about, as the dialog asks, and taken on Yes.
TEST_F(JobTicketTest, ThePrintDialogRefusesAShopFileBeforeAskingToOverwriteIt)
{
    const test::UserHome user(true);
    const ShopFilesKnown shopFiles;
    const QString mine = QDir(user.documents()).filePath(QStringLiteral("mine.pdf"));
    {
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the user's own") > 0);
    }
    const QString data = standing(dbPath());
    auto *v = new JobEntryView;
    show(v);
    QtPrompter dialogs;
    installPrompter(&dialogs);
    QStringList boxes; // what each box said, and the help F1 on it opens
    bool stayed = false;
    const auto answer = [&boxes](QMessageBox::StandardButton button) {
        return [&boxes, button](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            boxes << box->text() + QStringLiteral(" | ") + box->property(kHelpAnchorProperty).toString();
            if (QAbstractButton *b = box->button(button))
                b->click();
            else
                box->close();
        };
    };
    test::whenModal(
        [&](QWidget *print) {
            auto *printers = print->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *file = print->findChild<QLineEdit *>(QStringLiteral("filename"));
            auto *buttons = print->findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_TRUE(printers && file && buttons);
            printers->setCurrentIndex(printers->count() - 1); // Print to File (PDF)
            ASSERT_TRUE(file->isEnabled());
            file->setText(dbPath());
            test::whenModal(answer(QMessageBox::Ok), "QMessageBox", print);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            settle();
            stayed = print->isVisible();
            file->setText(mine);
            test::whenModal(answer(QMessageBox::Yes), "QMessageBox", print);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        "QPrintDialog");
    key(v, Qt::Key_F4);
    settle();
    installPrompter(&m_prompter);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.size(), 2) << boxes.join('\n').toStdString();
    EXPECT_EQ(boxes[0].toStdString(), QStringLiteral("'%1' is the shop's database file, which the stations share: a report cannot be written "
                                                     "in its place. Choose another name. | report-files")
                                          .arg(dbPath())
                                          .toStdString());
    EXPECT_TRUE(boxes[1].startsWith(mine + QStringLiteral(" already exists."))) << boxes[1].toStdString();
    EXPECT_EQ(standing(dbPath()), data);
}
