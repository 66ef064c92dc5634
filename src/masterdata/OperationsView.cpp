/*
 * Maintains the operations of one department at a time. A strip above the record picks the
 * department from its own record source, m_depts, and the kit's record source is then narrowed to
 * the OPN rows with that DEPTID. loadDepartments rereads the list and calls showDepartment, which
 * moveDepartment and findDepartment also reach; each of these shows the first operation and
 * returns focus to the id box. Saving adds the shown department and the combined operation code to
 * the row, checks that the department is still on file, writes the OPN row and then the standard
 * through OpsStore. The unbound Std field is refilled from OpsStore on every row change.
 */
#include "OperationsView.h"

#include "shop/masterdata/OpsStore.h"

#include "database/ProgramState.h"
#include "database/RecordKeys.h"
#include "platform/text/Numbers.h"
#include "shop/EntryText.h"
#include "shop/masterdata/DosHooks.h"
#include "viewkit/NavigationBar.h"
#include "viewkit/Notices.h"
#include "viewkit/ProgramStores.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;
using shop::Values;

namespace {
const QString kDept = QStringLiteral("DEPTID");
const QString kOpn = QStringLiteral("OPN");
const QString kDesc = QStringLiteral("DESC");
const QString kPercent = QStringLiteral("PERCENT");
const QString kStd = QStringLiteral("STD");
const QString kOpCode = QStringLiteral("OpCode");
} // namespace

// m_depts is a second record source, for the departments, built on the kit's shared connection.
OperationsView::OperationsView(QWidget *parent)
    : MaintenanceView(QStringLiteral("OPN"), kOpn, 19, parent), m_depts(viewkit::sharedConnection())
{
    setObjectName(QStringLiteral("frmOps"));
    setFrameShadowOffset(4);

    QFrame *strip = filterPanel();
    auto *h = new QHBoxLayout(strip);
    h->setContentsMargins(12, 6, 8, 6);
    h->setSpacing(6);
    auto *idCaption = new QLabel(QStringLiteral("Dept &ID:"), strip);
    idCaption->setProperty("role", QStringLiteral("caption"));
    m_txtDeptID = new QLineEdit(strip);
    m_txtDeptID->setObjectName(QStringLiteral("txtDeptID"));
    // At most two characters can be typed; findDepartment still matches shorter ids, such as "3"
    // for 03.
    m_txtDeptID->setMaxLength(2);
    m_txtDeptID->setFixedSize(40, 22);
    idCaption->setBuddy(m_txtDeptID);
    auto *nameCaption = new QLabel(QStringLiteral("&Name:"), strip);
    nameCaption->setProperty("role", QStringLiteral("caption"));
    m_lblName = new QLabel(strip);
    m_lblName->setObjectName(QStringLiteral("lblName"));
    m_lblName->setProperty("role", QStringLiteral("display"));
    m_lblName->setFixedSize(170, 22);
    nameCaption->setBuddy(m_lblName);
    m_data2 = new NavigationBar(NavigationBar::Kind::MovesOnly, strip);
    m_data2->setObjectName(QStringLiteral("Data2"));
    h->addWidget(idCaption);
    h->addWidget(m_txtDeptID);
    h->addSpacing(8);
    h->addWidget(nameCaption);
    h->addWidget(m_lblName);
    h->addStretch(1);
    h->addWidget(m_data2);
    // These buttons move among departments, not operations; when the list is empty, moveDepartment
    // returns at once, so Last's index of -1 is never used.
    connect(m_data2, &NavigationBar::clicked, this, [this](int position) {
        const int n = m_depts.count();
        switch (position) {
        case NavigationBar::First: moveDepartment(0); break;
        case NavigationBar::Previous: moveDepartment(m_depts.index() - 1); break;
        case NavigationBar::Next: moveDepartment(m_depts.index() + 1); break;
        case NavigationBar::Last: moveDepartment(n - 1); break;
        default: break;
        }
    });

    addField(kOpn, QStringLiteral("OpCode"), QStringLiteral("&Op Code:"), 3, 0, 0, 1, 44);
    addField(kDesc, QStringLiteral("Desc"), QStringLiteral("O&peration:"), 30, 1, 0, 2, 240);
    addField(kPercent, QStringLiteral("PctCost"), QStringLiteral("% &Cost:"), 8, 2, 0, 1, 60, true);
    // Std is not a column of OPN: it is left unbound, read in currentRowChanged and written in
    // writeRow through OpsStore.
    Field &std = addField(kStd, QStringLiteral("Std"), QStringLiteral("&Std:"), 8, 2, 1, 1, 70, true);
    std.bound = false;
    std.type = db::FieldType::Single;
    fieldGrid()->addWidget(actionButtons(), 3, 1, 1, 3, Qt::AlignRight);
    nameRecordsBy(QStringLiteral("operation"), kDesc);

    finishSetup();
    // Runs after finishSetup with no id to keep, so the first department is shown.
    loadDepartments(QString());
}

QString OperationsView::currentDeptId() const
{
    // This is empty when there is no current department, for example when none is on file.
    return m_depts.hasCurrent() ? m_depts.current().text(kDept) : QString();
}

QString OperationsView::currentDeptName() const
{
    return m_depts.hasCurrent() ? m_depts.current().text(QStringLiteral("DEPT")) : QString();
}

void OperationsView::loadDepartments(const QString &keepId)
{
    // A database error leaves an empty list; the warning appears only while the view is visible,
    // so a failure during construction is silent.
    try {
        db::Database &db = sharedDatabase();
        m_depts.setSource(OpsStore::departmentsSql());
        m_depts.requery(db);
    } catch (const db::DbError &e) {
        m_depts.clearRows();
        if (isVisible())
            warn(Outcome::failed(e), this);
    }
    // Index 0 is the fallback: a blank keepId, or one no longer on file, shows the first
    // department. If several rows match, the last one wins.
    int index = 0;
    for (int i = 0; i < m_depts.count(); ++i)
        if (!keepId.isEmpty() && m_depts.row(i).text(kDept) == keepId)
            index = i;
    // This runs on an empty list too, so the strip and the operations are cleared.
    showDepartment(index);
}

void OperationsView::showDepartment(int index)
{
    m_depts.setIndex(index);
    if (!m_depts.hasCurrent()) {
        m_txtDeptID->clear();
        m_lblName->clear();
        clearRecordSource();
    } else {
        m_txtDeptID->setText(currentDeptId());
        m_lblName->setText(currentDeptName());
        // Operations are keyed by OPN and limited to rows whose DEPTID equals the id shown.
        setRecordTable({kOpn}, QStringLiteral("DEPTID = ?"), {currentDeptId()});
    }
    // Both branches requery and show the first row, so when there is no department, no operation
    // is shown.
    requery();
    showFirstRow();
    focusDeptBox();
}

void OperationsView::moveDepartment(int index)
{
    if (m_depts.isEmpty())
        return;
    // When the current edit cannot be left, the department stays and the box is reset to its id,
    // undoing what was typed.
    if (!leaveEdit()) {
        m_txtDeptID->setText(currentDeptId());
        return;
    }
    // qBound keeps the index in range; for example, with 5 departments, Next from index 4 asks for
    // 5 and shows index 4 again.
    showDepartment(qBound(0, index, int(m_depts.count()) - 1));
}

void OperationsView::findDepartment()
{
    const QString typed = m_txtDeptID->text().trimmed();
    if (typed.isEmpty())
        return;
    // The department whose id is the one typed, in any form a store may
    // hold it in ("3" finds 03); a text that is no id finds none.
    const QStringList wanted = text::keyForms(typed, recordKey::Department.width);
    int found = -1;
    // The first match ends the loop, and ids are compared without regard to case.
    for (int i = 0; i < m_depts.count() && found < 0; ++i)
        if (wanted.contains(m_depts.row(i).text(kDept), Qt::CaseInsensitive))
            found = i;
    if (found < 0) {
        // Told, never put back in silence: the department shown stays, and
        // the number typed stays in the box, selected, to be typed again.
        warn(QStringLiteral("Department %1 is not on file.").arg(wanted.value(0)), this);
        focusDeptBox();
        return;
    }
    // moveDepartment may still refuse the move if the current edit cannot be left.
    moveDepartment(found);
    focusDeptBox();
}

void OperationsView::focusDeptBox()
{
    // Focus moves only while browsing, so an add or an edit keeps its record field focused.
    if (mode() != Mode::Browse)
        return;
    m_txtDeptID->setFocus();
    m_txtDeptID->selectAll();
}

void OperationsView::afterHosted()
{
    focusDeptBox();
}

void OperationsView::reentered()
{
    // The list is reread only while browsing, and the shown department is kept by its id.
    if (mode() == Mode::Browse)
        loadDepartments(currentDeptId());
}

bool OperationsView::memberKey(QObject *watched, QKeyEvent *e)
{
    // Return or Enter in the id box looks up the department and is consumed; every other key or
    // widget is left to the kit.
    if (watched != m_txtDeptID || (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter))
        return false;
    findDepartment();
    return true;
}

QStringList OperationsView::requiredFields() const
{
    return {kOpn, kDesc}; // a blank % Cost is stored as 0
}

Values OperationsView::rowValues(const Values &typed) const
{
    Values row = typed;
    if (row.value(kPercent).trimmed().isEmpty())
        row[kPercent] = QStringLiteral("0");
    // The department comes from the strip, not from the typed values, so every row is saved under
    // the department shown.
    row[kDept] = currentDeptId();
    // The code is the department id in keyForm at the department key width, followed by the
    // operation number as it stands in the row.
    row[kOpCode] = text::keyForm(currentDeptId(), recordKey::Department.width) + row.value(kOpn);
    return row;
}

QStringList OperationsView::uniqueKey() const
{
    // Uniqueness is per department, so the same operation number may exist in two departments.
    return {kDept, kOpn};
}

QString OperationsView::duplicateText(const Values &row) const
{
    return QStringLiteral("Operation %1 already exists in department %2.").arg(row.value(kOpn), row.value(kDept));
}

QString OperationsView::validateRow(const Values &row)
{
    // Std is unbound, so it is checked here; any text that entryNumber cannot read is refused.
    if (!shop::entryNumber(row.value(kStd)))
        return QStringLiteral("Std must be a number (the units per hour).");
    return {};
}

Outcome OperationsView::writeDos(const dos::Context &dos, const Values &typed, const Values &stored, bool &)
{
    // adding is not used here: the writer gets the shown department id and both sets of values.
    return writeOpnToDos(dos, currentDeptId(), typed, stored);
}

Outcome OperationsView::deleteDos(const dos::Context &dos, const Values &stored)
{
    return deleteOpnFromDos(dos, currentDeptId(), stored);
}

Outcome OperationsView::writeRow(db::Database &db, const Values &row, bool isNew, qint64 &rid)
{
    // The operation rests on its department: one another station removed
    // meanwhile takes no operation.
    if (const Outcome o = departmentStillOnFile(db, row.value(kDept)); !o.ok())
        return o;
    if (const Outcome o = MaintenanceView::writeRow(db, row, isNew, rid); !o.ok())
        return o;
    // The standard is written only after the OPN row was written; value_or(0.0) stores 0 if Std
    // cannot be read as a number.
    OpsStore(db).writeStandard(row.value(kDept), row.value(kOpn), shop::entryNumber(row.value(kStd)).value_or(0.0));
    return Outcome::done();
}

void OperationsView::currentRowChanged()
{
    const Field *std = field(kStd);
    if (!std)
        return;
    // There are three cases. A current row outside adding shows its stored standard, or 0 if none
    // is stored. Browsing with no row shows a blank. Any other case, such as adding, shows 0.
    QString text = QStringLiteral("0");
    if (mode() != Mode::Adding && source().hasCurrent()) {
        try {
            db::Database &db = sharedDatabase();
            if (const auto std = OpsStore(db).standard(currentDeptId(), source().current().text(kOpn)))
                text = shop::plainNumber(*std);
        } catch (const db::DbError &e) {
            warn(QStringLiteral("Error retrieving standards for this operation.\n\n%1-%2").arg(e.number()).arg(e.description()), this);
            // On a read error, both boxes keep their earlier text.
            return;
        }
    } else if (mode() == Mode::Browse) {
        text.clear();
    }
    // The display and the edit box get the same text, so an edit starts from the stored standard.
    std->display->setText(text);
    std->edit->setText(text);
}

bool OperationsView::canAdd()
{
    // Adding needs a department to be shown; when none is on file, the user is sent to the
    // Departments view.
    if (m_depts.hasCurrent())
        return true;
    warn(QStringLiteral("There is no department to add an operation to. Enter the department in the Departments view first."), this);
    return false;
}

} // namespace dk::masterdata
