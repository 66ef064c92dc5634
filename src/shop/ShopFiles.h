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
//   the DOS version's data files, known in the DOS folder by their names
//   and the forms of the names it gives them (dos/files/DosFileNames.h).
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
// them; the DOS files are found so in any case. What else the user keeps
// in the DOS folder (a PDF, a letter) is none of the DOS version's files.
//
// What a check costs grows with the shop's own files, not with what else
// their folders hold: a name is told by its text, a file of one name by
// the name its links lead to, and only a file of several names (a hard
// link) is compared with the shop's files standing on its device, each
// folder read by its names alone and only the shop's names in it looked at.
//
// Words that say what the file is, when the name leads to one of them
// ("'/shop/hvdata.ldb' is the file by which the stations that share the
// shop's data know each other"; "'/mnt/shop/hvdata.ldb' is
// '/shop/hvdata.ldb' by another path, the file ..."; "'/home/ann/x.pdf'
// leads to '/shop/hvdata.ldb', the file ..."); "" when it leads to none, or
// when no database file is given.
QString shopFileAt(const QString &path, const ShopPlaces &shop);

} // namespace dk::shop
