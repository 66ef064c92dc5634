// The folder a dialog that saves the user's file opens in: the user's own
// folders, in their order, and never one of the shop's, whatever path
// names it.
#include "UserHome.h"

#include "platform/files/UserFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace dk;

namespace {

class UserFolders : public ::testing::Test {
protected:
    void SetUp() override { files::forgetUserFileSaved(); }
    void TearDown() override
    {
        files::forgetUserFileSaved();
        files::setShopFolders({});
    }
};

// At first the Documents folder, or home without one; then the folder
// saved in last, whichever file it was; a folder since removed is passed
// over, and so is none saved in.
TEST_F(UserFolders, DocumentsOrHomeThenTheFolderSavedInLast)
{
    for (const bool documents : {true, false}) {
        SCOPED_TRACE(documents ? "a Documents folder" : "no Documents folder");
        const test::UserHome user(documents);
        files::forgetUserFileSaved();
        const QString first = documents ? user.documents() : user.home();
        EXPECT_EQ(files::userSaveFolder(), first);
        EXPECT_EQ(files::offeredUserFile(QStringLiteral("JobTicket-00001001.pdf")), first + QStringLiteral("/JobTicket-00001001.pdf"));
        const QString mine = user.folder(QStringLiteral("mine"));
        const QString later = user.folder(QStringLiteral("later"));
        files::userFileSaved(mine + QStringLiteral("/month.cub"));
        EXPECT_EQ(files::userSaveFolder(), mine);
        files::userFileSaved(later + QStringLiteral("/ticket.pdf"));
        EXPECT_EQ(files::offeredUserFile(QStringLiteral("print.pdf")), later + QStringLiteral("/print.pdf"));
        ASSERT_TRUE(QDir(later).removeRecursively());
        EXPECT_EQ(files::userSaveFolder(), first);
    }
}

// The shop's folders are never offered, known by what they are: a file
// saved in the data folder (reached by a link of the user's) leaves the
// next dialog in the Documents folder; a Documents folder that is the DOS
// folder leaves it in the home folder.
TEST_F(UserFolders, TheShopsFoldersAreNeverOffered)
{
    const test::UserHome user(true);
    const QString data = user.folder(QStringLiteral("shop/data"));
    const QString byLink = user.home() + QStringLiteral("/data-link");
    ASSERT_TRUE(QFile::link(data, byLink));
    QString dos = user.folder(QStringLiteral("shop/dos"));
    files::setShopFolders([&] { return QStringList{data + QLatin1Char('/'), dos}; });
    files::userFileSaved(byLink + QStringLiteral("/listing.pdf"));
    EXPECT_EQ(files::userSaveFolder(), user.documents());
    files::userFileSaved(data + QStringLiteral("/listing.pdf"));
    EXPECT_EQ(files::userSaveFolder(), user.documents());
    dos = user.documents();
    EXPECT_EQ(files::userSaveFolder(), user.home());
    const QString mine = user.folder(QStringLiteral("mine"));
    files::userFileSaved(mine + QStringLiteral("/listing.pdf"));
    EXPECT_EQ(files::userSaveFolder(), mine);
}

} // namespace
