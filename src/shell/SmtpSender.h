#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class QThread;

namespace dk::shell {

// One message to hand to an SMTP server.
struct SmtpJob {
    QString host;
    int port = 25;
    QString from;              // envelope sender address
    QStringList recipients;    // envelope recipient addresses
    QByteArray message;        // the message in its wire form
    QString user;              // empty: no login
    QString password;          // never logged or shown
    int timeoutSeconds = 300;
};

struct SmtpResult {
    bool ok = false;
    int code = 0;              // the server's reply code when it refused, else the transfer's error number
    QString message;
};

// Sends the message with libcurl's SMTP client, blocking the calling thread.
// STARTTLS is used whenever the server offers it, and required when a login
// is given so that the password never travels in the clear. `cancel`, when
// set, aborts the transfer.
SmtpResult sendSmtp(const SmtpJob &job, const std::atomic<bool> *cancel = nullptr);

// Sends one message at a time on a worker thread and reports on the thread
// that owns the sender. Destroying a sender aborts a send under way.
class SmtpSender : public QObject {
    Q_OBJECT
public:
    explicit SmtpSender(QObject *parent = nullptr);
    ~SmtpSender() override;

    bool busy() const { return m_thread != nullptr; }
    // Starts sending; false (and nothing started) while a send is under way.
    bool start(const SmtpJob &job);

signals:
    void done();
    void asyncError(int code, const QString &message);

private:
    void finished(const SmtpResult &result);

    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

} // namespace dk::shell
