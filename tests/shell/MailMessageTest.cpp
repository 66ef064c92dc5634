// The parts a file becomes and the message's wire form.
#include "EngineLockHolder.h"
#include "MimeReader.h"
#include "TestServices.h"

#include "platform/db/Database.h"

#include "shell/MailMessage.h"
#include "shell/SmtpSender.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

using namespace dk::shell;
using dk::test::decodeWords;
using dk::test::headerLines;
using dk::test::headerParameter;
using dk::test::parseMime;

namespace {

class MailMessageTest : public dk::test::ServicesTest {
protected:
    // Writes the bytes to a file under the test folder and returns its full name for
    // attachmentPart.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

TEST_F(MailMessageTest, PartFieldsByExtension)
{
    struct Case {
        QString title;
        QString type, subtype, params, encoding;
        QString disposition;
        bool nameParameter;   // the content type names the file too
        bool isText;
    };
    // The extension is matched in either case, as Notes.TXT and chart.gif show; only .txt becomes
    // inline plain text, .jpg and .gif become inline uuencoded images, and only .zip also names
    // the file in its content type. .jpeg, a name with two dots and a name with no extension all
    // fall to octet-stream.
    const QList<Case> cases = {
        {"Notes.TXT", "text", "plain", "charset=us-ascii", "7bit", "inline", false, true},
        {"Photo.JPG", "image", "jpg", "", "x-uuencode", "inline", false, false},
        {"chart.gif", "image", "gif", "", "x-uuencode", "inline", false, false},
        {"Backup.ZIP", "application", "x-zip-compressed", "", "x-uuencode", "attachment", true, false},
        {"data.jpeg", "application", "octet-stream", "", "x-uuencode", "attachment", false, false},
        {"report.final.txt", "application", "octet-stream", "", "x-uuencode", "attachment", false, false},
        {"README", "application", "octet-stream", "", "x-uuencode", "attachment", false, false},
    };
    for (const auto &c : cases) {
        const QString p = file(c.title, "content");
        const MailPart part = attachmentPart(p, c.title);
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(part.entity.contentType, c.type);
        EXPECT_EQ(part.entity.subtype, c.subtype);
        EXPECT_EQ(part.entity.typeParameters, c.params);
        EXPECT_EQ(part.entity.name, c.nameParameter ? c.title : QString());
        EXPECT_EQ(part.entity.transferEncoding, c.encoding);
        EXPECT_EQ(part.entity.disposition, c.disposition);
        EXPECT_EQ(part.entity.fileName, c.title);
        EXPECT_EQ(part.isText, c.isText);
        EXPECT_EQ(part.content, QByteArray("content"));
    }
    // A file that does not exist throws runtime_error.
    EXPECT_THROW(attachmentPart(path("gone.txt"), "gone.txt"), std::runtime_error);
}

// The shop's own file, attached to send it (to the support line, say), is
// read through the database engine's own descriptor: the station keeps its
// locks on it. What is no file is named for what it is.
TEST_F(MailMessageTest, TheShopsOwnFileIsAttachedWhileTheStationKeepsItsLocks)
{
    const QString shop = path(QStringLiteral("hvdata.mdb"));
    dk::db::Database::create(shop)->exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    // The shared open holds the engine's lock on the file for as long as the station handle lives.
    auto station = dk::db::Database::open(shop, dk::db::Database::Mode::Shared);
    ASSERT_EQ(station->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
    const MailPart part = attachmentPart(shop, QStringLiteral("hvdata.mdb"));
    // An SQLite file begins with the 16 bytes of "SQLite format 3" and its terminating NUL, so the
    // attached content is the real database.
    EXPECT_TRUE(part.content.startsWith(QByteArray("SQLite format 3", 16)));
    // The lock is still held by this process after the file was read for the attachment.
    EXPECT_EQ(dk::test::engineLockHolder(shop), qint64(QCoreApplication::applicationPid()));
    try {
        // An empty name resolves to the test folder itself, so the error must say the path is a
        // folder.
        attachmentPart(path(QString()), QStringLiteral("folder"));
        ADD_FAILURE() << "a folder was attached";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QLatin1String("is a folder"))) << e.what();
    }
}

TEST_F(MailMessageTest, AttachmentsNameTheFileNeverItsFolders)
{
    // The .txt and .zip parts once carried the whole local path.
    for (const QString title : {"att.txt", "att.zip", "att.jpg", "att.dat"}) {
        const QString p = file(title, "content");
        // The name is given both bare and as the full path; the filename parameter must be the
        // bare name either way.
        for (const QString &given : {title, p}) {
            MailMessage m;
            m.entity.contentType = "multipart";
            m.entity.subtype = "mixed";
            m.entity.typeParameters = "boundary=b1";
            m.boundary = "b1";
            m.parts << attachmentPart(p, given);
            const QByteArray wire = m.toMime(QDateTime::currentDateTimeUtc());
            SCOPED_TRACE(given.toStdString());
            // The folder part of the path must appear nowhere in the message.
            EXPECT_FALSE(wire.contains(dir().toUtf8())) << wire.constData();
            const auto e = parseMime(wire);
            ASSERT_EQ(e.parts.size(), 1);
            EXPECT_EQ(headerParameter(e.parts[0].header("Content-Disposition"), "filename"), title);
        }
    }
}

TEST_F(MailMessageTest, PlainMessageCarriesItsBodyItself)
{
    MailMessage m;
    m.recipients = "support@halvorsten.example";
    // The line break in the subject would otherwise start a Bcc header of its own.
    m.subject = "Printer jam\r\nBcc: everyone@example.com";
    m.senderName = "Shop";
    m.senderAddress = "shop@example.com";
    m.bodyText = "Hello,\nthe press is down.";
    m.extraHeaders << "X-Mailer: Dizur";
    const auto e = parseMime(m.toMime(QDateTime(QDate(2007, 8, 27), QTime(14, 5, 9), Qt::UTC)));
    EXPECT_EQ(e.header("From"), QStringLiteral("Shop <shop@example.com>"));
    EXPECT_EQ(e.header("Subject"), QStringLiteral("Printer jam Bcc: everyone@example.com"));
    EXPECT_FALSE(e.headers.contains("bcc"));
    EXPECT_EQ(e.header("X-Mailer"), QStringLiteral("Dizur"));
    // The date is written in UTC from the given time, with offset +0000.
    EXPECT_EQ(e.header("Date"), QStringLiteral("27 Aug 2007 14:05:09 +0000"));
    EXPECT_TRUE(e.header("Content-Type").startsWith("text/plain"));
    EXPECT_EQ(e.header("Content-Transfer-Encoding"), QStringLiteral("7bit"));
    // Line feeds in the body are sent as CR LF.
    EXPECT_EQ(e.body, QByteArray("Hello,\r\nthe press is down."));
}

// A line break typed or pasted into a header value, CR LF, a lone CR or a
// lone LF alike, becomes a blank: no header line ends but with CR LF, and no
// text of a value starts a header of its own.
TEST_F(MailMessageTest, ALineBreakOfAnyKindInAHeaderValueBecomesABlank)
{
    for (const QString br : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(br == "\r\n" ? "CR LF" : br == "\r" ? "CR" : "LF");
        MailMessage m;
        m.senderName = "Shop" + br + "Bcc: a@x.test";
        m.senderAddress = "shop@x.test";
        m.senderLine = true;
        m.recipients = "support@halvorsten.example";
        m.subject = "Printer jam" + br + "Bcc: everyone@example.com";
        m.messageId = "1@x.test" + br + "Bcc: b@x.test";
        m.extraHeaders << "X-Mailer: Dizur" + br + "Bcc: c@x.test";
        m.bodyText = "Body";
        const QByteArray wire = m.toMime(QDateTime(QDate(2007, 8, 27), QTime(14, 5, 9), Qt::UTC));
        // The header section, up to and including the CR LF that ends its last line, leaving out
        // the blank line.
        const QByteArray head = wire.left(wire.indexOf("\r\n\r\n") + 2);
        // Every CR must be followed by LF and every LF preceded by CR, so line breaks typed into a
        // value cannot survive alone.
        for (qsizetype i = 0; i < head.size(); ++i) {
            if (head[i] == '\r')
                EXPECT_EQ(head.mid(i, 2), QByteArray("\r\n")) << "a CR that ends no line, at " << i << ": " << head.constData();
            if (head[i] == '\n')
                EXPECT_EQ(head.mid(i - 1, 2), QByteArray("\r\n")) << "a LF that ends no line, at " << i << ": " << head.constData();
        }
        const auto e = parseMime(wire);
        EXPECT_FALSE(e.headers.contains("bcc"));
        EXPECT_EQ(decodeWords(e.header("Subject")), QStringLiteral("Printer jam Bcc: everyone@example.com"));
        // The sender name, its line break now a blank, is sent in quotes before the address.
        EXPECT_EQ(decodeWords(e.header("From")), QStringLiteral("\"Shop Bcc: a@x.test\" <shop@x.test>"));
        EXPECT_EQ(e.header("Message-ID"), QStringLiteral("<1@x.test Bcc: b@x.test>"));
        EXPECT_EQ(e.header("X-Mailer"), QStringLiteral("Dizur Bcc: c@x.test"));
    }
}

TEST_F(MailMessageTest, TextThatIsNotPlainAsciiSurvives)
{
    MailMessage m;
    m.subject = QStringLiteral("Über café");
    m.bodyText = QStringLiteral("Grüße = 100%\ntrailing blank \nend");
    const QByteArray wire = m.toMime(QDateTime::currentDateTimeUtc());
    // No body line may exceed 78 characters once encoded.
    for (const QByteArray &line : wire.split('\n'))
        EXPECT_LE(line.size(), 78);
    const auto e = parseMime(wire);
    // A non-ASCII subject is sent as a single Base64 UTF-8 encoded word.
    EXPECT_EQ(e.header("Subject"), QStringLiteral("=?UTF-8?B?") + QStringLiteral("Über café").toUtf8().toBase64() + "?=");
    EXPECT_EQ(e.header("Content-Transfer-Encoding"), QStringLiteral("quoted-printable"));
    EXPECT_TRUE(e.header("Content-Type").contains("utf-8"));
    // Quoted-printable decoding returns the umlauts, the equals sign and the trailing blank
    // unchanged.
    EXPECT_EQ(QString::fromUtf8(e.body), QStringLiteral("Grüße = 100%\r\ntrailing blank \r\nend"));
}

// Every header line within 78 octets, every byte of the header section
// 7-bit, every encoded word at most 75 characters.
void expectFoldedAndEncoded(const QByteArray &wire)
{
    for (const QByteArray &line : headerLines(wire)) {
        // The CR is cut off before measuring, since headerLines may leave it on.
        EXPECT_LE(line.chopped(line.endsWith('\r') ? 1 : 0).size(), 78) << line.constData();
        for (char c : line)
            ASSERT_LT(static_cast<unsigned char>(c), 128) << line.constData();
    }
    // Matches an encoded word of the form =?charset?B?text?= or =?charset?Q?text?=.
    static const QRegularExpression word(QStringLiteral("=\\?[^?]+\\?[BQ]\\?[^?]*\\?="));
    auto it = word.globalMatch(QString::fromLatin1(wire));
    while (it.hasNext()) {
        const auto m = it.next();
        EXPECT_LE(m.capturedLength(), 75) << m.captured().toStdString();
    }
}

// Repeats the piece until it is long enough, then cuts it to the exact length, for example ab to 5
// gives ababa.
QString repeatedTo(const QString &piece, int length)
{
    QString s;
    while (s.size() < length)
        s += piece;
    return s.left(length);
}

TEST_F(MailMessageTest, LongAndNonAsciiHeadersAreFoldedAndEncoded)
{
    QStringList many;
    for (int i = 1; i <= 500; ++i)
        many << QStringLiteral("recipient%1@shop.example").arg(i);
    const struct {
        const char *what;
        QString senderName, recipients, subject;
    } cases[] = {
        {"300 characters of non-ASCII subject", "Shop", "a@x.test", repeatedTo(QStringLiteral("Prüfdruck für Müller "), 300)},
        {"500 recipients", "Shop", many.join(", "), "Many"},
        {"non-ASCII sender name with a comma", QStringLiteral("Jürgen Bäcker, Druckerei Öhringen"), "a@x.test", "Hi"},
        {"display names of recipients", "Shop",
         QStringLiteral("Zoë Ångström <zoe@x.test>, \"Doe, John\" <john@x.test>, ops@x.test"), "Hi"},
        {"2,000 characters of plain words", "Shop", "a@x.test", repeatedTo("press seven stops ", 2000).trimmed()},
        {"one plain word of 1,500 characters", "Shop", "a@x.test", QString(1500, 'x')},
        {"text that reads like an encoded word", "Shop", "a@x.test", "=?UTF-8?B?SGk=?= stays as typed"},
        {"a line break", "Shop", "a@x.test", "Printer jam\r\nBcc: everyone@example.com"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MailMessage m;
        m.senderName = c.senderName;
        m.senderAddress = "shop@x.test";
        m.senderLine = true;
        m.recipients = c.recipients;
        m.subject = c.subject;
        m.bodyText = "Body";
        // None of these cases holds an address fault, so each is accepted before being written.
        EXPECT_TRUE(m.addressFault().isEmpty()) << m.addressFault().toStdString();
        const QByteArray wire = m.toMime(QDateTime(QDate(2007, 8, 27), QTime(14, 5, 9), Qt::UTC));
        expectFoldedAndEncoded(wire);
        const auto e = parseMime(wire);
        // The subject decodes to the typed text, with any CR LF turned into one blank.
        EXPECT_EQ(decodeWords(e.header("Subject")), QString(c.subject).replace("\r\n", " "));
        EXPECT_EQ(decodeWords(e.header("From")), c.senderName + " <shop@x.test>");
        EXPECT_TRUE(decodeWords(e.header("Sender")).endsWith("<shop@x.test>"));
        EXPECT_EQ(e.body, QByteArray("Body"));
    }
    MailMessage m;
    m.recipients = many.join(", ");
    // All 500 addresses come back in the order typed.
    EXPECT_EQ(m.envelopeRecipients(), many);
    EXPECT_EQ(parseMime(m.toMime(QDateTime::currentDateTimeUtc())).header("To"), many.join(", "));
    m.recipients = QStringLiteral("Zoë Ångström <zoe@x.test>, \"Doe, John\" <john@x.test>, ops@x.test");
    // Display names are dropped, and the comma inside the quoted name does not split an address.
    EXPECT_EQ(m.envelopeRecipients(), QStringList({"zoe@x.test", "john@x.test", "ops@x.test"}));
    EXPECT_EQ(decodeWords(parseMime(m.toMime(QDateTime::currentDateTimeUtc())).header("To")),
              QStringLiteral("Zoë Ångström <zoe@x.test>, \"Doe, John\" <john@x.test>, ops@x.test"));
}

TEST_F(MailMessageTest, AttachmentNamesTravelInRfc2231Form)
{
    const QString names[] = {
        QStringLiteral("Überweisung März.txt"),
        QStringLiteral("Angebot Öhringen.zip"),
        QString(120, 'a') + ".dat",
        QStringLiteral("Prüfbogen ") + QString(100, QChar(0x00e9)) + ".jpg",
        QStringLiteral("odd \"name\" \\ ; x.dat"),
    };
    MailMessage m;
    m.entity.contentType = "multipart";
    m.entity.subtype = "mixed";
    m.entity.typeParameters = "boundary=b1";
    m.boundary = "b1";
    for (const QString &name : names)
        m.parts << attachmentPart(file(QStringLiteral("f%1").arg(m.parts.size()), "x"), name);
    const QByteArray wire = m.toMime(QDateTime::currentDateTimeUtc());
    const auto e = parseMime(wire);
    ASSERT_EQ(e.parts.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // Finds the first part boundary; its header lines must fit in 79 octets with the CR.
        const qsizetype start = wire.indexOf("\r\n--b1\r\n");
        for (const QByteArray &line : headerLines(wire.mid(wire.indexOf("--b1\r\n", start) + 6)))
            EXPECT_LE(line.size(), 79);
        EXPECT_EQ(headerParameter(e.parts[i].header("Content-Disposition"), "filename"), names[i]);
    }
    // The zip part names the file in its Content-Type as well as its disposition.
    EXPECT_EQ(headerParameter(e.parts[1].header("Content-Type"), "name"), names[1]);
    for (const QByteArray &line : wire.split('\n')) {
        EXPECT_LE(line.size(), 79) << line.constData();
        if (!line.startsWith("x")) {
            for (char c : line)
                ASSERT_LT(static_cast<unsigned char>(c), 128) << line.constData();
        }
    }
}

TEST(MailAddresses, RefusedBeforeAnythingIsSent)
{
    const struct {
        const char *what;
        QString sender, recipients;
        const char *said;   // empty: no fault
    } cases[] = {
        {"ordinary", "s@x.test", "Support <help@x.test>; ops@x.test, \"Doe, John\" <j@x.test>", ""},
        {"sender with a second command", "s@x.test>\r\nRCPT TO:<other@x.test", "a@x.test", "The sender address"},
        {"sender with a line feed", "s@x.test\nRSET", "a@x.test", "The sender address"},
        {"sender with a bracket", "s@x.test>", "a@x.test", "The sender address"},
        {"recipient with a second command", "s@x.test", "a@x.test>\r\nRCPT TO:<b@x.test", "The recipient"},
        {"recipient closing its bracket early", "s@x.test", "a@x.test> RCPT TO:<b@x.test", "The recipient"},
        {"recipient with an open bracket", "s@x.test", "ok@x.test, <a@x.test", "The recipient \"<a@x.test\""},
        {"two bracketed addresses", "s@x.test", "Name <a@x.test> <b@x.test>", "The recipient"},
        {"a line feed alone", "s@x.test", "a@x.test\nb@x.test", "The recipient"},
        {"an address of non-ASCII letters", "s@x.test", QStringLiteral("jürgen@x.test"), "is not an e-mail address"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MailMessage m;
        m.senderAddress = c.sender;
        m.recipients = c.recipients;
        const QString fault = m.addressFault();
        // An empty expected text means the addresses must be accepted.
        if (!*c.said) {
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
            continue;
        }
        EXPECT_TRUE(fault.startsWith(QString::fromUtf8(c.said)) || fault.contains(QString::fromUtf8(c.said))) << fault.toStdString();
        // The message is shown on one line, so a CR or LF from the address must not end up in it.
        EXPECT_FALSE(fault.contains('\r') || fault.contains('\n')) << "shown on one line";
    }
    // The SMTP client refuses such an address itself, before it connects.
    dk::shell::SmtpJob job;
    job.host = "127.0.0.1";
    job.port = 9;   // nothing listens there; a connection attempt would fail differently
    job.from = "s@x.test>\r\nRCPT TO:<other@x.test";
    job.recipients << "a@x.test";
    // sendSmtp checks the addresses itself and refuses them with 501 before any connection is
    // made.
    dk::shell::SmtpResult r = dk::shell::sendSmtp(job);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, 501);
    EXPECT_TRUE(r.message.startsWith("The address")) << r.message.toStdString();
    job.from = "s@x.test";
    job.recipients = QStringList{"a@x.test>\r\nRCPT TO:<b@x.test"};
    r = dk::shell::sendSmtp(job);
    EXPECT_EQ(r.code, 501);
    EXPECT_TRUE(r.message.startsWith("The address")) << r.message.toStdString();
}

TEST(QuotedPrintable, LongLinesAndSpecialBytes)
{
    // 200 equals signs' worth of a's force soft line breaks, and the equals sign, tab, CR LF, NUL
    // and 0xff bytes must all be encoded.
    const QByteArray data = QByteArray(200, 'a') + "=\t\r\n" + QByteArray("\x00\xff", 2);
    const QByteArray qp = quotedPrintable(data);
    for (const QByteArray &line : qp.split('\n'))
        EXPECT_LE(line.size(), 77);
    // Decoding must give back the exact bytes.
    EXPECT_EQ(dk::test::decodeQuotedPrintable(qp), data);
}

TEST(MailRecipients, AddressesAmongTheTypedText)
{
    MailMessage m;
    // The last piece, x, holds no @ and is dropped; semicolons and commas both separate
    // recipients.
    m.recipients = "Support <help@halvorsten.example>; ops@shop.example,  x";
    EXPECT_EQ(m.envelopeRecipients(), (QStringList{"help@halvorsten.example", "ops@shop.example"}));
    // The placeholder text holds no address, so no recipient is found.
    m.recipients = "< click here to enter recipients >";
    EXPECT_TRUE(m.envelopeRecipients().isEmpty());
}

} // namespace
