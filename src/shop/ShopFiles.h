#pragma once

#include <QString>
#include <QStringList>

namespace dk::shop {

// Where the shop's files are: the database file, the data folder, the DOS
// folder ("" outside compatible mode), the error log, and the names of the
// report layouts the stations print by, which lie in the data folder.
struct ShopPlaces {
    QString dbPath;
    QString dataDir;
    QString dosDir;
    QString errorLog;
    QStringList reportLayouts = {};
};

// The files the shop's stations use, in those places:
//   beside the database file, in its folder and in the data folder: the
//   file itself, the engine's journal, log and log index of it, and the
//   stations' lock ("hvdata.ldb"); the posted-jobs file with the same
//   three and its lock; the report databases, whose names begin "~~", with
//   theirs; the copies and work folders of a repair or compaction; the
//   journals of DOS writes; the report layouts;
//   the error log, and the one before it;
//   every file of the DOS folder.
// Judged by what things are, whatever path names them (a symbolic link, a
// second mount of the share, a folder's name in other letters): a name in
// one of those folders, the folder known by its device and inode, is one of
// them when its name is one of theirs there, whether or not the file is
// there yet; and a file that is there is one of them when it is one of
// those that stand in the shop's folders (its device and inode: the same
// file by another path, a link or a second name). A name that only begins
// as one of them does ("hvdata.mdb.pdf"), or one of theirs in another
// folder, is none of them. Names of the data folder are compared without
// regard to case, as a shared folder of a case-blind file system compares
// them; the DOS files are found so in any case. Every file that stands in
// the DOS folder counts as the DOS version's, whatever else the user keeps
// there; a name new to it is none.
//
// Words that say what the file is, when the name leads to one of them
// ("'/shop/hvdata.ldb' is the file by which the stations that share the
// shop's data know each other"; "'/mnt/shop/hvdata.ldb' is
// '/shop/hvdata.ldb' by another path, the file ..."; "'/home/ann/x.pdf'
// leads to '/shop/hvdata.ldb', the file ..."); "" when it leads to none, or
// when no database file is given.
QString shopFileAt(const QString &path, const ShopPlaces &shop);

} // namespace dk::shop
