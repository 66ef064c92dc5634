/*
 * Runs a loopback SMTP server on a port the system picks, answering each connection line by line.
 * It records commands, senders, recipients and message bodies into its public lists. Each
 * connection gets its own buffer, body and in-data flag, shared only with that connection's
 * readyRead handler.
 */
#include "SmtpStub.h"

#include <QTcpSocket>

namespace dk::test {

SmtpStub::SmtpStub()
{
    // Port 0 lets the system choose a free port, which port() reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &SmtpStub::accept);
}

void SmtpStub::accept()
{
    // Takes every pending connection, since one newConnection signal may stand for more than one.
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        auto data = std::make_shared<QByteArray>();
        auto inData = std::make_shared<bool>(false);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::disconnected, this, [this] { ++sessionsClosed; });
        connect(s, &QTcpSocket::readyRead, this, [this, s, buffer, data, inData] {
            *buffer += s->readAll();
            // Only complete CRLF-ended lines are handled; a partial line waits in the buffer for
            // the next read.
            for (qsizetype end = buffer->indexOf("\r\n"); end >= 0; end = buffer->indexOf("\r\n")) {
                const QByteArray line = buffer->left(end);
                buffer->remove(0, end + 2);
                if (*inData) {
                    if (line == ".") {
                        *inData = false;
                        messages << *data;
                        data->clear();
                        s->write("250 OK queued\r\n");
                    } else {
                        *data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
                    }
                    continue;
                }
                commands << QString::fromUtf8(line);
                // The verb is the first four characters, compared in upper case, so "ehlo" matches
                // too.
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "EHLO")
                    s->write("250-stub.local\r\n250-8BITMIME\r\n250 SIZE 10000000\r\n");
                else if (verb == "HELO" || verb == "RSET" || verb == "NOOP")
                    s->write("250 OK\r\n");
                else if (verb == "MAIL") {
                    // mid(10) skips "MAIL FROM:", keeping the rest as sent; mid(8) below does the
                    // same for "RCPT TO:".
                    mailFrom << QString::fromUtf8(line.mid(10));
                    s->write("250 OK\r\n");
                } else if (verb == "RCPT") {
                    rcptTo << QString::fromUtf8(line.mid(8));
                    s->write(rcptReply + "\r\n");
                } else if (verb == "DATA") {
                    *inData = true;
                    s->write("354 End data with <CR><LF>.<CR><LF>\r\n");
                } else if (verb == "QUIT") {
                    s->write("221 Bye\r\n");
                    s->disconnectFromHost();
                } else {
                    s->write("502 Command not implemented\r\n");
                }
            }
        });
        // The greeting is sent as soon as a client connects, before it writes anything.
        s->write("220 stub.local ESMTP\r\n");
    }
}

} // namespace dk::test
