#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace dk::test {

// A small SMTP server on 127.0.0.1 for tests: speaks plain ESMTP (no
// STARTTLS, no login), records what it was told and keeps each message.
class SmtpStub : public QObject {
public:
    SmtpStub();
    quint16 port() const { return m_server.serverPort(); }

    // The reply to RCPT TO; "250 OK" unless a test wants a refusal.
    QByteArray rcptReply = "250 OK";

    QStringList commands;        // every command line received, in order
    QStringList mailFrom;
    QStringList rcptTo;
    QList<QByteArray> messages;  // the DATA of each message, dots unstuffed
    int sessionsClosed = 0;

private:
    void accept();

    QTcpServer m_server;
};

} // namespace dk::test
