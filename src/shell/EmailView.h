#pragma once

#include "viewkit/HostedView.h"
#include "MailMessage.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTimer;
class QTreeWidget;

namespace dk::shell {

class MarqueeLabel;
class SmtpSender;

// The technical-support e-mail view (list-bar key "TECH", title "Technical
// Support"): recipients, subject, body text and attached files, sent to the
// mail server of the settings "Dravick/EMail/...". The main window's e-mail
// band calls sendMail and attachFile (see emailCommand).
class EmailView : public viewkit::HostedView {
    Q_OBJECT
public:
    explicit EmailView(QWidget *parent = nullptr);
    ~EmailView() override;

    // Adds the file as a part of the message and a line of the attachment
    // list. The first attachment makes the message multipart/mixed with a new
    // boundary. A file that cannot be read is not attached; the user is told.
    bool attachFile(const QString &path, const QString &title);
    // Takes the chosen attachment off the message and the list.
    void detachSelected();
    // Fills the message from the boxes and starts sending it; the outcome
    // comes later (a failure as a message box). Ignored while a send is under way.
    void sendMail();

    // 0 before the first send, 2 connecting, 1 sending, 3 finished.
    int sendState() const { return m_sendState; }
    // 1 while the banner runs the one-line text, 3 while it shows two lines.
    int marqueeState() const { return m_marqueeState; }
    const MailMessage &message() const { return m_message; }
    // The message as the last SEND built it.
    const MailMessage &lastSent() const { return m_lastSent; }

    // The "EMail" band of the main toolbar, from the layout file "email.tb"
    // in the program folder; its tools go to emailCommand.
    void fillMainToolBar(QToolBar *bar) override;

    QWidget *pnlTech = nullptr;
    MarqueeLabel *lblTech = nullptr;
    QSplitter *splMain = nullptr;
    QWidget *pnlHeader = nullptr;
    QLabel *lblHeader = nullptr;
    QLineEdit *txtMailTo = nullptr;
    QLineEdit *txtSubject = nullptr;
    QLabel *imgWeb = nullptr;
    QFrame *shpEdit = nullptr;
    QPlainTextEdit *txtBody = nullptr;
    QTreeWidget *lvAttachments = nullptr;
    QTimer *timMarquee = nullptr;

public slots:
    // At the end of a cycle of the one-line text the banner shows its two
    // lines; the banner timer's tick brings the one line back.
    void showTwoLineBanner();
    void showOneLineBanner();

signals:
    // The "Detach" tool of the main toolbar's "EMail" band may be enabled.
    void detachEnabled();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void boxFocusIn(QLineEdit *box);
    void boxFocusOut(QLineEdit *box);
    QString placeholder(const QLineEdit *box) const;
    void showMarquee(int state);
    void sent();
    void failed(int code, const QString &description);
    void endHourglass();

    MailMessage m_message;
    MailMessage m_lastSent;
    SmtpSender *Mail = nullptr;
    int m_sendState = 0;
    int m_marqueeState = 1;
    QString m_senderName;
    QString m_senderAddress;
    QString m_mailServer;
    bool m_hourglass = false;
};

// Registers the view under the list-bar key "TECH".
void registerEmailView();

} // namespace dk::shell
