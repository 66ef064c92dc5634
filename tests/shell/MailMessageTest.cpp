// The parts a file becomes and the message's wire form.
#include "MimeReader.h"
#include "TestServices.h"

#include "shell/MailMessage.h"

#include <QFile>

using namespace dk::shell;
using dk::test::parseMime;

namespace {

class MailMessageTest : public dk::test::ServicesTest {
protected:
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
        QString disposition;   // %1 is the path, %2 the title
        bool isText;
    };
    const QList<Case> cases = {
        {"Notes.TXT", "text", "plain", "charset=us-ascii", "7bit", "inline; filename=\"%1\"", true},
        {"Photo.JPG", "image", "jpg", "", "x-uuencode", "inline; filename=\"%2\"", false},
        {"chart.gif", "image", "gif", "", "x-uuencode", "inline; filename=\"%2\"", false},
        {"Backup.ZIP", "application", "x-zip-compressed", "name=\"%1\"", "x-uuencode", "attachment; filename=\"%2\"", false},
        {"data.jpeg", "application", "octet-stream", "", "x-uuencode", "attachment; filename=\"%2\"", false},
        {"report.final.txt", "application", "octet-stream", "", "x-uuencode", "attachment; filename=\"%2\"", false},
        {"README", "application", "octet-stream", "", "x-uuencode", "attachment; filename=\"%2\"", false},
    };
    for (const auto &c : cases) {
        const QString p = file(c.title, "content");
        const MailPart part = attachmentPart(p, c.title);
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(part.entity.contentType, c.type);
        EXPECT_EQ(part.entity.subtype, c.subtype);
        EXPECT_EQ(part.entity.typeParameters, QString(c.params).replace("%1", p));
        EXPECT_EQ(part.entity.transferEncoding, c.encoding);
        EXPECT_EQ(part.entity.disposition, QString(c.disposition).replace("%1", p).replace("%2", c.title));
        EXPECT_EQ(part.isText, c.isText);
        EXPECT_EQ(part.content, QByteArray("content"));
    }
    EXPECT_THROW(attachmentPart(path("gone.txt"), "gone.txt"), std::runtime_error);
}

TEST_F(MailMessageTest, PlainMessageCarriesItsBodyItself)
{
    MailMessage m;
    m.recipients = "support@halvorsten.example";
    m.subject = "Printer jam\r\nBcc: everyone@example.com";
    m.sender = "Shop <shop@example.com>";
    m.bodyText = "Hello,\nthe press is down.";
    m.extraHeaders << "X-Mailer: Dizur";
    const auto e = parseMime(m.toMime(QDateTime(QDate(2007, 8, 27), QTime(14, 5, 9), Qt::UTC)));
    EXPECT_EQ(e.header("Subject"), QStringLiteral("Printer jam Bcc: everyone@example.com"));
    EXPECT_FALSE(e.headers.contains("bcc"));
    EXPECT_EQ(e.header("X-Mailer"), QStringLiteral("Dizur"));
    EXPECT_EQ(e.header("Date"), QStringLiteral("27 Aug 2007 14:05:09 +0000"));
    EXPECT_TRUE(e.header("Content-Type").startsWith("text/plain"));
    EXPECT_EQ(e.header("Content-Transfer-Encoding"), QStringLiteral("7bit"));
    EXPECT_EQ(e.body, QByteArray("Hello,\r\nthe press is down."));
}

TEST_F(MailMessageTest, TextThatIsNotPlainAsciiSurvives)
{
    MailMessage m;
    m.subject = QStringLiteral("Über café");
    m.bodyText = QStringLiteral("Grüße = 100%\ntrailing blank \nend");
    const QByteArray wire = m.toMime(QDateTime::currentDateTimeUtc());
    for (const QByteArray &line : wire.split('\n'))
        EXPECT_LE(line.size(), 78);
    const auto e = parseMime(wire);
    EXPECT_EQ(e.header("Subject"), QStringLiteral("=?UTF-8?B?") + QStringLiteral("Über café").toUtf8().toBase64() + "?=");
    EXPECT_EQ(e.header("Content-Transfer-Encoding"), QStringLiteral("quoted-printable"));
    EXPECT_TRUE(e.header("Content-Type").contains("utf-8"));
    EXPECT_EQ(QString::fromUtf8(e.body), QStringLiteral("Grüße = 100%\r\ntrailing blank \r\nend"));
}

TEST(QuotedPrintable, LongLinesAndSpecialBytes)
{
    const QByteArray data = QByteArray(200, 'a') + "=\t\r\n" + QByteArray("\x00\xff", 2);
    const QByteArray qp = quotedPrintable(data);
    for (const QByteArray &line : qp.split('\n'))
        EXPECT_LE(line.size(), 77);
    EXPECT_EQ(dk::test::decodeQuotedPrintable(qp), data);
}

TEST(MailRecipients, AddressesAmongTheTypedText)
{
    MailMessage m;
    m.recipients = "Support <help@halvorsten.example>; ops@shop.example,  x";
    EXPECT_EQ(m.envelopeRecipients(), (QStringList{"help@halvorsten.example", "ops@shop.example"}));
    m.recipients = "< click here to enter recipients >";
    EXPECT_TRUE(m.envelopeRecipients().isEmpty());
}

} // namespace
