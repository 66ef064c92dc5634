/*
 * Builds the hosted technical-support e-mail view and sends its message over SMTP. A banner at the
 * top alternates between a scrolling one-line sentence and a two-line sentence. Below it, a
 * splitter holds the To and Subject boxes with grey placeholder text, the body and the attachment
 * list. attachFile and detachSelected keep m_message.parts in step with the list rows. sendMail
 * copies m_message, adds the boxes, the body and the sender settings, and starts the SmtpSender,
 * whose done or asyncError signal ends the wait cursor in sent or failed. Toolbar actions read
 * from the layout file pass their names to emailCommand.
 */
#include "EmailView.h"

#include "MarqueeLabel.h"
#include "ShellActions.h"
#include "SmtpSender.h"
#include "viewkit/FailureBox.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/ViewRegistry.h"

#include "database/Messages.h"
#include "viewkit/WidgetUtils.h"
#include "platform/Outcome.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dk::shell {

namespace {

const QString kRecipientsPlaceholder = QStringLiteral("< click here to enter recipients >");
const QString kSubjectPlaceholder = QStringLiteral("< click here to enter the subject >");

// Only the Text role changes, so grey placeholder text and black typed text share the rest of the
// palette.
void setTextColour(QLineEdit *box, const QColor &colour)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, colour);
    box->setPalette(pal);
}

} // namespace

EmailView::EmailView(QWidget *parent) : viewkit::HostedView(parent)
{
    setObjectName(QStringLiteral("frmEmail"));

    pnlTech = new QWidget(this);
    lblTech = new MarqueeLabel(pnlTech);
    auto *techLayout = new QVBoxLayout(pnlTech);
    techLayout->setContentsMargins(0, 0, 0, 0);
    techLayout->addWidget(lblTech);
    pnlTech->setFixedHeight(37);
    connect(lblTech, &MarqueeLabel::cycleEnded, this, &EmailView::showTwoLineBanner);

    pnlHeader = new QWidget(this);
    lblHeader = new QLabel(QStringLiteral("To:\n\nSubject:"), pnlHeader);
    lblHeader->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblHeader->setFrameShape(QFrame::Box);
    lblHeader->setAutoFillBackground(true);
    lblHeader->setStyleSheet(QStringLiteral("background-color: grey; color: white; font-weight: bold; padding: 2px;"));
    shpEdit = new QFrame(pnlHeader);
    shpEdit->setFrameShape(QFrame::Box);
    shpEdit->setStyleSheet(QStringLiteral("color: lightgrey;"));
    shpEdit->hide();
    txtMailTo = new QLineEdit(pnlHeader);
    txtSubject = new QLineEdit(pnlHeader);
    for (QLineEdit *box : {txtMailTo, txtSubject}) {
        box->setFrame(false);
        box->installEventFilter(this);
        // Both boxes start out holding their placeholder as real text, in grey; the focus handlers
        // tell it from typed text by comparing it with placeholder().
        box->setText(placeholder(box));
        setTextColour(box, QColor(128, 128, 128));
    }
    txtMailTo->setObjectName(QStringLiteral("txtMailTo"));
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    imgWeb = new QLabel(pnlHeader);
    imgWeb->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    imgWeb->setFixedSize(32, 32);
    auto *header = new QGridLayout(pnlHeader);
    header->addWidget(lblHeader, 0, 0, 2, 1);
    header->addWidget(txtMailTo, 0, 1);
    header->addWidget(txtSubject, 1, 1);
    header->addWidget(imgWeb, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    header->setColumnStretch(1, 1);

    txtBody = new QPlainTextEdit(this);
    txtBody->setObjectName(QStringLiteral("txtBody"));
    txtBody->setFrameShape(QFrame::NoFrame);
    txtBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    lvAttachments = new QTreeWidget(this);
    lvAttachments->setObjectName(QStringLiteral("lvAttachments"));
    lvAttachments->setColumnCount(1);
    lvAttachments->setHeaderLabels({QStringLiteral("File Name")});
    lvAttachments->setRootIsDecorated(false);
    lvAttachments->header()->setStretchLastSection(false);
    lvAttachments->installEventFilter(this);
    setListViewExStyle(lvAttachments, true, false, false, false);
    // Clicking any attachment enables the toolbar's Detach action through detachEnabled.
    connect(lvAttachments, &QTreeWidget::itemClicked, this, [this] { emit detachEnabled(); });

    splMain = new QSplitter(Qt::Vertical, this);
    splMain->addWidget(pnlHeader);
    splMain->addWidget(txtBody);
    splMain->addWidget(lvAttachments);
    splMain->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTech);
    layout->addWidget(splMain, 1);

    timMarquee = new QTimer(this);
    timMarquee->setInterval(5000);
    // After 5 seconds of the two-line banner, the timer brings back the one-line banner, which
    // also stops it.
    connect(timMarquee, &QTimer::timeout, this, &EmailView::showOneLineBanner);

    Mail = new SmtpSender(this);
    connect(Mail, &SmtpSender::done, this, &EmailView::sent);
    connect(Mail, &SmtpSender::asyncError, this, &EmailView::failed);

    showMarquee(1);
    // Sender name, sender address and server are read once here, so changing those settings
    // affects only views opened afterwards; port, user and password are read at each send.
    m_senderName = settings().get(QStringLiteral("Dravick/EMail/SenderName"), QStringLiteral("Dravick"));
    m_senderAddress = settings().get(QStringLiteral("Dravick/EMail/SenderAddress"), QStringLiteral("dravick@localhost"));
    m_mailServer = settings().get(QStringLiteral("Dravick/EMail/Server"), QStringLiteral("localhost"));
}

EmailView::~EmailView()
{
    // Restores the cursor if the view goes away while a send is still waiting.
    endHourglass();
}

QString EmailView::placeholder(const QLineEdit *box) const
{
    return box == txtMailTo ? kRecipientsPlaceholder : kSubjectPlaceholder;
}

bool EmailView::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == txtMailTo || watched == txtSubject) {
        auto *box = static_cast<QLineEdit *>(watched);
        if (e->type() == QEvent::FocusIn)
            boxFocusIn(box);
        else if (e->type() == QEvent::FocusOut)
            boxFocusOut(box);
    } else if (watched == lvAttachments) {
        if (e->type() == QEvent::FocusIn && lvAttachments->topLevelItemCount() > 0)
            emit detachEnabled();
        else if (e->type() == QEvent::Resize)
            lvAttachments->setColumnWidth(0, int(lvAttachments->width() * 0.965));
    }
    return viewkit::HostedView::eventFilter(watched, e);
}

void EmailView::boxFocusIn(QLineEdit *box)
{
    // The light frame is drawn one pixel outside the box on every side and kept beneath it,
    // marking the box being edited.
    shpEdit->setGeometry(box->geometry().adjusted(-1, -1, 1, 1));
    shpEdit->stackUnder(box);
    shpEdit->show();
    setTextColour(box, Qt::black);
    // A box holding its placeholder is emptied for typing; one holding real text has it selected
    // so that typing replaces it.
    if (box->text().trimmed() == placeholder(box))
        box->clear();
    else
        box->selectAll();
}

void EmailView::boxFocusOut(QLineEdit *box)
{
    shpEdit->hide();
    // A box left blank, or holding only spaces, gets its grey placeholder back.
    if (box->text().trimmed().isEmpty()) {
        setTextColour(box, QColor(128, 128, 128));
        box->setText(placeholder(box));
    }
}

void EmailView::showMarquee(int state)
{
    m_marqueeState = state;
    // State 1 shows the one-line sentence with delay 60 and mode 1 and waits for cycleEnded; any
    // other state shows the two-line sentence with delay 250 and mode 3 and starts the 5-second
    // timer. Only 1 and 3 are passed in.
    if (state == 1) {
        lblTech->setText(oneLineSupportSentence());
        lblTech->setDelay(60);
        lblTech->setMode(1);
    } else {
        lblTech->setText(supportSentence());
        lblTech->setDelay(250);
        timMarquee->start();
        lblTech->setMode(3);
    }
}

void EmailView::showTwoLineBanner()
{
    // Ignored outside state 1, so a cycle that ends while the two-line banner shows does not
    // restart the timer.
    if (m_marqueeState == 1)
        showMarquee(3);
}

void EmailView::showOneLineBanner()
{
    timMarquee->stop();
    showMarquee(1);
}

bool EmailView::attachFile(const QString &path, const QString &title)
{
    MailPart part;
    try {
        // When building the part throws, nothing changes: no part, no list row, and the message
        // stays as it was.
        part = attachmentPart(path, title);
    } catch (const std::exception &e) {
        prompter().message(QStringLiteral("Unable to attach %1:\n%2").arg(path, QString::fromStdString(e.what())), programTitle(),
                           help::mainWindow(), Prompter::Icon::Warning);
        return false;
    }
    // The first attachment turns the message into multipart/mixed. The boundary is a random number
    // below 10^11 followed by "_boundary", and it is written both into the content-type parameters
    // and into boundary; later attachments keep it.
    if (!m_message.isMultipart()) {
        const quint64 n = QRandomGenerator::global()->bounded(Q_UINT64_C(100000000000));
        m_message.entity.contentType = QStringLiteral("multipart");
        m_message.entity.subtype = QStringLiteral("mixed");
        m_message.entity.typeParameters = QStringLiteral("boundary=%1_boundary").arg(n);
        m_message.boundary = QStringLiteral("%1_boundary").arg(n);
    }
    // Part i and list row i describe the same file, which detachSelected relies on when it removes
    // by row index.
    m_message.parts << part;
    auto *line = new QTreeWidgetItem(lvAttachments);
    line->setText(0, path);
    return true;
}

void EmailView::detachSelected()
{
    QTreeWidgetItem *line = lvAttachments->currentItem();
    if (!line)
        return;
    const int at = lvAttachments->indexOfTopLevelItem(line);
    if (at >= 0 && at < m_message.parts.size())
        m_message.parts.removeAt(at);
    delete line;
}

void EmailView::fillMainToolBar(QToolBar *bar)
{
    QList<viewkit::BandEntry> bands;
    const Outcome read = viewkit::readToolbarLayout(viewkit::ToolbarLayout::layoutPath(QStringLiteral("email.tb")), &bands);
    if (!read) {
        // The failure is shown, and the toolbar stays without the e-mail tools.
        viewkit::showFailure(read, viewkit::FailureKind::Error, help::mainWindow());
        return;
    }
    // Only the first band of the layout is used.
    for (const viewkit::ToolEntry &t : bands.first().tools) {
        QAction *a = viewkit::addLayoutTool(bar, t);
        const QString name = t.name;
        // The name is captured by value, so each action sends its own tool name to emailCommand.
        connect(a, &QAction::triggered, this, [name] { emailCommand(name); });
        // Detach waits until an attachment is chosen.
        if (name == QLatin1String("DETACH")) {
            a->setEnabled(false);
            connect(this, &EmailView::detachEnabled, a, [a] { a->setEnabled(true); });
        }
    }
}

void EmailView::sendMail()
{
    // While a job is running, a further SEND is dropped, not queued.
    if (Mail->busy())
        return;
    // Each SEND sends the message as it stands: the attachments so far and
    // the boxes as they read now.
    MailMessage msg = m_message;
    msg.recipients = txtMailTo->text();
    msg.subject = txtSubject->text();
    msg.senderName = m_senderName;
    msg.senderAddress = m_senderAddress;
    msg.senderLine = true;
    msg.extraHeaders << QStringLiteral("X-Mailer: Dizur");
    // An address that would end an SMTP command early is refused before
    // anything is sent.
    if (const QString fault = msg.addressFault(); !fault.isEmpty()) {
        prompter().message(fault, programTitle(), help::mainWindow(), Prompter::Icon::Warning, Prompter::Buttons::Ok, this);
        return;
    }
    const QDateTime now = clock().now();
    // The fields are joined without zero padding, so month 1 day 12 and month 11 day 2 give the
    // same digits; the last field is whole seconds since midnight.
    msg.messageId = QStringLiteral("%1%2%3%4_DizurMail")
                        .arg(now.date().year())
                        .arg(now.date().month())
                        .arg(now.date().day())
                        .arg(now.time().msecsSinceStartOfDay() / 1000);
    const QString body = txtBody->toPlainText();
    // With attachments, a non-empty body goes into the copy as its first, text part, ahead of the
    // files; otherwise the body becomes the plain message text. m_message itself is untouched, so
    // the list rows still match its parts.
    if (!msg.parts.isEmpty() && !body.isEmpty()) {
        MailPart part;
        part.content = body.toUtf8();
        part.isText = true;
        msg.parts.insert(0, part);
    } else {
        msg.bodyText = body;
    }
    m_lastSent = msg;

    SmtpJob job;
    job.host = m_mailServer;
    job.port = settings().get(QStringLiteral("Dravick/EMail/Port"), QStringLiteral("25")).toInt();
    job.from = m_senderAddress;
    job.recipients = msg.envelopeRecipients();
    job.message = msg.toMime(now);
    job.user = settings().peek(QStringLiteral("Dravick/EMail/User"));
    job.password = settings().peek(QStringLiteral("Dravick/EMail/Password"));

    // The flag keeps the override cursor pushed at most once, so a single endHourglass always
    // restores it.
    if (!m_hourglass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_hourglass = true;
    }
    // 2 marks a send in progress; sent and failed both leave the state at 3.
    m_sendState = 2;
    Mail->start(job);
}

void EmailView::sent()
{
    endHourglass();
    // Connected, sent and closed in one run of the mail client.
    if (m_sendState == 2)
        m_sendState = 1;
    // Traced from 2, the first test gives 1 and this one gives 3, so a send started by sendMail
    // ends at 3; a state already at 1 also becomes 3.
    if (m_sendState == 1)
        m_sendState = 3;
}

void EmailView::failed(int code, const QString &description)
{
    endHourglass();
    m_sendState = 3;
    // The code and description are wrapped in Error for its text, which is shown after a fixed
    // lead line.
    viewkit::showFailure(QStringLiteral("While sending e-mail, an error occured:\n\n") + Error(code, description).text(),
                         viewkit::FailureKind::Error, help::mainWindow(), this);
}

void EmailView::endHourglass()
{
    if (m_hourglass) {
        QApplication::restoreOverrideCursor();
        m_hourglass = false;
    }
}

void registerEmailView()
{
    // Registers the view under the key "TECH" with its caption; the factory makes a new parentless
    // view on each call.
    viewkit::ViewRegistry::instance().addView({QStringLiteral("TECH"), QStringLiteral("Technical Support"), -1, [] { return new EmailView; }});
}

} // namespace dk::shell
