/*
 * Sends one mail message through libcurl's SMTP client, either blocking the caller in sendSmtp or
 * through SmtpSender on a worker thread. sendSmtp checks the envelope addresses and sets up a curl
 * handle: a read callback streams the message from an Upload cursor, and a progress callback polls
 * a shared cancel flag. It then turns the transfer's outcome into an SmtpResult. SmtpSender::start
 * runs sendSmtp on a QThread and shares the cancel flag and the result with it through shared
 * pointers. The thread's finished signal, queued to the sender's thread, reaches finished(), which
 * joins and deletes the thread before emitting done or asyncError; m_thread stays set from start
 * until then, so only one send runs at a time.
 */
#include "SmtpSender.h"
#include "MailAddresses.h"
#include "MailHeaders.h"

#include "platform/MemoryRunOut.h"
#include "platform/ThreadRefused.h"

#include <QThread>
#include <cerrno>
#include <curl/curl.h>
#include <cstring>
#include <mutex>

namespace dk::shell {

namespace {

// Read cursor over the message: offset counts the bytes already handed to curl, from 0 up to the
// data's size.
struct Upload {
    const QByteArray *data;
    qsizetype offset = 0;
};

// Copies at most size*count bytes from the offset on and advances the offset; a return of 0 at the
// end tells curl the upload is complete. For example, a 10000-byte message with 4096 bytes of room
// goes out as 4096, 4096, 1808, then 0.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(u->data->size() - u->offset);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, u->data->constData() + u->offset, n);
    u->offset += qsizetype(n);
    return n;
}

// A nonzero return makes curl abort the transfer; a null flag never cancels, and the four byte
// counts are ignored.
int checkCancel(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic<bool> *>(user);
    return cancel && cancel->load() ? 1 : 0;
}

// Global curl setup runs once per process under call_once, before any handle is made, whether the
// send is started from sendSmtp or from start.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

SmtpResult sendSmtp(const SmtpJob &job, const std::atomic<bool> *cancel)
{
    initCurl();
    SmtpResult result;
    if (job.recipients.isEmpty()) {
        // 501 is the SMTP reply code for a parameter syntax error; it is returned without any
        // connection being made.
        result.code = 501;
        result.message = QStringLiteral("No valid recipient address was given.");
        return result;
    }
    // A line break or an angle bracket would end the command and let the
    // rest be read as another one: such an address is never handed on.
    const QStringList addresses = QStringList(job.recipients) << job.from;
    for (const QString &address : addresses) {
        if (!isSafeEnvelopeAddress(address)) {
            result.code = 501;
            result.message = QStringLiteral("The address \"%1\" cannot be used: it holds a line break, a control character or an "
                                            "angle bracket.")
                                 .arg(withoutLineBreaks(address));
            return result;
        }
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        // With no handle, the code is curl's own error number and the message is its text for that
        // number.
        result.code = CURLE_FAILED_INIT;
        result.message = QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT));
        return result;
    }
    // curl writes its detailed error text here; the buffer is zeroed so an empty first byte means
    // it wrote none.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(job.host).arg(job.port).toUtf8();
    const QByteArray from = '<' + job.from.toUtf8() + '>';
    const QByteArray user = job.user.toUtf8();
    const QByteArray password = job.password.toUtf8();
    // The recipient list is handed to curl by pointer and is freed only after the transfer has
    // ended.
    curl_slist *rcpt = nullptr;
    for (const QString &r : job.recipients)
        rcpt = curl_slist_append(rcpt, ('<' + r.toUtf8() + '>').constData());
    // The cursor points into job.message, so the job must outlive curl_easy_perform; it starts at
    // offset 0.
    Upload upload{&job.message};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Only the smtp scheme is allowed, whatever the host text would make of the URL.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(job.message.size()));
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(job.user.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    if (!job.user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Curl then uses no signals for its timeouts, since this may run on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(job.timeoutSeconds));
    // Progress reporting must be on, or the cancel callback is never called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);

    const CURLcode rc = curl_easy_perform(curl);
    long reply = 0;
    // The last reply code the server sent, 0 when no reply came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    if (rc == CURLE_OK) {
        result.ok = true;
        return result;
    }
    // A server refusal reports its reply code, for example 550; otherwise the curl error number is
    // used, for example a failed connect with reply 0.
    result.code = reply >= 400 ? int(reply) : int(rc);
    result.message = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(rc));
    return result;
}

SmtpSender::SmtpSender(QObject *parent) : QObject(parent)
{
}

// The cancel flag makes curl abort; waiting before the delete lets the thread end first, and the
// queued call to finished is dropped along with this object.
SmtpSender::~SmtpSender()
{
    if (m_thread) {
        m_cancel->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

bool SmtpSender::start(const SmtpJob &job)
{
    // A second job is refused, not queued, while one is under way.
    if (m_thread)
        return false;
    initCurl();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<SmtpResult>();
    // The job is copied into the thread's lambda and cancel and result are shared with it, so the
    // thread owns everything it reads even after the caller's job is gone.
    QThread *thread = QThread::create([job, cancel, result]() noexcept {
        // Nothing the send meets ends the thread with an exception (which
        // would end the process): it is told as the send's failure.
        try {
            *result = sendSmtp(job, cancel.get());
        } catch (...) {
            result->ok = false;
            result->code = MemoryRunOut::kNumber;
            result->message.clear();
        }
    });
    m_thread = thread;
    m_cancel = cancel;
    // Queued to this object's thread, so finished() and its signals run there and read the result
    // the worker wrote.
    connect(thread, &QThread::finished, this, [this, result] { finished(*result); }, Qt::QueuedConnection);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        // The system gave it no thread: the send fails in words that say so.
        const ThreadRefused e(QStringLiteral("sending the mail message"), EAGAIN);
        result->code = e.number();
        result->message = e.description();
        // No finished signal will come for a thread that never ran, so finished() is called queued
        // instead; it also deletes the thread object.
        QMetaObject::invokeMethod(this, [this, result] { finished(*result); }, Qt::QueuedConnection);
    }
    return true;
}

void SmtpSender::finished(const SmtpResult &result)
{
    if (m_thread) {
        // The thread is joined before it is deleted, so the worker has surely returned before its
        // QThread goes.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    if (result.ok) {
        emit done();
        return;
    }
    // Memory run out on the send's thread is put in words here, where the
    // memory the send held is free again.
    if (result.code == MemoryRunOut::kNumber && result.message.isEmpty())
        emit asyncError(result.code, MemoryRunOut(QStringLiteral("sending the mail message")).description());
    else
        emit asyncError(result.code, result.message);
}

} // namespace dk::shell
