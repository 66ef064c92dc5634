// The record editor without widgets: checks, the save's order (row, DOS
// write-back, commit) and what a refusal or failure leaves behind.
#include "TestServices.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "shop/RecordEditor.h"

using namespace dk;
using shop::RecordEditor;
using shop::Values;

namespace {

// One DEPTS row, 01|Press|8, an editor over its three fields, and write-back hooks that record
// what they see in dosCalls and answer with dosAnswer.
class RecordEditorTest : public test::ServicesTest {
protected:
    std::unique_ptr<db::Database> db;
    // Edits table DEPTS keyed by DEPTID.
    RecordEditor editor{QStringLiteral("DEPTS"), QStringLiteral("DEPTID")};
    QStringList dosCalls;
    // What both write-back hooks return when they get the expected context; tests set it before a
    // save or remove.
    Outcome dosAnswer;

    void SetUp() override
    {
        ServicesTest::SetUp();
        db = db::Database::create(path(QStringLiteral("t.mdb")));
        db::TableDef t;
        t.name = QStringLiteral("DEPTS");
        // The 2-character DEPTID and the Integer HRS give the limits the check test hits: "023" is
        // too long, and 40000 lies outside -32768 to 32767.
        t.fields << db::FieldDef::text("DEPTID", 2) << db::FieldDef::text("DEPT", 24)
                 << db::FieldDef::of("HRS", db::FieldType::Integer);
        db->createTable(t);
        db->exec(QStringLiteral("INSERT INTO DEPTS (DEPTID, DEPT, HRS) VALUES ('01', 'Press', 8)"));
        editor.addField({QStringLiteral("DEPTID"), QStringLiteral("Dept ID")});
        editor.addField({QStringLiteral("DEPT"), QStringLiteral("Name")});
        editor.addField({QStringLiteral("HRS"), QStringLiteral("Hours")});
        // HRS is not required, so only Name and Dept ID can be refused as blank.
        editor.requiredFields = [] { return QStringList{QStringLiteral("DEPTID"), QStringLiteral("DEPT")}; };
        editor.duplicateText = [](const Values &r) { return QStringLiteral("Department %1 already exists.").arg(r.value("DEPTID")); };
        // The context comes with no connection; handedIn expects the editor to put its own in
        // before calling a hook.
        editor.writeBackContext = [this] { return dos::Context{dosFolder(), true, nullptr}; };
        // Reading DEPT from the table inside the hook shows whether the row was written before the
        // write-back ran.
        editor.writeDos = [this](const dos::Context &dos, const Values &typed, const Values &, bool &adding) {
            // What the write-back sees of the table: the row is already written.
            dosCalls << QStringLiteral("%1 %2 %3").arg(typed.value("DEPTID"), adding ? "adding" : "editing",
                                                        db->scalar("SELECT DEPT FROM DEPTS WHERE DEPTID = ?", {typed.value("DEPTID")}).toString());
            // A wrong context turns the answer into a failure, so a test expecting a refusal or
            // success notices it.
            return handedIn(dos) ? dosAnswer : Outcome::failed(51, QStringLiteral("not the context handed in"));
        };
        editor.deleteDos = [this](const dos::Context &dos, const Values &stored) {
            // The row count taken here shows whether the row was already deleted when the hook
            // ran: "delete 01 0" means it was.
            dosCalls << QStringLiteral("delete %1 %2").arg(stored.value("DEPTID")).arg(db->scalar("SELECT count(*) FROM DEPTS").toInt());
            return handedIn(dos) ? dosAnswer : Outcome::failed(51, QStringLiteral("not the context handed in"));
        };
        ASSERT_TRUE(editor.loadLayout(*db).ok());
    }
    QStringList rows() const
    {
        QStringList out;
        for (const auto &r : db->query(QStringLiteral("SELECT DEPTID, DEPT, HRS FROM DEPTS ORDER BY DEPTID")))
            out << r.text("DEPTID") + '|' + r.text("DEPT") + '|' + r.text("HRS");
        return out;
    }
    // rid is -1 for a new row and the row's rowid for an edit; a successful add puts the new rowid
    // there, and a refusal leaves it as it was.
    Outcome save(const Values &v, qint64 &rid) { return editor.save(*db, v, v, {}, rid, std::nullopt); }
    QString dosFolder() const { return path(QStringLiteral("dos")) + '/'; }
    // The owner's folder and mode, on the editor's connection (whose
    // transaction holds the row just written).
    bool handedIn(const dos::Context &dos) const { return dos.folder == dosFolder() && dos.compatible && dos.db == db.get(); }
};

TEST_F(RecordEditorTest, ChecksRefuseWithTheirMessagesBeforeAnythingIsWritten)
{
    struct Case { Values values; const char *message; };
    const Case cases[] = {
        {{{"DEPTID", "02"}, {"DEPT", " "}, {"HRS", "8"}}, "Name must not be blank."},
        {{{"DEPTID", "023"}, {"DEPT", "Bindery"}, {"HRS", "8"}}, "Dept ID \"023\" is too long: it can have at most 2 characters."},
        {{{"DEPTID", "02"}, {"DEPT", "Bindery"}, {"HRS", "eight"}}, "Hours must be a number (\"eight\" is not)."},
        {{{"DEPTID", "02"}, {"DEPT", "Bindery"}, {"HRS", "40000"}}, "Hours must be a whole number from -32768 to 32767."},
        {{{"DEPTID", "01"}, {"DEPT", "Bindery"}, {"HRS", "8"}}, "Department 01 already exists."},
    };
    for (const auto &c : cases) {
        qint64 rid = -1;
        const Outcome o = save(c.values, rid);
        EXPECT_TRUE(o.isRefused()) << c.message;
        EXPECT_EQ(o.message(), QString::fromUtf8(c.message));
        // A refused save leaves rid untouched.
        EXPECT_EQ(rid, -1);
    }
    // No check reached the write-back, and the table still holds only its first row.
    EXPECT_TRUE(dosCalls.isEmpty());
    EXPECT_EQ(rows(), QStringList{"01|Press|8"});
}

TEST_F(RecordEditorTest, TheWriteBackRunsAfterTheRowAndItsRefusalOrFailureRollsTheRowBack)
{
    const qint64 pressRid = db->scalar("SELECT rowid FROM DEPTS WHERE DEPTID = '01'").toLongLong();
    // A refusal and a failure from the write-back are each tried on an edit and then on an add.
    for (const Outcome &answer : {Outcome::refused(QStringLiteral("Too long for Dept.dat")), Outcome::failed(70, QStringLiteral("Permission denied"))}) {
        dosCalls.clear();
        dosAnswer = answer;
        qint64 rid = pressRid;
        const Outcome o = save({{"DEPTID", "01"}, {"DEPT", "Offset press"}, {"HRS", "8"}}, rid);
        EXPECT_EQ(o.kind(), answer.kind());
        EXPECT_EQ(editor.failedAt(), RecordEditor::Step::Dos);
        // The hook already sees the edited name, so the row was written inside the save before the
        // write-back.
        EXPECT_EQ(dosCalls, QStringList{"01 editing Offset press"}) << "the row was written before the write-back";
        // The write-back's answer undid that row: the old name is back.
        EXPECT_EQ(rows(), QStringList{"01|Press|8"}) << "and rolled back after it";

        rid = -1;
        // An add rolled back the same way gives no rowid and no new row.
        EXPECT_EQ(save({{"DEPTID", "02"}, {"DEPT", "Bindery"}, {"HRS", "7"}}, rid).kind(), answer.kind());
        EXPECT_EQ(rid, -1);
        EXPECT_EQ(rows(), QStringList{"01|Press|8"});
    }

    dosAnswer = Outcome::done();
    qint64 rid = -1;
    EXPECT_TRUE(save({{"DEPTID", "02"}, {"DEPT", "Bindery"}, {"HRS", "7"}}, rid).ok());
    EXPECT_GT(rid, 0);
    EXPECT_EQ(rows(), (QStringList{"01|Press|8", "02|Bindery|7"}));
    // A successful save clears the step a previous save failed at.
    EXPECT_EQ(editor.failedAt(), RecordEditor::Step::None);
}

TEST_F(RecordEditorTest, ARemoveTheWriteBackRefusesKeepsTheRow)
{
    const qint64 rid = db->scalar("SELECT rowid FROM DEPTS WHERE DEPTID = '01'").toLongLong();
    dosAnswer = Outcome::failed(75, QStringLiteral("Path/File access error"));
    EXPECT_TRUE(editor.remove(*db, rid, {{"DEPTID", "01"}}, std::nullopt).isFailed());
    // The row was already gone when the hook ran, yet the failure brought it back.
    EXPECT_EQ(dosCalls, QStringList{"delete 01 0"});
    EXPECT_EQ(rows(), QStringList{"01|Press|8"});

    dosAnswer = Outcome::done();
    EXPECT_TRUE(editor.remove(*db, rid, {{"DEPTID", "01"}}, std::nullopt).ok());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(RecordEditorTest, OutsideCompatibleModeThereIsNoWriteBackAndTheTableStillRefuses)
{
    // A trigger makes the table itself refuse DEPTID 02, so the failure comes from writing the
    // row, not from the write-back.
    db->exec("CREATE TRIGGER no_bindery BEFORE INSERT ON DEPTS WHEN NEW.DEPTID = '02' "
             "BEGIN SELECT RAISE(ABORT, 'no bindery'); END");
    // Stand-alone mode, and an owner that hands in no DOS context at all.
    const std::function<dos::Context()> contexts[] = {[this] { return dos::Context{dosFolder(), false, nullptr}; }, nullptr};
    for (const auto &context : contexts) {
        editor.writeBackContext = context;
        qint64 rid = -1;
        const Outcome o = save({{"DEPTID", "02"}, {"DEPT", "Bindery"}, {"HRS", "7"}}, rid);
        EXPECT_TRUE(o.isFailed());
        EXPECT_TRUE(o.errorDescription().contains("no bindery")) << o.message().toStdString();
        EXPECT_EQ(editor.failedAt(), RecordEditor::Step::Row);

        rid = -1;
        // Adding 03 fills rid, and the next save edits that same row rather than adding another.
        ASSERT_TRUE(save({{"DEPTID", "03"}, {"DEPT", "Mailing"}, {"HRS", "6"}}, rid).ok());
        EXPECT_TRUE(save({{"DEPTID", "03"}, {"DEPT", "Mail room"}, {"HRS", "6"}}, rid).ok());
        EXPECT_EQ(rows(), (QStringList{"01|Press|8", "03|Mail room|6"}));
        EXPECT_TRUE(editor.remove(*db, rid, {{"DEPTID", "03"}}, std::nullopt).ok());
        EXPECT_EQ(rows(), QStringList{"01|Press|8"});
    }
    // In neither mode did a save or remove call the write-back hooks.
    EXPECT_TRUE(dosCalls.isEmpty());
}

} // namespace
