// Toolbar layout files: what the shipped layout holds, the pictures its
// tools show, how a checked group behaves under clicks, and the layouts that
// are refused.
#include "TestServices.h"

#include "viewkit/ToolPictures.h"
#include "viewkit/ToolbarLayout.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace dk;
using namespace dk::viewkit;

namespace {

class ToolbarLayoutTest : public test::ServicesTest {
protected:
    // Writes the JSON bytes into a file named `name` in the test's own folder and returns its full
    // path. It uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros only work in
    // functions returning void.
    QString write(const QString &name, const QByteArray &json)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
        return f.fileName();
    }
};

TEST_F(ToolbarLayoutTest, ShippedJobListingLayoutHasItsToolsAtTheirPositions)
{
    ToolbarLayout bar;
    // loadLayout returns an empty string on success and a readable error message otherwise, so
    // comparing with QString() both checks success and prints the reason on failure.
    ASSERT_EQ(bar.loadLayout(QStringLiteral(DK_APP_DIR "WIPList.tb")), QString());
    ASSERT_EQ(bar.bandCount(), 1);
    const QStringList names{QStringLiteral("PREVIEW"), QStringLiteral("PRINTER"), QStringLiteral("RUN"),
                            QStringLiteral("SETUP"),   QStringLiteral("BYJOB"),   QStringLiteral("BYCUST")};
    // Positions 0 to 5 of band 0 hold the six tools in this order, and each name comes back
    // upper-case.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(bar.toolName(i), names[i]) << i;
    // isChecked takes either a position or a tool name. PREVIEW and PRINTER at 0 and 1 form one
    // group, and BYCUST at 5 is checked in another.
    EXPECT_TRUE(bar.isChecked(0));
    EXPECT_FALSE(bar.isChecked(1));
    EXPECT_TRUE(bar.isChecked(QStringLiteral("BYCUST")));
    // Looking up "run" in lower case still finds the RUN tool, whose caption is "Run".
    EXPECT_EQ(bar.tool(QStringLiteral("run"))->text(), QStringLiteral("Run"));
    EXPECT_FALSE(bar.tool(QStringLiteral("PREVIEW"))->icon().isNull());

    // A hidden tool takes the separator before it along.
    auto visibleSeparators = [&] {
        int n = 0;
        for (QAction *a : bar.band(0)->actions())
            n += a->isSeparator() && a->isVisible();
        return n;
    };
    // Band 0 shows two separators before BYJOB is hidden and one after, so the separator goes
    // along with the tool.
    EXPECT_EQ(visibleSeparators(), 2);
    bar.setToolVisible(QStringLiteral("BYJOB"), false);
    EXPECT_EQ(visibleSeparators(), 1);
    // Hiding a tool keeps its position: BYJOB is still found at 4.
    EXPECT_EQ(bar.toolName(4), QStringLiteral("BYJOB"));
}

TEST_F(ToolbarLayoutTest, ThePivotsToolsHavePicturesAndThePrintingToolReadsPrinterEverywhere)
{
    ToolbarLayout pivot;
    ASSERT_EQ(pivot.loadLayout(QStringLiteral(DK_APP_DIR "Pivot.tb")), QString());
    // Each of these tools must exist in the Pivot layout and carry a non-null icon.
    for (const char *name : {"PREVIEW", "PRINT", "SETUP", "OPEN", "SAVE", "REFRESH"}) {
        QAction *a = pivot.tool(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_FALSE(a->icon().isNull()) << name;
    }
    EXPECT_EQ(pivot.tool(QStringLiteral("PRINT"))->text(), QStringLiteral("Printer"));

    // Every .tb file shipped in the application folder is checked.
    const QStringList layouts = QDir(QStringLiteral(DK_APP_DIR)).entryList({QStringLiteral("*.tb")}, QDir::Files);
    // Requiring at least ten files keeps an empty or wrong folder from passing the loop with
    // nothing checked.
    ASSERT_GE(layouts.size(), 10);
    for (const QString &file : layouts) {
        ToolbarLayout bar;
        ASSERT_EQ(bar.loadLayout(QStringLiteral(DK_APP_DIR) + file), QString()) << file.toStdString();
        for (int band = 0; band < bar.bandCount(); ++band)
            for (QAction *a : bar.band(band)->actions()) {
                // Any caption beginning with "Print" must be exactly "Printer", so captions such
                // as "Print" are caught. Separators have empty text and are skipped.
                if (a->text().startsWith(QLatin1String("Print"))) {
                    EXPECT_EQ(a->text(), QStringLiteral("Printer")) << file.toStdString();
                }
            }
    }
}

// A tool whose layout names a picture shows one, as its neighbours do:
// something is drawn on the button, which is not left blank.
TEST_F(ToolbarLayoutTest, EveryToolOfTheShippedLayoutsShowsThePictureItsLayoutNames)
{
    // Renders the icon at 24x24 and returns true at the first pixel with non-zero alpha. A null
    // icon gives an empty image, so the loops never run and it counts as blank.
    auto drawn = [](const QIcon &icon) {
        const QImage image = icon.pixmap(24, 24).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    QStringList blank;
    for (const QString &file : QDir(QStringLiteral(DK_APP_DIR)).entryList({QStringLiteral("*.tb")}, QDir::Files)) {
        QList<BandEntry> bands;
        // Reads each layout straight into BandEntry records with readToolbarLayout, without
        // building a toolbar, so a tool's picture name can be turned into its icon through
        // toolPicture.
        ASSERT_TRUE(readToolbarLayout(QStringLiteral(DK_APP_DIR) + file, &bands).ok()) << file.toStdString();
        for (const BandEntry &band : bands)
            for (const ToolEntry &tool : band.tools)
                if (!tool.picture.isEmpty() && !drawn(toolPicture(tool.picture)))
                    blank << file + QLatin1Char(':') + tool.name;
    }
    // Comparing the joined list with "" makes a failure print every blank tool as "file:tool"
    // instead of a bare count.
    EXPECT_EQ(blank.join(QStringLiteral(", ")).toStdString(), "");
}

TEST_F(ToolbarLayoutTest, CheckedGroupActsAsAPairAndReportsChanges)
{
    ToolbarLayout bar;
    ASSERT_EQ(bar.loadLayout(QStringLiteral(DK_APP_DIR "WIPList.tb")), QString());
    // The toolbar is shown so its QToolButtons exist on screen and can take real mouse clicks.
    bar.show();
    // The spy records each toolClicked emission with its tool name and a second boolean argument.
    QSignalSpy clicks(&bar, &ToolbarLayout::toolClicked);

    // A click on the real button of the checked PREVIEW leaves it checked.
    auto *previewButton = qobject_cast<QToolButton *>(bar.band(0)->widgetForAction(bar.tool(QStringLiteral("PREVIEW"))));
    ASSERT_NE(previewButton, nullptr);
    // Clicking the already checked member of a group leaves it checked and the other member
    // unchecked.
    QTest::mouseClick(previewButton, Qt::LeftButton);
    EXPECT_TRUE(bar.isChecked(0));
    EXPECT_FALSE(bar.isChecked(1));

    auto *printerButton = qobject_cast<QToolButton *>(bar.band(0)->widgetForAction(bar.tool(QStringLiteral("PRINTER"))));
    // Clicking PRINTER moves the check from position 0 to position 1.
    QTest::mouseClick(printerButton, Qt::LeftButton);
    EXPECT_FALSE(bar.isChecked(0));
    EXPECT_TRUE(bar.isChecked(1));
    // The other group is untouched.
    EXPECT_TRUE(bar.isChecked(5));

    bar.click(QStringLiteral("RUN"));
    // There are three emissions: two from mouse clicks and one from click(), so a programmatic
    // click reports like a real one. The second argument is false for PREVIEW, whose state stayed
    // the same, and true for PRINTER, whose state changed.
    ASSERT_EQ(clicks.size(), 3);
    EXPECT_EQ(clicks[0].value(0).toString(), QStringLiteral("PREVIEW"));
    EXPECT_FALSE(clicks[0].value(1).toBool());
    EXPECT_EQ(clicks[1].value(0).toString(), QStringLiteral("PRINTER"));
    EXPECT_TRUE(clicks[1].value(1).toBool());
    EXPECT_EQ(clicks[2].value(0).toString(), QStringLiteral("RUN"));

    // Set by position, both may end up unchecked.
    bar.setChecked(1, false);
    // setChecked by position skips the keep-one-checked rule that mouse clicks obey within the
    // group.
    EXPECT_FALSE(bar.isChecked(0));
    EXPECT_FALSE(bar.isChecked(1));
}

TEST_F(ToolbarLayoutTest, PositionsGiveTheOrderAndMayLeaveGaps)
{
    // Tools are listed out of order. Band B's tool gives no position and is expected at 0. The
    // lower-case names come back upper-case.
    const QString file = write(QStringLiteral("Gaps.tb"), R"({"format": "dravick-toolbar/1", "bands": [
        {"name": "A", "tools": [{"name": "second", "position": 3}, {"name": "first", "position": 0, "checkable": true}]},
        {"name": "B", "tools": [{"name": "other"}]}]})");
    ToolbarLayout bar;
    ASSERT_EQ(bar.loadLayout(file), QString());
    EXPECT_EQ(bar.bandCount(), 2);
    EXPECT_EQ(bar.toolName(0), QStringLiteral("FIRST"));
    // No tool claims position 1, so toolAt returns null for the gap.
    EXPECT_EQ(bar.toolAt(1), nullptr);
    EXPECT_EQ(bar.toolName(3), QStringLiteral("SECOND"));
    // The second argument picks the band, so this is position 0 of band B.
    EXPECT_EQ(bar.toolName(0, 1), QStringLiteral("OTHER"));
    // A lone check tool toggles on each click.
    bar.click(QStringLiteral("FIRST"));
    EXPECT_TRUE(bar.isChecked(0));
    bar.click(QStringLiteral("FIRST"));
    EXPECT_FALSE(bar.isChecked(0));
}

TEST_F(ToolbarLayoutTest, UnreadableLayoutsAreRefusedWithTheirReasonAndLeaveTheToolbarEmpty)
{
    // Each bad layout is paired with a phrase its error must contain. One case repeats a name as
    // "A" and "a", which is refused because names are compared without regard to case.
    const struct {
        const char *json;
        const char *reason;
    } cases[] = {
        {"{not json", "at offset"},
        {R"({"format": "other", "bands": [{"tools": []}]})", "it is not a \"dravick-toolbar/1\" layout"},
        {R"({"format": "dravick-toolbar/1", "bands": []})", "it has no bands"},
        {R"({"format": "dravick-toolbar/1", "bands": [{"tools": [{"caption": "x"}]}]})", "tool 0 has no name"},
        {R"({"format": "dravick-toolbar/1", "bands": [{"tools": [{"name": "A"}, {"name": "a"}]}]})",
         "the tool name A is used twice"},
        {R"({"format": "dravick-toolbar/1", "bands": [{"tools": [{"name": "A", "position": 1}, {"name": "B", "position": 1}]}]})",
         "two tools of band 0 share position 1"},
        {R"({"format": "dravick-toolbar/1", "bands": [{"tools": [{"name": "A", "position": -1}]}]})",
         "tool A has a position that is not a whole number from 0"},
        {R"({"format": "dravick-toolbar/1", "bands": [{"tools": [{"name": "A", "group": "G", "checked": true},
            {"name": "B", "group": "G", "checked": true}]}]})",
         "more than one tool of group G is checked"},
        {R"({"format": "dravick-toolbar/1", "bands": [{"tools": [{"name": "A", "checked": true}]}]})",
         "tool A is checked but neither checkable nor in a group"},
    };
    ToolbarLayout bar;
    // A valid layout is loaded first, so bandCount() being 0 after each refusal shows that a
    // failed load clears what was there before.
    ASSERT_EQ(bar.loadLayout(QStringLiteral(DK_APP_DIR "WIPList.tb")), QString());
    for (const auto &c : cases) {
        // Every case overwrites the same file, and the message names it by its base name "Bad.tb"
        // only.
        const QString file = write(QStringLiteral("Bad.tb"), QByteArray(c.json));
        const QString error = bar.loadLayout(file);
        EXPECT_TRUE(error.startsWith(QStringLiteral("The toolbar layout \"Bad.tb\" cannot be read: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_EQ(bar.bandCount(), 0);
    }
    // A file that does not exist is refused with its own reason, naming the folder that was
    // searched.
    const QString missing = bar.loadLayout(path(QStringLiteral("Nope.tb")));
    EXPECT_TRUE(missing.contains(QStringLiteral("\"Nope.tb\" cannot be read: there is no such file in"))) << missing.toStdString();
}

} // namespace
