/*
 * Shows the about dialog, one at a time: open builds it on first use and reshows it afterwards.
 * Because the dialog deletes itself on close, the QPointer g_about goes null, and the next open
 * builds it again. The constructor lays out a title, the splash picture with a notice over its
 * bottom edge, the product name and version, the licensee from program state, OK and System Info
 * buttons and a legal notice. It then fixes the size and centres the window. System Info starts
 * the program whose path was looked up at construction; a failed start is written to the error
 * log.
 */
#include "AboutBox.h"

#include "GradientTitle.h"
#include "viewkit/Pictures.h"
#include "ShellState.h"
#include "Splash.h"
#include "Version.h"
#include "database/ErrorLog.h"
#include "database/ProgramState.h"
#include "viewkit/WidgetUtils.h"
#include "platform/Services.h"
#include "platform/launcher/Launcher.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk::shell {

namespace {
QPointer<AboutBox> g_about;
const QColor Brown(128, 64, 0);
} // namespace

AboutBox::AboutBox(QWidget *owner) : HelpedDialog(HelpPlace::topic(12), owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString caption = QStringLiteral("A B O U T  T A M B E R L U N D  D R A V I C K");
    setWindowTitle(caption);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(new GradientTitle(caption, this));

    auto *body = new QHBoxLayout;
    body->setContentsMargins(10, 6, 10, 0);
    layout->addLayout(body);

    auto *pnlImage = new QLabel(this);
    pnlImage->setObjectName(QStringLiteral("pnlImage"));
    // The picture is scaled to 260 pixels wide and the label is fixed to that size, so the notice
    // can be placed in the picture's own pixel coordinates.
    const QPixmap pic = viewkit::pictures::splash().scaledToWidth(260, Qt::SmoothTransformation);
    pnlImage->setPixmap(pic);
    pnlImage->setFixedSize(pic.size());
    pnlImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *copyright = new QLabel(makerNotice(), pnlImage);
    copyright->setObjectName(QStringLiteral("lblCopyright"));
    copyright->setAlignment(Qt::AlignCenter);
    copyright->setWordWrap(true);
    copyright->setStyleSheet(QStringLiteral("color: #f0d8b0; background: transparent;"));
    // The notice sits 4 pixels in from each side, within the picture's bottom 36 pixels: for a
    // 260-wide picture that is x=4, width 252, height 32.
    copyright->setGeometry(4, pic.height() - 36, pic.width() - 8, 32);
    body->addWidget(pnlImage, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    body->addLayout(right);
    auto *nameRow = new QHBoxLayout;
    auto *label1 = new QLabel(QStringLiteral("Dravick"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont f1(QStringLiteral("Arial"), 12);
    f1.setBold(true);
    f1.setItalic(true);
    label1->setFont(f1);
    label1->setStyleSheet(QStringLiteral("color: #804000;"));
    auto *label2 = new QLabel(QStringLiteral("TM"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    QFont f2(QStringLiteral("Arial"), 6);
    f2.setBold(true);
    f2.setItalic(true);
    label2->setFont(f2);
    label2->setAlignment(Qt::AlignTop);
    nameRow->addStretch();
    nameRow->addWidget(label1);
    nameRow->addWidget(label2, 0, Qt::AlignTop);
    nameRow->addStretch();
    right->addLayout(nameRow);

    auto *version = new QLabel(programVersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    right->addWidget(version);

    auto *group = new QGroupBox(QStringLiteral("This product is licensed to:"), this);
    auto *gl = new QVBoxLayout(group);
    auto *company = new QLabel(group);
    company->setObjectName(QStringLiteral("lblCompany"));
    company->setAlignment(Qt::AlignCenter);
    company->setWordWrap(true);
    gl->addWidget(company);
    right->addWidget(group);
    right->addStretch();

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    m_sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    m_sysInfo->setToolTip(QStringLiteral("System Information Window"));
    right->addWidget(m_ok);
    right->addWidget(m_sysInfo);

    auto *disclaimer = new QLabel(legalNotice(), this);
    disclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    disclaimer->setWordWrap(true);
    QFont fd = disclaimer->font();
    fd.setPointSizeF(fd.pointSizeF() * 0.85);
    disclaimer->setFont(fd);
    disclaimer->setContentsMargins(10, 4, 10, 0);
    layout->addWidget(disclaimer);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::close);
    connect(m_sysInfo, &QPushButton::clicked, this, &AboutBox::startSysInfo);

    adjustSize();
    // Width is at least 520 whatever the contents ask for, and the size can't change afterwards.
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
    centerWindow(this);
    playGreeting();
    m_sysInfoPath = dk::shell::sysInfoPath();
    // An empty path disables the button, so startSysInfo is reached only with a found path.
    if (m_sysInfoPath.isEmpty())
        m_sysInfo->setEnabled(false);
    company->setText(state().company);
}

AboutBox *AboutBox::open(QWidget *owner)
{
    // An existing dialog is raised instead of a second one being made; owner matters only when the
    // dialog is created.
    if (!g_about)
        g_about = new AboutBox(owner);
    g_about->show();
    g_about->raise();
    g_about->activateWindow();
    return g_about;
}

AboutBox *AboutBox::current()
{
    // Null when no about dialog is open.
    return g_about.data();
}

void AboutBox::startSysInfo()
{
    // A failed start is logged under code 53 with the launcher's message, or "File not found" when
    // the message is empty; nothing is shown to the user.
    const Outcome started = launcher().start(m_sysInfoPath, {});
    if (!started)
        writeErrorLog(state().errorLog, 53, started.message().isEmpty() ? QStringLiteral("File not found") : started.message(),
                      QStringLiteral("frmAbout.StartSysInfo"));
}

} // namespace dk::shell
