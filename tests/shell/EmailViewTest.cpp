// The technical-support e-mail view: composing, attaching and sending to an
// SMTP server the test runs itself.
#include "MimeReader.h"
#include "DialogFixture.h"
#include "SmtpStub.h"
#include "ThreadsRefused.h"

#include "database/Messages.h"
#include "shell/EmailSettingsDialog.h"
#include "shell/EmailView.h"
#include "shell/MarqueeLabel.h"
#include "shell/PaintingThreads.h"
#include "shell/ShellActions.h"
#include "viewkit/ViewRegistry.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace dk;
using namespace dk::shell;
using test::parseMime;

namespace {

// Each test gets its own SMTP stub on a local port; SetUp points the mail settings at it and shows
// a view entered in the fake shell's views as "TECH".
class EmailViewTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_settings->put("Dravick/EMail/Server", "127.0.0.1");
        m_settings->put("Dravick/EMail/Port", QString::number(stub.port()));
        m_settings->put("Dravick/EMail/SenderName", "Dravick Station 2");
        m_settings->put("Dravick/EMail/SenderAddress", "station2@printshop.example");
        view = std::make_unique<EmailView>();
        m_shell.views.insert("TECH", view.get());
        view->show();
    }
    void TearDown() override
    {
        // Clears the shell's map before destroying the view, so the shell never holds a pointer to
        // a deleted view.
        m_shell.views.clear();
        view.reset();
        ShellTest::TearDown();
    }

    // Writes the bytes into the test directory and returns the full path; a failed open is
    // reported, but the path is still returned.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Queues the path as the prompter's next text answer, then runs ATTACH, which takes that
    // answer as the chosen file.
    void attach(const QString &p)
    {
        m_prompter.answerText(p);
        emailCommand("ATTACH");
    }
    // The test expects sendState() to be 2 at once after Send and to reach 3 within waitUntil's
    // limit, failing if it never does.
    void sendAndWait()
    {
        emailCommand("Send");
        EXPECT_EQ(view->sendState(), 2);
        EXPECT_TRUE(test::waitUntil([this] { return view->sendState() == 3; }));
    }
    // Sends the focus event straight to the widget, so the placeholder handling runs even when the
    // window is not active.
    static void focus(QWidget *w, QEvent::Type type)
    {
        QFocusEvent e(type, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }

    test::SmtpStub stub;
    std::unique_ptr<EmailView> view;
};

TEST_F(EmailViewTest, SendsTheMessageWithItsAttachments)
{
    // The arrays hold embedded \x00 bytes, so each QByteArray is built with sizeof minus the final
    // NUL; a length taken from strlen would stop at the first NUL.
    static const char jpgBytes[] = "\xff\xd8\xff\xe0\x00\x10JFIF\x00" "binary\r\n.\r\nend";
    static const char zipBytes[] = "PK\x03\x04\x00\x00zipped\x00" "data";
    const QByteArray jpg(jpgBytes, sizeof(jpgBytes) - 1);
    const QByteArray zip(zipBytes, sizeof(zipBytes) - 1);
    // The notes use bare LF and include a line starting with a dot; part 1 must arrive with CRLF
    // endings and the dot line intact.
    const QString notes = file("Notes.TXT", "Line one\nLine two\n.dot line\n");
    const QString photo = file("Photo.JPG", jpg);
    const QString backup = file("Backup.zip", zip);

    focus(view->txtMailTo, QEvent::FocusIn);
    QTest::keyClicks(view->txtMailTo, "support@halvorsten.example, help@halvorsten.example");
    focus(view->txtSubject, QEvent::FocusIn);
    QTest::keyClicks(view->txtSubject, "Press 2 stops");
    // Set with LF; part 0 is expected back with CRLF.
    view->txtBody->setPlainText("The press stops after 200 sheets.\nLog attached.");
    attach(notes);
    attach(photo);
    attach(backup);
    // ASSERT ends the test here if the count is wrong, before topLevelItem(0) is read; the item
    // text is the full path.
    ASSERT_EQ(view->lvAttachments->topLevelItemCount(), 3);
    EXPECT_EQ(view->lvAttachments->topLevelItem(0)->text(0), notes);

    sendAndWait();
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    ASSERT_EQ(stub.messages.size(), 1);
    EXPECT_TRUE(stub.mailFrom.value(0).startsWith("<station2@printshop.example>"));
    // The comma-separated To box becomes one RCPT per address, each in angle brackets, in typed
    // order.
    EXPECT_EQ(stub.rcptTo, (QStringList{"<support@halvorsten.example>", "<help@halvorsten.example>"}));

    const auto mail = parseMime(stub.messages[0]);
    EXPECT_EQ(mail.header("From"), "Dravick Station 2 <station2@printshop.example>");
    EXPECT_EQ(mail.header("Sender"), "\"Dravick Station 2\"<station2@printshop.example>");
    EXPECT_EQ(mail.header("To"), "support@halvorsten.example, help@halvorsten.example");
    EXPECT_EQ(mail.header("Subject"), "Press 2 stops");
    EXPECT_EQ(mail.header("Message-ID"), "<200782750709_DizurMail>");  // 27 Aug 2007, 50709 s after midnight
    EXPECT_EQ(mail.header("X-Mailer"), "Dizur");
    EXPECT_EQ(mail.header("Content-Type"), "multipart/mixed; boundary=" + view->message().boundary);
    EXPECT_TRUE(view->message().boundary.endsWith("_boundary"));

    // Four parts: the body first, then the three attachments in the order they were attached.
    ASSERT_EQ(mail.parts.size(), 4);
    EXPECT_TRUE(mail.parts[0].header("Content-Type").startsWith("text/plain"));
    EXPECT_EQ(mail.parts[0].body, QByteArray("The press stops after 200 sheets.\r\nLog attached."));

    // The type follows the extension: .TXT goes inline as 7-bit text, .JPG inline as image/jpg,
    // and .zip as an attachment with a name parameter.
    EXPECT_EQ(mail.parts[1].header("Content-Type"), "text/plain; charset=us-ascii");
    EXPECT_EQ(mail.parts[1].header("Content-Transfer-Encoding"), "7bit");
    EXPECT_EQ(mail.parts[1].header("Content-Disposition"), "inline; filename=\"Notes.TXT\"");
    EXPECT_EQ(mail.parts[1].body, QByteArray("Line one\r\nLine two\r\n.dot line\r\n"));

    EXPECT_EQ(mail.parts[2].header("Content-Type"), "image/jpg");
    EXPECT_EQ(mail.parts[2].header("Content-Disposition"), "inline; filename=\"Photo.JPG\"");
    EXPECT_EQ(mail.parts[2].body, jpg);

    EXPECT_EQ(mail.parts[3].header("Content-Type"), "application/x-zip-compressed; name=\"Backup.zip\"");
    EXPECT_EQ(mail.parts[3].header("Content-Disposition"), "attachment; filename=\"Backup.zip\"");
    EXPECT_EQ(mail.parts[3].body, zip);

    // Nothing is cleared after a send.
    EXPECT_EQ(view->txtSubject->text(), "Press 2 stops");
    EXPECT_EQ(view->lvAttachments->topLevelItemCount(), 3);
}

TEST_F(EmailViewTest, HostileAddressesAreRefusedBeforeAnythingIsSent)
{
    // Each case places a CR LF or an early closing bracket in an address; the view must warn and
    // start nothing.
    const struct {
        const char *what;
        QString senderAddress;
        QString recipients;
        QString said;
    } cases[] = {
        {"a second RCPT TO in the sender address", "s@x.test>\r\nRCPT TO:<other@x.test", "support@halvorsten.example",
         "The sender address \"s@x.test>  RCPT TO:<other@x.test\" cannot be used"},
        {"a second RCPT TO among the recipients", "station2@printshop.example", "a@x.test>\r\nRCPT TO:<other@x.test",
         "The recipient \"a@x.test>  RCPT TO:<other@x.test\" cannot be used"},
        {"a recipient that closes its bracket early", "station2@printshop.example", "a@x.test> RCPT TO:<other@x.test",
         "The recipient \"a@x.test> RCPT TO:<other@x.test\" cannot be used"},
    };
    // A new view is made for each case after the sender setting has changed, and it replaces the
    // one in the shell's map.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_settings->put("Dravick/EMail/SenderAddress", c.senderAddress);
        m_shell.views.clear();
        view = std::make_unique<EmailView>();
        m_shell.views.insert("TECH", view.get());
        view->txtMailTo->setText(c.recipients);
        // Counts messages beforehand, so exactly one new warning per case is required.
        const int before = int(m_prompter.messages().size());
        emailCommand("Send");
        EXPECT_EQ(view->sendState(), 0) << "nothing was started";
        ASSERT_EQ(m_prompter.messages().size(), before + 1);
        EXPECT_TRUE(m_prompter.lastMessage().startsWith(c.said)) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Warning);
    }
    // Lets any queued connection reach the stub before checking that it received no command.
    QCoreApplication::processEvents();
    EXPECT_TRUE(stub.commands.isEmpty()) << stub.commands.join(" | ").toStdString();
    EXPECT_TRUE(stub.messages.isEmpty());
}

TEST_F(EmailViewTest, LongAndForeignHeadersReachTheServerFoldedAndEncoded)
{
    m_settings->put("Dravick/EMail/SenderName", QStringLiteral("Jürgen Bäcker, Druckerei Öhringen"));
    m_shell.views.clear();
    view = std::make_unique<EmailView>();
    m_shell.views.insert("TECH", view.get());
    QStringList many;
    for (int i = 1; i <= 500; ++i)
        many << QStringLiteral("r%1@halvorsten.example").arg(i);
    QString subject;
    // Appends the 21-character phrase until the text reaches at least 300 characters (15 rounds,
    // 315 characters), then truncates to exactly 300.
    while (subject.size() < 300)
        subject += QStringLiteral("Prüfdruck für Müller ");
    subject.truncate(300);
    const QString names[] = {QStringLiteral("Überweisung März.txt"), QStringLiteral("Angebot Öhringen ") + QString(80, 'x') + ".zip"};
    view->txtMailTo->setText(many.join(", "));
    view->txtSubject->setText(subject);
    view->txtBody->setPlainText("See attached.");
    for (const QString &n : names)
        ASSERT_TRUE(view->attachFile(file(QStringLiteral("att%1").arg(n.size()), "x"), n));
    sendAndWait();
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    ASSERT_EQ(stub.messages.size(), 1);
    EXPECT_EQ(stub.rcptTo.size(), 500);

    const QByteArray raw = stub.messages[0];
    // The attachments' local paths must not appear anywhere in the raw message.
    EXPECT_FALSE(raw.contains(dir().toUtf8())) << "no local folder leaves the machine";
    // Splitting on '\n' leaves each CR on its line, so 79 bytes allows 78 characters plus the CR.
    for (const QByteArray &line : raw.split('\n')) {
        EXPECT_LE(line.size(), 79) << line.constData();   // 78 and the CR
        for (char c : line)
            ASSERT_LT(static_cast<unsigned char>(c), 128) << line.constData();
    }
    const auto mail = parseMime(raw);
    // Decoding the encoded words must give back the whole 300-character subject and the sender
    // name, umlauts and comma included.
    EXPECT_EQ(test::decodeWords(mail.header("Subject")), subject);
    EXPECT_EQ(test::decodeWords(mail.header("From")), QStringLiteral("Jürgen Bäcker, Druckerei Öhringen <station2@printshop.example>"));
    EXPECT_EQ(mail.header("To"), many.join(", "));
    ASSERT_EQ(mail.parts.size(), 3);
    // parts[1] and parts[2] are the attachments, since part 0 is the body; the filename parameter
    // must decode to each display name, and the long name also appears as the Content-Type name.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(test::headerParameter(mail.parts[i + 1].header("Content-Disposition"), "filename"), names[i]);
    EXPECT_EQ(test::headerParameter(mail.parts[2].header("Content-Type"), "name"), names[1]);
}

TEST_F(EmailViewTest, WithoutAttachmentsTheBodyIsTheMessage)
{
    focus(view->txtMailTo, QEvent::FocusIn);
    QTest::keyClicks(view->txtMailTo, "support@halvorsten.example");
    view->txtBody->setPlainText("Just a question.");
    sendAndWait();
    ASSERT_EQ(stub.messages.size(), 1);
    const auto mail = parseMime(stub.messages[0]);
    // With no attachment the message is not multipart: there are no parts, and the typed text is
    // the message body.
    EXPECT_TRUE(mail.parts.isEmpty());
    // The subject box was never entered, so its placeholder is sent as the subject.
    EXPECT_EQ(mail.header("Subject"), "< click here to enter the subject >");
    EXPECT_EQ(mail.body.trimmed(), QByteArray("Just a question."));
}

TEST_F(EmailViewTest, AttachmentsWithAnEmptyBodyMakeNoBodyPart)
{
    focus(view->txtMailTo, QEvent::FocusIn);
    QTest::keyClicks(view->txtMailTo, "support@halvorsten.example");
    attach(file("log.dat", "x"));
    sendAndWait();
    ASSERT_EQ(stub.messages.size(), 1);
    const auto mail = parseMime(stub.messages[0]);
    // An empty body adds no body part; the unknown .dat extension falls back to
    // application/octet-stream.
    ASSERT_EQ(mail.parts.size(), 1);
    EXPECT_EQ(mail.parts[0].header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(mail.parts[0].body, QByteArray("x"));
}

TEST_F(EmailViewTest, AServerErrorReachesTheUserAndASecondSendStartsAfresh)
{
    // The stub answers RCPT with 550; the error code reaches the user, and no message is
    // delivered.
    stub.rcptReply = "550 5.1.1 Mailbox unknown";
    focus(view->txtMailTo, QEvent::FocusIn);
    QTest::keyClicks(view->txtMailTo, "nobody@halvorsten.example");
    sendAndWait();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString text = m_prompter.lastMessage();
    EXPECT_TRUE(text.startsWith("While sending e-mail, an error occured:\n\nError 550: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n\n" + supportSentence()));
    EXPECT_EQ(m_prompter.asked().last().title, "Halvorsten Tamberlund - Dravick");
    EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Warning);
    EXPECT_TRUE(stub.messages.isEmpty());

    // With RCPT accepted again, the second send delivers and adds no message, so nothing from the
    // failed send carries over.
    stub.rcptReply = "250 OK";
    sendAndWait();
    EXPECT_EQ(stub.messages.size(), 1);
    EXPECT_EQ(m_prompter.messages().size(), 1);
}

// The system gives the send no thread: the user is told so, in words that
// say a thread was refused, nothing is sent, and the next send goes.
TEST_F(EmailViewTest, ASendGivenNoThreadIsToldAndTheNextSendGoes)
{
    // As the program's start makes sure of them: the painting meanwhile
    // asks for no thread.
    ASSERT_EQ(keepPaintingThreads().toStdString(), "");
    focus(view->txtMailTo, QEvent::FocusIn);
    QTest::keyClicks(view->txtMailTo, "support@halvorsten.example");
    {
        // While noThreads is in scope, starting a thread fails; inPlace() checks that the refusal
        // took hold before sending.
        test::ThreadsRefused noThreads;
        ASSERT_TRUE(noThreads.inPlace());
        sendAndWait();
    }
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(
        "While sending e-mail, an error occured:\n\nError 28: Dravick could not start a thread while sending the mail message"))
        << m_prompter.lastMessage().toStdString();
    EXPECT_TRUE(stub.messages.isEmpty());

    // Outside the scope threads start again, so this send delivers with no new message.
    sendAndWait();
    EXPECT_EQ(stub.messages.size(), 1);
    EXPECT_EQ(m_prompter.messages().size(), 1);
}

TEST_F(EmailViewTest, RecipientsNeverEnteredGoNowhere)
{
    // The placeholder was never replaced, so the view reports error 501 itself and no command
    // reaches the stub.
    EXPECT_EQ(view->txtMailTo->text(), "< click here to enter recipients >");
    sendAndWait();
    EXPECT_EQ(m_prompter.lastMessage(),
              withSupport("While sending e-mail, an error occured:\n\nError 501: No valid recipient address was given."));
    EXPECT_TRUE(stub.commands.isEmpty());
}

TEST_F(EmailViewTest, TheMailPasswordNeverTravelsInTheClearNorShows)
{
    // A login is set but the stub offers no STARTTLS: the send is refused, and the password
    // appears in no message or command and no AUTH is sent.
    m_settings->put("Dravick/EMail/User", "station2");
    m_settings->put("Dravick/EMail/Password", "s3cret-pw");
    focus(view->txtMailTo, QEvent::FocusIn);
    QTest::keyClicks(view->txtMailTo, "support@halvorsten.example");
    sendAndWait();
    ASSERT_EQ(m_prompter.messages().size(), 1) << "a server without STARTTLS is refused when a login is set";
    EXPECT_FALSE(m_prompter.lastMessage().contains("s3cret"));
    for (const QString &c : stub.commands) {
        EXPECT_FALSE(c.startsWith("AUTH", Qt::CaseInsensitive)) << c.toStdString();
        EXPECT_FALSE(c.contains("s3cret"));
    }
    EXPECT_TRUE(stub.messages.isEmpty());
}

TEST_F(EmailViewTest, BoxesShowTheirPlaceholdersAtRest)
{
    QLineEdit *to = view->txtMailTo;
    EXPECT_EQ(view->txtSubject->text(), "< click here to enter the subject >");
    // At rest the box shows its placeholder in grey 128,128,128, and the shpEdit frame is hidden.
    EXPECT_EQ(to->palette().color(QPalette::Text), QColor(128, 128, 128));
    EXPECT_FALSE(view->shpEdit->isVisible());

    // Focus in clears the placeholder, turns the text black and shows shpEdit one pixel outside
    // the box on each side.
    focus(to, QEvent::FocusIn);
    EXPECT_TRUE(to->text().isEmpty());
    EXPECT_EQ(to->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_TRUE(view->shpEdit->isVisible());
    EXPECT_EQ(view->shpEdit->geometry(), to->geometry().adjusted(-1, -1, 1, 1));

    focus(to, QEvent::FocusOut);
    EXPECT_EQ(to->text(), "< click here to enter recipients >");
    EXPECT_EQ(to->palette().color(QPalette::Text), QColor(128, 128, 128));
    EXPECT_FALSE(view->shpEdit->isVisible());

    // Real text is selected whole on focus in and kept on focus out.
    to->setText("ops@shop.example");
    focus(to, QEvent::FocusIn);
    EXPECT_EQ(to->selectedText(), "ops@shop.example");
    focus(to, QEvent::FocusOut);
    EXPECT_EQ(to->text(), "ops@shop.example");
}

TEST_F(EmailViewTest, TheBannerAlternatesItsTwoTexts)
{
    const QString oneLine = "Please Call Halvorsten Technical Support at " + supportPhone() + " for further assistance.";
    // Starts in state 1: one line, mode 1, delay 60; cycleEnded switches to state 3 with mode 3,
    // delay 250 and a 5000 ms timer.
    EXPECT_EQ(view->marqueeState(), 1);
    EXPECT_EQ(view->lblTech->text(), oneLine);
    EXPECT_EQ(view->lblTech->mode(), 1);
    EXPECT_EQ(view->lblTech->delay(), 60);

    emit view->lblTech->cycleEnded();
    EXPECT_EQ(view->marqueeState(), 3);
    EXPECT_EQ(view->lblTech->text(), supportSentence());
    EXPECT_EQ(view->lblTech->mode(), 3);
    EXPECT_EQ(view->lblTech->delay(), 250);
    EXPECT_TRUE(view->timMarquee->isActive());
    EXPECT_EQ(view->timMarquee->interval(), 5000);

    emit view->lblTech->cycleEnded();   // nothing while the two lines stand
    EXPECT_EQ(view->marqueeState(), 3);

    // showOneLineBanner stops the timer and restores state 1 with the one-line text.
    view->showOneLineBanner();
    EXPECT_FALSE(view->timMarquee->isActive());
    EXPECT_EQ(view->marqueeState(), 1);
    EXPECT_EQ(view->lblTech->text(), oneLine);
    EXPECT_EQ(view->lblTech->mode(), 1);
}

TEST_F(EmailViewTest, BandTools)
{
    // The first attachment makes the message multipart; later ones keep its boundary.
    EXPECT_FALSE(view->message().isMultipart());
    // The first attachment makes the message multipart, and the boundary appears in the entity's
    // type parameters.
    attach(file("a.txt", "a"));
    const QString boundary = view->message().boundary;
    EXPECT_TRUE(view->message().isMultipart());
    EXPECT_EQ(view->message().entity.typeParameters, "boundary=" + boundary);
    attach(file("b.txt", "b"));
    EXPECT_EQ(view->message().boundary, boundary);

    // Cancelled file choice, unreadable file, and the tools that do nothing.
    m_prompter.answerText(QString());
    emailCommand("ATTACH");
    // With no line chosen yet, these tools and an unknown key leave both attachments in place.
    for (const char *tool : {"CUT", "COPY", "PASTE", "DETACH", "whatever"})
        emailCommand(tool);
    EXPECT_EQ(view->lvAttachments->topLevelItemCount(), 2);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    // A missing file returns false with a warning and leaves the parts at 2; value(0) reads the
    // first prompt asked, from the first ATTACH.
    EXPECT_FALSE(view->attachFile(path("missing.bin"), "missing.bin"));
    EXPECT_TRUE(m_prompter.lastMessage().startsWith("Unable to attach " + path("missing.bin")));
    EXPECT_EQ(view->message().parts.size(), 2);
    EXPECT_EQ(m_prompter.asked().value(0).title, "Attach a File");

    // A line of the list clicked: the band's Detach tool may be enabled.
    QSignalSpy detach(view.get(), &EmailView::detachEnabled);
    auto *tree = view->lvAttachments;
    // Clicking the second line (b.txt) emits detachEnabled once, and DETACH then removes that
    // file, leaving a.txt.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    EXPECT_EQ(detach.size(), 1);
    // Detach takes the chosen file off the message.
    emailCommand("DETACH");
    ASSERT_EQ(view->lvAttachments->topLevelItemCount(), 1);
    EXPECT_TRUE(view->lvAttachments->topLevelItem(0)->text(0).endsWith("a.txt"));
    EXPECT_EQ(view->message().parts.size(), 1);

    // The settings command opens a modal dialog; the driver checks its title and closes it,
    // otherwise whenShown fails the test after its wait.
    test::whenShown<EmailSettingsDialog>([](EmailSettingsDialog *d) {
        EXPECT_EQ(d->windowTitle(), "E-Mail Settings");
        d->close();
    });
    emailCommand("settings");
}

TEST_F(EmailViewTest, RegisteredUnderItsKey)
{
    // The registry is cleared before and after, so only this registration is seen and none is left
    // behind; the lower-case key finds the entry.
    viewkit::ViewRegistry::instance().clear();
    registerEmailView();
    const viewkit::ViewEntry *entry = viewkit::ViewRegistry::instance().view("tech");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title, "Technical Support");
    std::unique_ptr<viewkit::HostedView> made(entry->create());
    EXPECT_NE(qobject_cast<EmailView *>(made.get()), nullptr);
    viewkit::ViewRegistry::instance().clear();
}

} // namespace
